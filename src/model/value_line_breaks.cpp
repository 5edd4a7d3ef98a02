#include "value_line_breaks.h"

namespace vellaro {

QString ValueWithCrLf(const QString& value) {
    if (!value.contains(u'\n') && !value.contains(u'\r'))
        return value;
    QString text = value;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    text.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    return text;
}

} // namespace vellaro
