#pragma once

#include "item_address_watch.h"

#include <QObject>

namespace vellaro {

class AddressNoticeBar;
class CompilationDocument;
class StructureTable;

// Tells the user, in the bar over the grid, when a change moved the page of an item that was
// already published: the old address stops working for whoever links to it. Once per change,
// never as a question: Undo in the bar takes the change back while it is the last one, and
// undoing it any other way closes the bar.
class PublishedAddressNotice : public QObject {
    Q_OBJECT

public:
    PublishedAddressNotice(CompilationDocument& document, ItemAddressWatch& watch,
                           AddressNoticeBar& bar, QObject* parent = nullptr);

    // What the bar says about the moves.
    static QString describe(const StructureTable& table,
                            const QList<ItemAddressWatch::Move>& moves);

private:
    void pagesMoved(const QList<ItemAddressWatch::Move>& moves);
    void historyMoved();

    CompilationDocument& document_;
    AddressNoticeBar& bar_;
    // The history's place just after the change the bar tells of.
    int stepIndex_ = -1;
    // The history's place as last seen, to tell a step of it from a change outside it.
    int seenIndex_ = 0;
};

} // namespace vellaro
