/*
 * Reads a port number digit by digit.
 */
#include "port_text.h"

namespace vellaro {

std::optional<qint32> ParsePortText(const QString& text) {
    const QString digits = text.trimmed();
    if (digits.isEmpty())
        return 0;
    qint32 port = 0;
    for (const QChar c : digits) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        port = port * 10 + (c.unicode() - u'0');
        // Checking after each digit keeps port at 655359 or less, so it cannot overflow.
        if (port > HighestPort)
            return std::nullopt;
    }
    return port;
}

} // namespace vellaro
