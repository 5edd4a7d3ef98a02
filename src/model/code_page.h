#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

namespace vellaro {

// Windows-1252, the code page of compilation files on every system. Every byte decodes to one
// character and back: the five bytes the code page leaves undefined map to the C1 controls
// U+0081, U+008D, U+008F, U+0090 and U+009D.
QString DecodeWindows1252(QByteArrayView bytes);
// Decodes bytes as DecodeWindows1252 does into out, which has room for bytes.size() characters.
void DecodeWindows1252Into(QByteArrayView bytes, char16_t* out);

// Encodes text; a character the code page cannot hold becomes one '?' (a character above U+FFFF
// too, so that one byte stands for each character). *lossless (when given) tells
// whether every character was held.
QByteArray EncodeWindows1252(QStringView text, bool* lossless = nullptr);

// Encodes text as EncodeWindows1252 does into out, which has room for text.size() bytes; returns
// the number of bytes written.
qsizetype EncodeWindows1252Into(QStringView text, char* out, bool* lossless = nullptr);

// Whether the code page holds every character of the text.
bool FitsWindows1252(QStringView text);

} // namespace vellaro
