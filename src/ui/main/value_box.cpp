/*
 * Keeps a strip free at the top of a text editor for a header widget and passes picture drops and
 * the context menu on as signals. takesPictures() answers for the enter, move and drop handlers
 * alike, so they agree on what is a picture drop; what it turns down gets the editor's usual
 * handling.
 */
#include "value_box.h"

#include "picture_drop.h"

#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMenu>
#include <QMimeData>
#include <memory>

namespace vellaro {

ValueBox::ValueBox(QWidget* parent) : QPlainTextEdit(parent) {}

void ValueBox::setHeader(QWidget* header) {
    header_ = header;
    header_->setParent(this);
    // Changing a widget's parent hides it, so it has to be shown again.
    header_->show();
    placeHeader();
}

void ValueBox::placeHeader() {
    if (!header_)
        return;
    const int height = header_->sizeHint().height();
    // The margin moves the text area down and the header fills the gap: with a size hint 30 pixels
    // high, the text starts 30 pixels lower. The width is taken anew at each resize.
    setViewportMargins(0, height, 0, 0);
    const QRect inside = contentsRect();
    header_->setGeometry(inside.left(), inside.top(), inside.width(), height);
}

void ValueBox::resizeEvent(QResizeEvent* event) {
    QPlainTextEdit::resizeEvent(event);
    placeHeader();
}

bool ValueBox::takesPictures(const QMimeData* mime) const {
    return mime && !isReadOnly() && !PictureFilesIn(*mime).isEmpty();
}

// Drag and drop events come from the viewport, in its coordinates.
void ValueBox::dragEnterEvent(QDragEnterEvent* event) {
    if (takesPictures(event->mimeData())) {
        event->acceptProposedAction();
        return;
    }
    QPlainTextEdit::dragEnterEvent(event);
}

void ValueBox::dragMoveEvent(QDragMoveEvent* event) {
    if (takesPictures(event->mimeData())) {
        setTextCursor(cursorForPosition(event->position().toPoint()));
        event->acceptProposedAction();
        return;
    }
    QPlainTextEdit::dragMoveEvent(event);
}

void ValueBox::dropEvent(QDropEvent* event) {
    if (!takesPictures(event->mimeData())) {
        QPlainTextEdit::dropEvent(event);
        return;
    }
    event->acceptProposedAction();
    // The cursor moves before the signal goes out, because a receiver inserts at the cursor.
    setTextCursor(cursorForPosition(event->position().toPoint()));
    emit picturesDropped(PictureFilesIn(*event->mimeData()));
}

void ValueBox::contextMenuEvent(QContextMenuEvent* event) {
    // The caller owns the standard menu. exec() returns only when the menu has closed, so entries
    // added by a receiver live as long as they are needed.
    const std::unique_ptr<QMenu> menu(createStandardContextMenu(event->pos()));
    // The box's events come from its viewport, in the viewport's coordinates.
    emit contextMenuWanted(menu.get(), cursorForPosition(event->pos()).position());
    menu->exec(event->globalPos());
}

} // namespace vellaro
