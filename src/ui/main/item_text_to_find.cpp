#include "item_text_to_find.h"

#include "structure_table.h"

#include <QRegularExpression>
#include <QTextDocumentFragment>

namespace vellaro {

namespace {
// Long enough to tell items apart, short enough to stay inside one text of the page.
constexpr qsizetype PieceLength = 40;
constexpr qsizetype LeastLength = 3;
} // namespace

QString ItemTextToFind(const StructureTable& table, qint32 itemId) {
    const StructRecord* item = table.find(itemId);
    if (!item || item->Kind != StructKind::Item)
        return QString();
    static const QRegularExpression tag(QStringLiteral("<[^>]*>"));
    for (const QString& value : item->Values) {
        for (const QString& run : value.split(tag, Qt::SkipEmptyParts)) {
            const QString text = QTextDocumentFragment::fromHtml(run).toPlainText().simplified();
            if (text.size() >= LeastLength)
                return text.left(PieceLength);
        }
    }
    return QString();
}

} // namespace vellaro
