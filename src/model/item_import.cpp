#include "item_import.h"

#include "item_creation.h"
#include "text_helpers.h"
#include "value_line_breaks.h"

namespace vellaro {

namespace {

// The attribute of the type a header field names: by name first, then by tag.
qint32 matchAttribute(const StructureTable& table, const StructRecord& type,
                      const QString& header) {
    const QString wanted = header.trimmed();
    if (wanted.isEmpty())
        return 0;
    for (const bool byTag : {false, true}) {
        for (const qint32 id : type.AttributeIds) {
            const StructRecord* attribute = table.find(id);
            if (!attribute || attribute->Kind != StructKind::Attribute)
                continue;
            const QString& candidate = byTag ? attribute->Tag : attribute->Name;
            if (candidate.trimmed().compare(wanted, Qt::CaseInsensitive) == 0)
                return id;
        }
    }
    return 0;
}

} // namespace

QString ItemImportPlan::attributeNameOf(const StructureTable& table, int column) const {
    const qint32 id = columnAttributeIds.value(column);
    const StructRecord* attribute = id > 0 ? table.find(id) : nullptr;
    return attribute ? attribute->Name : QString();
}

ItemImportPlan PlanItemImport(const StructureTable& table, qint32 pageId, qint32 typeId,
                              const QByteArray& csv) {
    ItemImportPlan plan;
    plan.pageId = pageId;
    plan.typeId = typeId;
    const StructRecord* page = table.find(pageId);
    if (!page || page->Kind != StructKind::Page) {
        plan.error = FormatText(QStringLiteral("There is no page with the Id %%."), {pageId});
        return plan;
    }
    const StructRecord* type = table.find(typeId);
    if (!type || type->Kind != StructKind::ItemType || type->ParentId != pageId) {
        plan.error = FormatText(QStringLiteral("The page %% has no item type with the Id %%."),
                                {page->Name, typeId});
        return plan;
    }

    const DelimitedRows parsed = ParseDelimitedBytes(csv, u',');
    plan.encoding = parsed.encoding;
    if (!parsed.ok()) {
        plan.error = parsed.error + QStringLiteral(" Nothing was imported.");
        return plan;
    }
    if (parsed.rows.isEmpty()) {
        plan.error = QStringLiteral("The file holds no header row. Nothing was imported.");
        return plan;
    }
    plan.headers = parsed.rows.first();
    const qsizetype width = plan.headers.size();
    bool anyMatched = false;
    for (qsizetype j = 0; j < width; ++j) {
        const qint32 id = matchAttribute(table, *type, plan.headers.at(j));
        const qsizetype earlier = plan.columnAttributeIds.indexOf(id);
        if (id > 0 && earlier >= 0) {
            plan.error = FormatText(QStringLiteral("Columns %% and %% both name the attribute "
                                                   "%%. Nothing was imported."),
                                    {int(earlier + 1), int(j + 1), table.find(id)->Name});
            return plan;
        }
        plan.columnAttributeIds.append(id);
        anyMatched = anyMatched || id > 0;
    }
    if (!anyMatched) {
        QStringList names;
        for (const qint32 id : type->AttributeIds)
            if (const StructRecord* attribute = table.find(id))
                names.append(attribute->Name);
        plan.error = FormatText(
            QStringLiteral("No column of the header row names an attribute of the item type %% "
                           "(%%). Nothing was imported."),
            {type->Name, names.join(QStringLiteral(", "))});
        return plan;
    }
    for (qsizetype r = 1; r < parsed.rows.size(); ++r) {
        const QStringList& row = parsed.rows.at(r);
        if (row.size() != width) {
            plan.error = FormatText(QStringLiteral("Line %%: the row has %% fields, the header "
                                                   "row %%. Nothing was imported."),
                                    {parsed.lines.at(r), int(row.size()), int(width)});
            plan.rows.clear();
            return plan;
        }
        plan.rows.append(row);
    }
    if (ItemsLeftToNumber(table) < plan.rows.size()) {
        plan.error = ItemCounterExhaustedMessage();
        plan.rows.clear();
    }
    return plan;
}

QList<qint32> ApplyItemImport(StructureTable& table, const ItemImportPlan& plan) {
    QList<qint32> added;
    if (!plan.ok())
        return added;
    for (const QStringList& row : plan.rows) {
        const qint32 id = AppendNewItem(table, plan.pageId, plan.typeId);
        if (id == 0)
            break;
        added.append(id);
        for (qsizetype j = 0; j < row.size(); ++j)
            if (const qint32 attribute = plan.columnAttributeIds.at(j); attribute > 0)
                table.SetItemValue(id, attribute, ValueWithCrLf(row.at(j)));
    }
    return added;
}

} // namespace vellaro
