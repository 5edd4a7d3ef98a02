/*
 * Finds the end of a tag in one forward pass whose only state is the quote character still open,
 * null while outside a value.
 */
#include "html_scan.h"

namespace vellaro {

qsizetype HtmlTagEnd(const QString& text, qsizetype from) {
    QChar quote;
    for (qsizetype k = from; k < text.size(); ++k) {
        const QChar c = text.at(k);
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == u'"' || c == u'\'') {
            quote = c;
        } else if (c == u'>') {
            return k + 1;
        }
    }
    return -1;
}

} // namespace vellaro
