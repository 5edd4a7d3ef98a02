/*
 * Converts between Windows-1252 bytes and UTF-16 text. Decoding indexes a 256-entry table built at
 * compile time; encoding goes through byteFor, which the fit check shares, so both agree on what
 * the code page holds. The functions that return a string or byte array size a buffer and hand it
 * to the Into variants, which check no bounds of the output.
 */
#include "code_page.h"

#include <array>

namespace vellaro {

namespace {
// Characters of the bytes 0x80 to 0x9F; the undefined ones keep their own value.
constexpr std::array<char16_t, 32> HighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Compilation files are decoded a record at a time, so one table lookup per byte matters.
constexpr std::array<char16_t, 256> makeDecodeTable() {
    std::array<char16_t, 256> table{};
    for (int b = 0; b < 256; ++b)
        table[b] = (b >= 0x80 && b < 0xA0) ? HighControls[b - 0x80] : static_cast<char16_t>(b);
    return table;
}
constexpr std::array<char16_t, 256> DecodeTable = makeDecodeTable();

// Returns the byte for c, or -1 when the code page has none. Outside 0x80 to 0x9F byte and
// character are equal; the rest is searched: U+20AC sits at index 0 and gives 0x80, while U+0085
// is in no slot and gives -1.
int byteFor(char16_t c) {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return c;
    for (std::size_t i = 0; i < HighControls.size(); ++i)
        if (HighControls[i] == c)
            return static_cast<int>(0x80 + i);
    return -1;
}
} // namespace

void DecodeWindows1252Into(QByteArrayView bytes, char16_t* out) {
    // Plain char may be signed, and a byte such as 0xE9 would then be a negative index.
    const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
    for (qsizetype i = 0; i < bytes.size(); ++i)
        out[i] = DecodeTable[in[i]];
}

QString DecodeWindows1252(QByteArrayView bytes) {
    QString text(bytes.size(), Qt::Uninitialized);
    DecodeWindows1252Into(bytes, reinterpret_cast<char16_t*>(text.data()));
    return text;
}

qsizetype EncodeWindows1252Into(QStringView text, char* out, bool* lossless) {
    bool all = true;
    const char16_t* in = text.utf16();
    const qsizetype size = text.size();
    char* next = out;
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t c = in[i];
        if (c < 0x80) {
            *next++ = static_cast<char>(c);
            continue;
        }
        const int b = byteFor(c);
        if (b < 0) {
            all = false;
            // A character above U+FFFF is one character, so one '?'.
            if (QChar::isHighSurrogate(c) && i + 1 < size && QChar::isLowSurrogate(in[i + 1]))
                ++i;
        }
        *next++ = static_cast<char>(b < 0 ? '?' : b);
    }
    if (lossless)
        *lossless = all;
    return next - out;
}

QByteArray EncodeWindows1252(QStringView text, bool* lossless) {
    QByteArray bytes(text.size(), Qt::Uninitialized);
    bool all = true;
    // A surrogate pair the code page lacks shrinks to one '?', so "A", U+20AC and U+1F600 take
    // four units but three bytes; the surplus is cut off.
    bytes.truncate(EncodeWindows1252Into(text, bytes.data(), &all));
    if (lossless)
        *lossless = all;
    return bytes;
}

bool FitsWindows1252(QStringView text) {
    for (const QChar c : text)
        if (byteFor(c.unicode()) < 0)
            return false;
    return true;
}

} // namespace vellaro
