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

// The magic word in the first field of a v1.2 header's text, whatever version its Id names.
bool hasV12Magic(const QByteArray& start) {
    if (start.size() < FileRecordSize)
        return false;
    const FileRecord header = ParseFileRecord(start.constData());
    return TrimSpaces(GetToken(DecodeTrimmed(header.Text.constData(), header.Text.size()),
                               QStringLiteral(","), 1))
        .contains(Magic);
}

// What the v1.2 reader's own header test accepts: an Id no greater than the version and the
// magic word.
bool passesV12Test(const QByteArray& start) {
    return hasV12Magic(start) && ParseFileRecord(start.constData()).Id <= FileFormatVersion;
}

// Every v1.2 writer puts Code 0 and Number 0 into its header; in a v1.1 header the same bytes
// are the record Id and the first four characters of the name, which never are NUL bytes. A
// newer version of the layout (a higher Id) carries the signature too.
bool hasV12Signature(const QByteArray& start) {
    if (!hasV12Magic(start))
        return false;
    const FileRecord header = ParseFileRecord(start.constData());
    return header.Code == 0 && header.Number == 0;
}

// What the v1.1 reader's own header test accepts.
bool passesV11Test(const QByteArray& start) {
    return start.size() >= V11RecordSize &&
           DecodeTrimmed(start.constData() + V11NameOffset, V11NameSize).contains(Magic);
}

// A length that only the other version's record size divides.
bool lengthFitsOnly(qint64 size, qint64 recordSize, qint64 askedRecordSize) {
    return size > 0 && size % recordSize == 0 && size % askedRecordSize != 0;
}
} // namespace

bool IsPlainlyOtherVersion(QIODevice& device, int format) {
    const QByteArray start = device.peek(V11RecordSize);
    if (format == FormatV12) {
        // A header that the v1.2 test accepts is read as v1.2, whatever the length; one that
        // only the v1.1 test accepts is plainly v1.1.
        return passesV11Test(start) && !passesV12Test(start);
    }
    if (format == FormatV11) {
        // A v1.2 header passes the v1.1 test once the file is long enough, since its text
        // lies where a v1.1 name does. Refused by its signature; a header that passes the v1.2
        // test without the signature is refused only when the length, too, is v1.2's alone.
        if (hasV12Signature(start))
            return true;
        const qint64 size = device.isSequential() ? -1 : device.size() - device.pos();
        return passesV12Test(start) && lengthFitsOnly(size, FileRecordSize, V11RecordSize);
    }
    return false;
}

} // namespace vellaro
