// The CSV and tab-separated reader on any bytes: whatever it reads, written back with
// ToDelimitedText and read again, gives the same rows; what it refuses carries a message.
#include "delimited_text.h"
#include "fuzz_input.h"

#include <cstdlib>

using namespace vellaro;

namespace {

void check(bool condition) {
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::FuzzInput input(data, size);
    const QChar delimiter = (input.takeByte() & 1) ? QChar(u'\t') : QChar(u',');
    const QByteArray bytes = input.takeRest();

    const DelimitedRows read = ParseDelimitedBytes(bytes, delimiter);
    check(read.rows.size() == read.lines.size());
    if (!read.ok()) {
        check(read.rows.isEmpty() || !read.error.isEmpty());
        return 0;
    }
    for (qsizetype k = 1; k < read.lines.size(); ++k)
        check(read.lines.at(k) > read.lines.at(k - 1));

    const QString written = ToDelimitedText(read.rows, delimiter);
    const DelimitedRows again = ParseDelimitedText(written, delimiter);
    check(again.ok());
    // A row of one empty field is an empty line, which holds no row when read back.
    QList<QStringList> expected;
    for (const QStringList& row : read.rows)
        if (!(row.size() == 1 && row.first().isEmpty()))
            expected.append(row);
    check(again.rows == expected);
    return 0;
}
