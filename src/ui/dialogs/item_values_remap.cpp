/*
 * Carries values over to a changed attribute list by grouping them per attribute Id and handing
 * them out again in turn.
 */
#include "item_values_remap.h"

#include <QHash>

namespace vellaro {

QStringList RemapItemValues(const QList<qint32>& oldAttributeIds, const QStringList& oldValues,
                            const QList<qint32>& newAttributeIds) {
    QHash<qint32, QStringList> valuesByAttribute;
    for (qsizetype k = 0; k < oldAttributeIds.size(); ++k)
        valuesByAttribute[oldAttributeIds.at(k)].append(oldValues.value(k));

    QHash<qint32, qsizetype> occurrencesTaken;
    QStringList values;
    values.reserve(newAttributeIds.size());
    for (const qint32 id : newAttributeIds) {
        // Old Ids 5, 5 with values a, b and new Ids 5, 7, 5 give a, empty, b.
        const qsizetype occurrence = occurrencesTaken[id]++;
        values.append(valuesByAttribute.value(id).value(occurrence));
    }
    return values;
}

} // namespace vellaro
