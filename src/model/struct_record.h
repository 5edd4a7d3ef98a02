#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <memory>

namespace vellaro {

// The kind of a record. Stored as a plain 32-bit number because files may carry other values.
enum StructKind : qint32 {
    Compilation = 0,
    Site = 1,
    Page = 2,
    Item = 3,
    ItemType = 4,
    Attribute = 5,
};

// Base of the template element a Page or Item record owns. The page builder derives its element
// from it, so that the model can own and move elements without depending on the builder.
class RecordElement {
public:
    virtual ~RecordElement() = default;
};

struct StructRecord {
    qint32 Id = 0;
    qint32 ParentId = 0;
    qint32 TypeId = 0;
    QString Name;
    qint32 Kind = StructKind::Compilation;
    QString Template;
    QString FtpTarget;
    QString FtpUser;
    QString FtpPassword;
    qint32 FtpPort = 0;
    QList<qint32> AttributeIds;
    QStringList Values;
    QString Tag;
    // Settings the original record layout has no field for, by key (record_settings.h): the
    // site's public address, a page's feed and sitemap choices. Unknown keys are kept as read.
    QMap<qint32, QString> Settings;
    std::unique_ptr<RecordElement> Element;
    QString OutputFile;
    qint32 Order = 0;
};

// The five per-kind creation counters, in their stored order.
struct KindCounters {
    qint32 Sites = 0;
    qint32 Pages = 0;
    qint32 Items = 0;
    qint32 Attributes = 0;
    qint32 ItemTypes = 0;

    bool operator==(const KindCounters&) const = default;
};

} // namespace vellaro
