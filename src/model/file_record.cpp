/*
 * Lays a record out at fixed byte offsets and reads it back from the same ones, so both directions
 * must change together. The layout is packed, with numbers at unaligned addresses, which is why
 * they go through the endian helpers and not through pointer casts. Writing copies and pads the
 * text; parsing only points at it and leaves the padding for DecodeTrimmed to drop.
 */
#include "file_record.h"

#include "code_page.h"

#include <QtEndian>
#include <cstring>

namespace vellaro {

namespace {
constexpr int CodeOffset = 0;
constexpr int IdOffset = 4;
constexpr int ParentIdOffset = 8;
constexpr int NumberOffset = 12;
constexpr int TextOffset = 16;
// The text fills bytes 16 to 215; this two-byte flag puts Order at 218 and the record's end at
// 222.
constexpr int ContinuedOffset = 216;
constexpr int OrderOffset = 218;

template <typename T> void put(char* at, T value) {
    qToLittleEndian<T>(value, at);
}
template <typename T> T get(const char* at) {
    return qFromLittleEndian<T>(at);
}
} // namespace

void AppendFileRecord(QByteArray& out, const FileRecord& record) {
    const qsizetype start = out.size();
    out.resize(start + FileRecordSize);
    // Taken after the resize, which may move the buffer.
    char* bytes = out.data() + start;
    put<qint32>(bytes + CodeOffset, record.Code);
    put<qint32>(bytes + IdOffset, record.Id);
    put<qint32>(bytes + ParentIdOffset, record.ParentId);
    put<qint32>(bytes + NumberOffset, record.Number);
    const qsizetype textLength = std::min<qsizetype>(record.Text.size(), FileTextSize);
    std::memcpy(bytes + TextOffset, record.Text.constData(), static_cast<std::size_t>(textLength));
    // Resizing does not set the new bytes, so the rest is filled: a text of 3 bytes gets 197
    // spaces.
    std::memset(bytes + TextOffset + textLength, ' ',
                static_cast<std::size_t>(FileTextSize - textLength));
    put<qint16>(bytes + ContinuedOffset, record.Continued);
    put<qint32>(bytes + OrderOffset, record.Order);
}

FileRecord ParseFileRecord(const char* bytes) {
    FileRecord record;
    record.Code = get<qint32>(bytes + CodeOffset);
    record.Id = get<qint32>(bytes + IdOffset);
    record.ParentId = get<qint32>(bytes + ParentIdOffset);
    record.Number = get<qint32>(bytes + NumberOffset);
    record.Text = QByteArray::fromRawData(bytes + TextOffset, FileTextSize);
    record.Continued = get<qint16>(bytes + ContinuedOffset);
    record.Order = get<qint32>(bytes + OrderOffset);
    return record;
}

QString DecodeTrimmed(const char* bytes, qsizetype size) {
    qsizetype first = 0;
    while (first < size && bytes[first] == ' ')
        ++first;
    while (size > first && bytes[size - 1] == ' ')
        --size;
    return DecodeWindows1252(QByteArrayView(bytes + first, size - first));
}

} // namespace vellaro
