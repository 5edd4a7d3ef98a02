#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

namespace vellaro {

// One 222-byte record of a v1.2 compilation file. Integers are little-endian.
inline constexpr int FileRecordSize = 222;
inline constexpr int FileTextSize = 200;
// The version that record 1 of a v1.2 file carries in its Id field.
inline constexpr qint32 FileFormatVersion = 2;

// Codes 0 to 5 start a structure record of that kind; the others add a field to one.
enum FileCode : qint32 {
    CodeAttributeId = 6,
    CodeValue = 7,
    CodeTemplate = 8,
    CodeFtpTarget = 9,
    CodeFtpUser = 10,
    CodeFtpPassword = 11,
    CodeFtpPort = 12,
    CodeTag = 13,
    // A setting without a field of its own: Number is the key, Text the value (record_settings.h).
    CodeSetting = 14,
};

// Continued flag of the second and later records of one value.
inline constexpr qint16 ContinuedFlag = -1;

struct FileRecord {
    qint32 Code = 0;
    qint32 Id = 0;
    qint32 ParentId = 0;
    qint32 Number = 0;
    // Windows-1252 bytes; cut to 200 and padded with spaces when written. A parsed record's
    // text refers to the 200 bytes it was parsed from, without a copy.
    QByteArray Text;
    qint16 Continued = 0;
    qint32 Order = 0;
};

// Appends the record's 222 bytes to out.
void AppendFileRecord(QByteArray& out, const FileRecord& record);

// Reads a record from 222 bytes, which must outlive the record's text.
FileRecord ParseFileRecord(const char* bytes);

// Decodes Windows-1252 bytes without the spaces (0x20 only) at both ends.
QString DecodeTrimmed(const char* bytes, qsizetype size);

} // namespace vellaro
