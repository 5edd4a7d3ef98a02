/*
 * Copies a structure table into plain values and compares two such copies, so that a test can
 * state what a table must have become. ImageOf walks the table, ImageDifference turns two images
 * into a message that is empty when they match, and the macro at the end joins the two inside a
 * test function. A field takes part only if it stands in Record, in ImageOf and in
 * ImageDifference, so a new one has to be added in all three places.
 */
#pragma once

#include "structure_table.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace vellaro::test {

// What a table holds, record for record, as the compilation stores it (the template element and
// the last build's file are left out), with the counters. Two tables are equal when their images
// are.
struct TableImage {
    struct Record {
        qint32 Id, ParentId, TypeId, Kind, FtpPort, Order;
        QString Name, Template, FtpTarget, FtpUser, FtpPassword, Tag;
        QList<qint32> AttributeIds;
        QStringList Values;
    };
    KindCounters counters;
    std::vector<Record> records;
};

inline TableImage ImageOf(const StructureTable& table) {
    TableImage image;
    image.counters = table.counters;
    for (int p = 1; p <= table.StructureCount(); ++p) {
        const StructRecord& r = table.record(p);
        // The braces fill Record by position, so this order has to follow the declaration.
        // Exchanging two neighbours of one type, such as Name and Template, would still compile,
        // but the messages would then name the wrong field.
        image.records.push_back({r.Id, r.ParentId, r.TypeId, r.Kind, r.FtpPort, r.Order, r.Name,
                                 r.Template, r.FtpTarget, r.FtpUser, r.FtpPassword, r.Tag,
                                 r.AttributeIds, r.Values});
    }
    return image;
}

// Empty when the two are equal; otherwise the first difference, by position and field.
inline QString ImageDifference(const TableImage& expected, const TableImage& actual) {
    const KindCounters& e = expected.counters;
    const KindCounters& a = actual.counters;
    if (!(e == a))
        return QStringLiteral("counters differ: expected %1 %2 %3 %4 %5, got %6 %7 %8 %9 %10")
            .arg(e.Sites)
            .arg(e.Pages)
            .arg(e.Items)
            .arg(e.Attributes)
            .arg(e.ItemTypes)
            .arg(a.Sites)
            .arg(a.Pages)
            .arg(a.Items)
            .arg(a.Attributes)
            .arg(a.ItemTypes);
    // Settled before the loop, which indexes both lists up to the expected size and would run past
    // the end of a shorter actual one.
    if (expected.records.size() != actual.records.size())
        return QStringLiteral("record count differs: expected %1, got %2")
            .arg(expected.records.size())
            .arg(actual.records.size());
    for (std::size_t k = 0; k < expected.records.size(); ++k) {
        const TableImage::Record& x = expected.records[k];
        const TableImage::Record& y = actual.records[k];
        // k counts from 0 but table positions count from 1, so a difference in records[0] reads
        // "position 1".
        const auto differs = [k](const char* field) {
            return QStringLiteral("position %1: %2 differs").arg(k + 1).arg(QLatin1String(field));
        };
        if (x.Id != y.Id)
            return differs("Id") + QStringLiteral(" (expected %1, got %2)").arg(x.Id).arg(y.Id);
        if (x.ParentId != y.ParentId)
            return differs("ParentId");
        if (x.TypeId != y.TypeId)
            return differs("TypeId");
        if (x.Kind != y.Kind)
            return differs("Kind");
        if (x.FtpPort != y.FtpPort)
            return differs("FtpPort");
        if (x.Order != y.Order)
            return differs("Order");
        // Both names go into one arg call, which substitutes them in a single pass, so a name that
        // itself holds "%2" is printed as it is.
        if (x.Name != y.Name)
            return differs("Name") + QStringLiteral(" (expected %1, got %2)").arg(x.Name, y.Name);
        if (x.Template != y.Template)
            return differs("Template");
        if (x.FtpTarget != y.FtpTarget)
            return differs("FtpTarget");
        if (x.FtpUser != y.FtpUser)
            return differs("FtpUser");
        if (x.FtpPassword != y.FtpPassword)
            return differs("FtpPassword");
        if (x.Tag != y.Tag)
            return differs("Tag");
        if (x.AttributeIds != y.AttributeIds)
            return differs("AttributeIds");
        if (x.Values != y.Values)
            return differs("Values") + QStringLiteral(" (expected %1, got %2)")
                                           .arg(x.Values.join(u'|'), y.Values.join(u'|'));
    }
    return QString();
}

} // namespace vellaro::test

// Fails the test with the first difference when the table's image differs from the expected one.
#define VERIFY_TABLE_IMAGE(expected, table)                                                        \
    do {                                                                                           \
        const QString difference =                                                                 \
            vellaro::test::ImageDifference((expected), vellaro::test::ImageOf(table));             \
        QVERIFY2(difference.isEmpty(), qPrintable(difference));                                    \
    } while (false)
