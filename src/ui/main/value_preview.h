#pragma once

#include <QObject>
#include <QString>
#include <QUrl>

class QWidget;

namespace vellaro {

class HtmlView;

// text with a <base> element that makes base the address its references resolve against; put
// after a leading document type declaration, which must stay first. An empty base changes
// nothing.
QString WithBaseAddress(const QString& text, const QUrl& base);

// The "Preview" tab: the value being edited, shown as a page from a temporary file. Only the file
// written last is tracked and deleted, never a page the user followed a link to.
class ValuePreview : public QObject {
    Q_OBJECT

public:
    explicit ValuePreview(QObject* owner);
    // Where the view goes once it is made.
    void setHost(QWidget* host) { host_ = host; }
    ~ValuePreview() override;

    // Made on first use, so that start-up does not pay for the web engine.
    HtmlView* view();
    // The window's names refer to these.
    QWidget* shownView = nullptr;
    QString file; // the file written last; empty when none is kept

    // Writes text to a new temporary file and shows it; an earlier file is deleted first. Does
    // nothing before the view exists. With a base address, references in the text resolve
    // against it (a picture relative to the page's place on its site), as on the built page.
    void show(const QString& text, const QUrl& base = QUrl());
    // The box came back: the file shown is no longer needed.
    void discardFile();

signals:
    // What the status bar should say (empty: nothing); replacing is what this preview said last,
    // so that a message of someone else is not cleared.
    void statusChanged(const QString& text, const QString& replacing);

private:
    QWidget* host_ = nullptr;
    QString failure_;
};

} // namespace vellaro
