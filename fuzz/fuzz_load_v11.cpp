/*
 * Feeds any bytes to the v1.1 reader; when it accepts them, the table must reach a stable written
 * form within two rounds.
 */
#include "fuzz_round_trip.h"

#include <QBuffer>
#include <cstddef>
#include <cstdint>

using namespace vellaro;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    QBuffer buffer;
    buffer.setData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    buffer.open(QIODevice::ReadOnly);
    StructureTable table;
    if (ReadCompilationV11(buffer, table).status == ReadOutcome::Read)
        fuzz::checkStableAfter(table, 2);
    return 0;
}
