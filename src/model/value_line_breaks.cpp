/*
 * Rewrites any mix of line breaks to CR LF and computes the resulting length without building the
 * text; both functions must agree on what counts as one break.
 */
#include "value_line_breaks.h"

namespace vellaro {

QString ValueWithCrLf(const QString& value) {
    if (!value.contains(u'\n') && !value.contains(u'\r'))
        return value;
    QString text = value;
    // CR LF collapses first; otherwise it would become two breaks.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    text.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    return text;
}

qsizetype StoredValueSize(QStringView value) {
    qsizetype size = value.size();
    for (qsizetype i = 0; i < value.size(); ++i) {
        if (value[i] == u'\r' && i + 1 < value.size() && value[i + 1] == u'\n')
            ++i;
        else if (value[i] == u'\r' || value[i] == u'\n')
            ++size;
    }
    return size;
}

} // namespace vellaro
