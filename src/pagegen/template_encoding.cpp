#include "template_encoding.h"

#include "code_page.h"

#include <QStringDecoder>

namespace vellaro {

namespace {

void appendCharacterReference(QByteArray& out, char32_t codePoint) {
    out += "&#";
    out += QByteArray::number(static_cast<quint32>(codePoint));
    out += ';';
}

// The slow path, taken only when some character does not fit: one code point at a time.
QByteArray encodeWithReferences(const QString& text, TemplateEncoding encoding) {
    QByteArray out;
    out.reserve(text.size() + 16);
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < size && text.at(i + 1).isLowSurrogate()) {
            const char32_t codePoint = QChar::surrogateToUcs4(c, text.at(i + 1));
            if (encoding == TemplateEncoding::Utf8)
                out += QStringView(text).mid(i, 2).toUtf8();
            else
                appendCharacterReference(out, codePoint);
            ++i;
            continue;
        }
        if (c.isSurrogate()) {
            // A lone surrogate has no encoded form in either encoding.
            appendCharacterReference(out, c.unicode());
            continue;
        }
        if (encoding == TemplateEncoding::Utf8) {
            out += QString(c).toUtf8();
            continue;
        }
        bool fits = false;
        const QByteArray byte = EncodeWindows1252(QString(c), &fits);
        if (fits)
            out += byte;
        else
            appendCharacterReference(out, c.unicode());
    }
    return out;
}

} // namespace

DecodedTemplate DecodeTemplate(const QByteArray& bytes) {
    // Stateless: a sequence cut off at the end is an error too, not bytes held back for a
    // next call that never comes; such a file is Windows-1252 like any other invalid UTF-8.
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom |
                                                    QStringConverter::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return {text, TemplateEncoding::Utf8};
    return {DecodeWindows1252(bytes), TemplateEncoding::Windows1252};
}

QByteArray EncodeTemplateText(const QString& text, TemplateEncoding encoding) {
    if (encoding == TemplateEncoding::Utf8) {
        if (QStringView(text).isValidUtf16())
            return text.toUtf8();
    } else {
        bool lossless = false;
        QByteArray bytes = EncodeWindows1252(text, &lossless);
        if (lossless)
            return bytes;
    }
    return encodeWithReferences(text, encoding);
}

} // namespace vellaro
