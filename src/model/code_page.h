#pragma once

#include <QByteArray>
#include <QString>

namespace vellaro {

// Windows-1252, the code page of compilation files on every system. Every byte decodes to one
// character and back: the five bytes the code page leaves undefined map to the C1 controls
// U+0081, U+008D, U+008F, U+0090 and U+009D.
QString DecodeWindows1252(const QByteArray& bytes);

// Encodes text; a character the code page cannot hold becomes one '?' (a character above U+FFFF
// too, so that one byte stands for each character). *lossless (when given) tells
// whether every character was held.
QByteArray EncodeWindows1252(const QString& text, bool* lossless = nullptr);

// Whether the code page holds every character of the text.
bool FitsWindows1252(const QString& text);

} // namespace vellaro
