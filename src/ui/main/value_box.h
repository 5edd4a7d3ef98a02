#pragma once

#include <QPlainTextEdit>
#include <QStringList>

class QMenu;

namespace vellaro {

// The value box: a plain text editor with a strip of tools above its text, inside its own frame,
// so that the box keeps the place the layout gives it. Picture files dropped on it and its
// context menu are handed to its owner.
class ValueBox : public QPlainTextEdit {
    Q_OBJECT

public:
    explicit ValueBox(QWidget* parent = nullptr);

    // Shown above the text; the box takes ownership.
    void setHeader(QWidget* header);
    QWidget* header() const { return header_; }

signals:
    // Picture files were dropped at the cursor (already moved to the drop point).
    void picturesDropped(const QStringList& files);
    // The context menu is about to show for the text position under the mouse; entries added to
    // menu are shown with it.
    void contextMenuWanted(QMenu* menu, int position);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void placeHeader();
    bool takesPictures(const QMimeData* mime) const;

    QWidget* header_ = nullptr;
};

} // namespace vellaro
