/*
 * Feeds any bytes to the v1.2 reader; when it accepts them, one round must make the written form
 * stable.
 */
#include "fuzz_round_trip.h"

#include <cstddef>
#include <cstdint>

using namespace vellaro;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    StructureTable table;
    if (fuzz::readV12(bytes, table).status == ReadOutcome::Read)
        fuzz::checkStableAfter(table, 1);
    return 0;
}
