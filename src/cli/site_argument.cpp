/*
 * Looks for a site first by Id and then by exact name, so a number that is no site's Id can still
 * match a site named "2024"; where both fit, the Id wins.
 */
#include "site_argument.h"

namespace vellaro::cli {

qint32 ResolveSite(const StructureTable& table, const QString& text, QString* reason) {
    bool isNumber = false;
    const qint32 id = text.toInt(&isNumber);
    if (isNumber) {
        const StructRecord* site = table.find(id);
        if (site && site->Kind == StructKind::Site)
            return id;
    }
    qint32 found = 0;
    int count = 0;
    // Goes through the whole table even after a match, because the message tells how many share
    // the name.
    for (int p = 1; p <= table.StructureCount(); ++p) {
        const StructRecord& record = table.record(p);
        if (record.Kind == StructKind::Site && record.Name == text) {
            found = record.Id;
            ++count;
        }
    }
    if (count == 1)
        return found;
    if (reason)
        *reason = count == 0
                      ? QStringLiteral("'%1' names no site").arg(text)
                      : QStringLiteral("%1 sites are named '%2'; give the Id").arg(count).arg(text);
    return 0;
}

} // namespace vellaro::cli
