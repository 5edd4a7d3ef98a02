/*
 * Finds the record that a command line argument means, by Id or by a unique name, among the
 * records of one kind and, if asked, of one parent. A single pass over the table collects the
 * candidates, and the Id is tried before the name. If neither settles it, the same candidates are
 * turned into an error text that lists what could have been given. Callers recognise failure by an
 * id of 0.
 */
#include "record_argument.h"

#include <QStringList>

namespace vellaro::cli {

namespace {

QString kindWord(qint32 kind, bool plural) {
    switch (kind) {
    case StructKind::Site:
        return plural ? QStringLiteral("sites") : QStringLiteral("site");
    case StructKind::Page:
        return plural ? QStringLiteral("pages") : QStringLiteral("page");
    case StructKind::Item:
        return plural ? QStringLiteral("items") : QStringLiteral("item");
    case StructKind::ItemType:
        return plural ? QStringLiteral("item types") : QStringLiteral("item type");
    case StructKind::Attribute:
        return plural ? QStringLiteral("attributes") : QStringLiteral("attribute");
    default:
        return plural ? QStringLiteral("records") : QStringLiteral("record");
    }
}

// "'News' (Id 7, in 'Beta')": the parent tells apart records of the same name.
QString candidate(const StructureTable& table, const StructRecord& record) {
    // One arg() call each, so that a "%1" inside a name is left alone.
    const QString id = QString::number(record.Id);
    // A record directly under the compilation, or one whose parent is not found, is shown without
    // a place.
    const StructRecord* parent = table.find(record.ParentId);
    if (parent && parent->Kind != StructKind::Compilation)
        return QStringLiteral("'%1' (Id %2, in '%3')").arg(record.Name, id, parent->Name);
    return QStringLiteral("'%1' (Id %2)").arg(record.Name, id);
}

QString candidateList(const StructureTable& table, const QList<const StructRecord*>& records) {
    QStringList parts;
    for (const StructRecord* record : records)
        parts << candidate(table, *record);
    return parts.join(QLatin1String(", "));
}

} // namespace

RecordArgument ResolveRecordArgument(const StructureTable& table, qint32 kind, const QString& text,
                                     qint32 parentId) {
    QList<const StructRecord*> all;
    QList<const StructRecord*> named;
    // Positions start at 1 and include StructureCount() itself. A parentId of 0 searches the whole
    // table. The lists hold pointers into the table, which is const here.
    for (int p = 1; p <= table.StructureCount(); ++p) {
        const StructRecord& record = table.record(p);
        if (record.Kind != kind || (parentId != 0 && record.ParentId != parentId))
            continue;
        all << &record;
        if (record.Name == text)
            named << &record;
    }
    // An Id comes first, so that a record can always be named, whatever the names.
    bool isNumber = false;
    // With "7", a record of Id 7 wins over another one named "7"; if no candidate has that Id, the
    // name is still tried below. Text such as "7a", or a number too large for an int, is treated
    // as a name alone.
    const qint32 id = text.toInt(&isNumber);
    if (isNumber) {
        for (const StructRecord* record : all)
            if (record->Id == id)
                return {id, {}};
    }
    if (named.size() == 1)
        return {named.first()->Id, {}};

    // The id is left at its default from here on, and callers depend on that being 0.
    RecordArgument result;
    // Two pages named "News" give "'News' names 2 pages:" followed by both with their Ids, so that
    // the user can pick one.
    if (named.size() > 1) {
        result.error = QStringLiteral("'%1' names %2 %3: %4; give the Id instead")
                           .arg(text, QString::number(named.size()), kindWord(kind, true),
                                candidateList(table, named));
    } else if (all.isEmpty()) {
        result.error = QStringLiteral("no %1 has the Id or name '%2'; there are no %3")
                           .arg(kindWord(kind, false), text, kindWord(kind, true));
    } else {
        // The single arg() call keeps a "%3" in the typed text or in a record's name from being
        // filled in.
        result.error =
            QStringLiteral("no %1 has the Id or name '%2'; the %3 are: %4")
                .arg(kindWord(kind, false), text, kindWord(kind, true), candidateList(table, all));
    }
    return result;
}

} // namespace vellaro::cli
