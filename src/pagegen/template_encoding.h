#pragma once

#include <QByteArray>
#include <QString>

namespace vellaro {

// The encoding a template was read in; a page is written in its template's encoding.
enum class TemplateEncoding {
    Utf8,        // the system's encoding
    Windows1252, // the fallback for templates that are not valid UTF-8
};

struct DecodedTemplate {
    QString text;
    TemplateEncoding encoding = TemplateEncoding::Utf8;
};

// Reads UTF-8 when the bytes are valid UTF-8 (a byte order mark is kept as a character, so it
// is written back), and Windows-1252 otherwise, so that every byte survives a round trip.
DecodedTemplate DecodeTemplate(const QByteArray& bytes);

// Encodes text; a character the encoding cannot hold becomes an HTML numeric character
// reference ("&#8364;"), so that nothing is dropped silently.
QByteArray EncodeTemplateText(const QString& text, TemplateEncoding encoding);

} // namespace vellaro
