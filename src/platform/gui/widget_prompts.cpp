/*
 * Asks the user through modal Qt dialogs and turns the outcome into the plain values of the
 * Prompts interface. Message boxes have their icon and buttons mapped to Qt's and the clicked
 * button mapped back; the file dialogs pass their filter text through QtNameFilters() first. Each
 * call blocks until the user is done, and no state is kept between calls.
 */
#include "widget_prompts.h"

#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <algorithm>

namespace vellaro {

QStringList QtNameFilters(const QString& filter) {
    QStringList result;
    if (filter.isEmpty())
        return result;
    const QStringList parts = filter.split(QLatin1Char('|'));
    // Steps by two, a label and then its patterns. A last label without patterns gets "*":
    // "Pages|*.htm;*.html|All" gives "Pages (*.htm *.html)" and "All (*)".
    for (qsizetype i = 0; i < parts.size(); i += 2) {
        const QString label = parts[i].trimmed();
        QString patterns = i + 1 < parts.size() ? parts[i + 1].trimmed() : QString();
        // A "|" at the end of the filter leaves such an empty pair, which must not become an entry
        // of its own.
        if (label.isEmpty() && patterns.isEmpty())
            continue;
        // Qt separates several patterns with blanks, the Windows form with semicolons.
        patterns = patterns.split(QLatin1Char(';'), Qt::SkipEmptyParts).join(QLatin1Char(' '));
        if (patterns.isEmpty())
            patterns = QStringLiteral("*");
        const QString suffix = QStringLiteral("(%1)").arg(patterns);
        if (label.endsWith(suffix))
            result << label;
        else if (label.isEmpty())
            result << suffix;
        else
            result << label + QLatin1Char(' ') + suffix;
    }
    return result;
}

namespace {

QMessageBox::Icon boxIcon(Prompts::Icon icon) {
    switch (icon) {
    case Prompts::Icon::Information:
        return QMessageBox::Information;
    case Prompts::Icon::Question:
        return QMessageBox::Question;
    case Prompts::Icon::Exclamation:
        return QMessageBox::Warning;
    case Prompts::Icon::Critical:
        return QMessageBox::Critical;
    case Prompts::Icon::None:
        break;
    }
    // Reached for Icon::None, which leaves the switch by its break.
    return QMessageBox::NoIcon;
}

QMessageBox::StandardButtons boxButtons(Prompts::Buttons buttons) {
    switch (buttons) {
    case Prompts::Buttons::YesNo:
        return QMessageBox::Yes | QMessageBox::No;
    case Prompts::Buttons::YesNoCancel:
        return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    case Prompts::Buttons::OkCancel:
        return QMessageBox::Ok | QMessageBox::Cancel;
    case Prompts::Buttons::Ok:
        break;
    }
    return QMessageBox::Ok;
}

} // namespace

Prompts::Answer WidgetPrompts::message(QWidget* parent, const QString& title, const QString& text,
                                       Icon icon, Buttons buttons) {
    QMessageBox box(boxIcon(icon), title, text, boxButtons(buttons), parent);
    // Shown as plain text: messages quote file names and record names.
    box.setTextFormat(Qt::PlainText);
    // Escape presses the box's Cancel button, else its No, or a lone Ok, so a Yes/No box that is
    // closed answers No, not Cancel.
    switch (box.exec()) {
    case QMessageBox::Yes:
        return Answer::Yes;
    case QMessageBox::No:
        return Answer::No;
    case QMessageBox::Ok:
        return Answer::Ok;
    default:
        return Answer::Cancel;
    }
}

int WidgetPrompts::choose(QWidget* parent, const QString& title, const QString& text, Icon icon,
                          const QStringList& buttons) {
    QMessageBox box(boxIcon(icon), title, text, QMessageBox::NoButton, parent);
    box.setTextFormat(Qt::PlainText);
    // Keeps the buttons in the caller's order, since the box may arrange them by role as the
    // platform likes; the result is an index into this list.
    QList<QAbstractButton*> added;
    for (qsizetype i = 0; i < buttons.size(); ++i) {
        // The last choice is the one that changes nothing; the first is the default.
        const bool last = i + 1 == buttons.size();
        // The text is the caption as it stands: "&" in it is no shortcut mark.
        QString caption = buttons.at(i);
        caption.replace(QLatin1Char('&'), QStringLiteral("&&"));
        // A single button is both first and last: it gets the reject role and serves as default
        // and escape button alike.
        added << box.addButton(caption, last ? QMessageBox::RejectRole : QMessageBox::AcceptRole);
    }
    // Returns before anything is shown, as first() and last() below need at least one entry.
    if (added.isEmpty())
        return -1;
    // The cast holds because addButton() with a caption creates a QPushButton; the list has the
    // base type to match clickedButton().
    box.setDefaultButton(static_cast<QPushButton*>(added.first()));
    box.setEscapeButton(added.last());
    box.exec();
    // When no button of the list was clicked, indexOf() gives -1 and the last choice counts: index
    // 2 of three.
    const qsizetype chosen = added.indexOf(box.clickedButton());
    return static_cast<int>(chosen < 0 ? added.size() - 1 : chosen);
}

std::optional<QString> WidgetPrompts::askSecret(QWidget* parent, const QString& title,
                                                const QString& label) {
    bool ok = false;
    const QString answer =
        QInputDialog::getText(parent, title, label, QLineEdit::Password, QString(), &ok);
    // The flag separates a cancel from an empty text confirmed with OK; the answer is empty in
    // both cases.
    if (!ok)
        return std::nullopt;
    return answer;
}

Prompts::OpenResult WidgetPrompts::openFile(QWidget* parent, const QString& title,
                                            const QString& filter, const QString& initialFolder) {
    QFileDialog dialog(parent, title, initialFolder);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // The name typed need not exist: the reader reports a file it cannot open.
    dialog.setFileMode(QFileDialog::AnyFile);
    const QStringList filters = QtNameFilters(filter);
    if (!filters.isEmpty())
        dialog.setNameFilters(filters);
    OpenResult result;
    // On cancel the path stays empty and the filter index keeps its initial 1.
    if (dialog.exec() != QDialog::Accepted)
        return result;
    result.path = dialog.selectedFiles().value(0);
    // indexOf() counts from 0 and the result from 1, so the second filter gives 2. A filter not
    // found gives -1 + 1 = 0, raised to 1, as happens when no filters were set.
    result.filterIndex =
        std::max<int>(1, static_cast<int>(filters.indexOf(dialog.selectedNameFilter())) + 1);
    return result;
}

QString WidgetPrompts::saveFile(QWidget* parent, const QString& title, const QString& filter,
                                const QString& initialFolder, const QString& proposedName) {
    QFileDialog dialog(parent, title, initialFolder);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // No overwrite question and no extension added to a typed name: the caller adds the
    // extension and then asks, once, about the name it will really write.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    dialog.setDefaultSuffix(QString());
    const QStringList filters = QtNameFilters(filter);
    if (!filters.isEmpty())
        dialog.setNameFilters(filters);
    // The constructor has already set the starting folder, so a bare proposed name is taken as a
    // file in it.
    if (!proposedName.isEmpty())
        dialog.selectFile(proposedName);
    // The empty text stands for a cancel, as the path does in openFile().
    if (dialog.exec() != QDialog::Accepted)
        return QString();
    return dialog.selectedFiles().value(0);
}

} // namespace vellaro
