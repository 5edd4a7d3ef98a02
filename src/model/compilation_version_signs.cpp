#include "compilation_version_signs.h"

#include "compilation_file.h"
#include "file_record.h"
#include "text_helpers.h"

#include <QByteArray>

namespace vellaro {

namespace {
constexpr int V11RecordSize = 7204;
constexpr int V11NameOffset = 12;
constexpr int V11NameSize = 255;
const QLatin1String Magic("VLRO");

// Every v1.2 writer puts Code 0 and Number 0 into its header; in a v1.1 header the same bytes
// are the record Id and the first four characters of the name, which never are NUL bytes.
bool isV12Header(const QByteArray& start) {
    if (start.size() < FileRecordSize)
        return false;
    const FileRecord header = ParseFileRecord(start.constData());
    return header.Code == 0 && header.Number == 0 && header.Id <= FileFormatVersion &&
           TrimSpaces(GetToken(DecodeTrimmed(header.Text.constData(), header.Text.size()),
                               QStringLiteral(","), 1))
               .contains(Magic);
}

bool isV11Header(const QByteArray& start) {
    return start.size() >= V11RecordSize &&
           DecodeTrimmed(start.constData() + V11NameOffset, V11NameSize).contains(Magic) &&
           !isV12Header(start);
}

// A length that only the other version's record size divides.
bool lengthFitsOnly(qint64 size, qint64 recordSize, qint64 askedRecordSize) {
    return size > 0 && size % recordSize == 0 && size % askedRecordSize != 0;
}
} // namespace

bool IsPlainlyOtherVersion(QIODevice& device, int format) {
    const QByteArray start = device.peek(V11RecordSize);
    const qint64 size = device.isSequential() ? -1 : device.size() - device.pos();
    if (format == FormatV12)
        return isV11Header(start) || lengthFitsOnly(size, V11RecordSize, FileRecordSize);
    if (format == FormatV11)
        return isV12Header(start) || lengthFitsOnly(size, FileRecordSize, V11RecordSize);
    return false;
}

} // namespace vellaro
