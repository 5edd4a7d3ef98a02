#pragma once

#include "delimited_text.h"
#include "structure_table.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace vellaro {

// What importing a CSV file as items of one item type would do, worked out before anything
// changes, so that it can be shown first.
struct ItemImportPlan {
    qint32 pageId = 0;
    qint32 typeId = 0;
    QString encoding;
    // The header row and, per column, the attribute its values go to (0: not imported).
    QStringList headers;
    QList<qint32> columnAttributeIds;
    // The rows below the header, each as long as the header.
    QList<QStringList> rows;
    // Why nothing can be imported, in words; empty when the plan can be applied.
    QString error;

    bool ok() const { return error.isEmpty(); }
    // The name of the attribute column j goes to; empty when the column is not imported.
    QString attributeNameOf(const StructureTable& table, int column) const;
};

// Reads the CSV bytes and matches each header field to an attribute of the item type, by name
// and failing that by tag (both ignoring letter case and surrounding blanks). A row whose field
// count differs from the header's, text that is not valid CSV, a header that matches no attribute
// or two columns naming one attribute make the plan fail with a message.
ItemImportPlan PlanItemImport(const StructureTable& table, qint32 pageId, qint32 typeId,
                              const QByteArray& csv);

// Appends one new item per row, numbered from the item counter like added items, with the
// matched values (line breaks stored as CR LF). Returns the new items' Ids in row order; nothing
// is added unless the plan is ok.
QList<qint32> ApplyItemImport(StructureTable& table, const ItemImportPlan& plan);

} // namespace vellaro
