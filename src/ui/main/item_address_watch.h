#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <functional>

namespace vellaro {

class CompilationDocument;

// Knows the address of every item page of the open compilation, kept current with each change,
// undo and redo, and tells when a change moved the page of an item to another address while the
// old one is among the files last published for its site: links to it from elsewhere would
// break. Sites without item pages cost nothing.
class ItemAddressWatch : public QObject {
    Q_OBJECT

public:
    // publishedFiles(siteId) gives the upload names the site's last publish left on its server.
    using PublishedFiles = std::function<QSet<QString>(qint32 siteId)>;
    ItemAddressWatch(CompilationDocument& document, PublishedFiles publishedFiles,
                     QObject* parent = nullptr);

    // The item's page relative to its site's root ("news/fresh-bread.html"); empty when the
    // item has no page of its own.
    QString addressOf(qint32 itemId) const { return addressOfItem_.value(itemId); }

    struct Move {
        qint32 itemId = 0;
        QString from;
        QString to;
        bool operator==(const Move&) const = default;
    };

signals:
    // The last change moved these published item pages.
    void publishedPagesMoved(const QList<ItemAddressWatch::Move>& moves);

private:
    void recompute(bool compare);

    CompilationDocument& document_;
    PublishedFiles publishedFiles_;
    QHash<qint32, QString> addressOfItem_;
    QHash<qint32, qint32> siteOfItem_;
};

} // namespace vellaro
