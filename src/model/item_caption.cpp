/*
 * Names an item by its row number and a short plain excerpt of its first non-blank value.
 * caption() asks row() first, and row() numbers all items of a page on the first question about
 * it, then answers from that map. The map is not refreshed, so one object fits one state of the
 * table.
 */
#include "item_caption.h"

#include <QRegularExpression>
#include <algorithm>

namespace vellaro {

namespace {

constexpr qsizetype MostShownCharacters = 30;

QString plainText(const QString& value) {
    static const QRegularExpression tag(QStringLiteral("<[^>]*>"));
    QString plain = value;
    // A tag becomes a blank rather than nothing, so "Rye<br>bread" reads "Rye bread"; simplified()
    // then collapses the runs of blanks this leaves.
    plain.replace(tag, QStringLiteral(" "));
    plain.replace(QStringLiteral("&nbsp;"), QStringLiteral(" "));
    return plain.simplified();
}

} // namespace

int ItemCaptions::row(qint32 itemId) {
    const StructRecord* item = table_.find(itemId);
    if (!item || item->Kind != StructKind::Item)
        return 0;
    auto rows = rowsByPage_.find(item->ParentId);
    if (rows == rowsByPage_.end()) {
        QHash<qint32, int> numbered;
        const QList<qint32> ids = table_.ListChildren(StructKind::Item, item->ParentId).ids;
        numbered.reserve(ids.size());
        for (qsizetype k = 0; k < ids.size(); ++k)
            numbered.insert(ids.at(k), int(k + 1));
        rows = rowsByPage_.insert(item->ParentId, numbered);
    }
    return rows->value(itemId, 0);
}

QString ItemCaptions::caption(qint32 itemId) {
    const int number = row(itemId);
    // A row above 0 also proves that the id names an item, which is why the record found below is
    // used without a null check.
    if (number == 0)
        return QString();
    QString caption = QStringLiteral("row ") + QString::number(number);
    const StructRecord* item = table_.find(itemId);
    const StructRecord* type = table_.find(item->TypeId);
    // Only the values the grid shows, those of the type's attributes.
    const qsizetype shown =
        type ? std::min(item->Values.size(), type->AttributeIds.size()) : item->Values.size();
    for (qsizetype k = 0; k < shown; ++k) {
        // The start is enough, however long the value.
        QString plain = plainText(item->Values.at(k).left(10 * MostShownCharacters));
        if (plain.isEmpty())
            continue;
        if (plain.size() > MostShownCharacters)
            plain = plain.left(MostShownCharacters).trimmed() + QStringLiteral("...");
        // Joined plainly: a value may hold "%%".
        return caption + QStringLiteral(" (\"") + plain + QStringLiteral("\")");
    }
    return caption;
}

} // namespace vellaro
