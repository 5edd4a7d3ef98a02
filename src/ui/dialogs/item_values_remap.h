#pragma once

#include <QList>
#include <QStringList>

namespace vellaro {

// An Item's values after its type's attribute list changed from oldAttributeIds to
// newAttributeIds: each value stays with its attribute, a newly listed attribute gets the empty
// text, and values of attributes no longer listed are dropped. Values missing at the end of
// oldValues count as empty. An attribute listed twice keeps its values occurrence by occurrence.
QStringList RemapItemValues(const QList<qint32>& oldAttributeIds, const QStringList& oldValues,
                            const QList<qint32>& newAttributeIds);

} // namespace vellaro
