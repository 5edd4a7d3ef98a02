/*
 * Shows a notice when a change moves pages that were already published, and keeps it in step with
 * the undo history. The watch's signal leads to pagesMoved, which words the message and notes the
 * history index of the change in stepIndex_; a later index change leads to historyMoved, which
 * closes the bar or switches its Undo button. Both share seenIndex_, and pagesMoved has to run
 * before historyMoved for the same step, or the step looks like a change outside the history.
 */
#include "published_address_notice.h"

#include "address_notice_bar.h"
#include "compilation_document.h"
#include "item_text_to_find.h"
#include "text_helpers.h"

#include <QPushButton>
#include <QUndoStack>

namespace vellaro {

namespace {

// A few words of the item, as the built page shows it.
QString itemLabel(const StructureTable& table, qint32 itemId) {
    QString text = ItemTextToFind(table, itemId).simplified();
    constexpr qsizetype MostCharacters = 40;
    // The ellipsis counts towards the limit: a text of 50 characters keeps its first 39, less a
    // trailing space, and ends up at 40 at most.
    if (text.size() > MostCharacters)
        text = text.left(MostCharacters - 1).trimmed() + QChar(0x2026);
    return text;
}

} // namespace

PublishedAddressNotice::PublishedAddressNotice(CompilationDocument& document,
                                               ItemAddressWatch& watch, AddressNoticeBar& bar,
                                               QObject* parent)
    : QObject(parent), document_(document), bar_(bar) {
    connect(&watch, &ItemAddressWatch::publishedPagesMoved, this,
            &PublishedAddressNotice::pagesMoved);
    connect(document_.undoStack(), &QUndoStack::indexChanged, this,
            &PublishedAddressNotice::historyMoved);
    connect(&bar_, &AddressNoticeBar::undoRequested, this, [this] {
        // Checked again at the click, so that only the change the notice tells of is taken back; a
        // stepIndex_ of -1 matches no index.
        if (document_.undoStack()->index() == stepIndex_)
            document_.undo();
    });
    // Another compilation has other items.
    connect(&document_, &CompilationDocument::replaced, this, [this] {
        bar_.hide();
        seenIndex_ = document_.undoStack()->index();
    });
    seenIndex_ = document_.undoStack()->index();
}

QString PublishedAddressNotice::describe(const StructureTable& table,
                                         const QList<ItemAddressWatch::Move>& moves) {
    if (moves.isEmpty())
        return {};
    const ItemAddressWatch::Move& first = moves.first();
    if (moves.size() == 1) {
        const QString label = itemLabel(table, first.itemId);
        const QString item =
            label.isEmpty() ? FormatText(QStringLiteral("the item with the Id %%"), {first.itemId})
                            : FormatText(QStringLiteral("\"%%\""), {label});
        return FormatText(QStringLiteral("The page of %% moves from %% to %%. The old address "
                                         "was published: links to it from elsewhere stop "
                                         "working when the site is published again."),
                          {item, first.from, first.to});
    }
    return FormatText(QStringLiteral("The pages of %% published items move to new addresses (%% "
                                     "to %%, ...): links to their old addresses from elsewhere "
                                     "stop working when the site is published again."),
                      {int(moves.size()), first.from, first.to});
}

void PublishedAddressNotice::pagesMoved(const QList<ItemAddressWatch::Move>& moves) {
    const int index = document_.undoStack()->index();
    // A change outside the history cannot be undone from the bar.
    const bool undoable = index != seenIndex_;
    stepIndex_ = undoable ? index : -1;
    seenIndex_ = index;
    bar_.showNotice(describe(document_.table(), moves));
    bar_.undoButton()->setEnabled(undoable);
}

void PublishedAddressNotice::historyMoved() {
    const int index = document_.undoStack()->index();
    // Updated even while the bar is hidden, since the next pagesMoved compares against it.
    seenIndex_ = index;
    if (bar_.isHidden())
        return;
    // The change was taken back: its warning no longer holds.
    if (stepIndex_ >= 0 && index < stepIndex_) {
        bar_.hide();
        return;
    }
    // Undo would take back another change now.
    bar_.undoButton()->setEnabled(stepIndex_ >= 0 && index == stepIndex_);
}

} // namespace vellaro
