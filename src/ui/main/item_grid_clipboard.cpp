// Copying grid cells to the clipboard and pasting rows from a spreadsheet into the grid, both as
// tab-separated text.
#include "cell_paste.h"
#include "code_page.h"
#include "compilation_document.h"
#include "delimited_text.h"
#include "item_grid_controller.h"
#include "item_grid_widget.h"
#include "product.h"
#include "prompts.h"
#include "structure_table.h"
#include "text_helpers.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>

namespace vellaro {

namespace {

const QString PasteTitle = QStringLiteral("Paste cells");

// The shown rows from row on, in grid order.
QList<int> shownRowsFrom(const ItemGridWidget* grid, int row) {
    QList<int> rows;
    for (int r = std::max(row, 1); r < grid->rowCount(); ++r)
        if (!grid->isRowHidden(r))
            rows.append(r);
    return rows;
}

// Rows as spreadsheets quote them; text not quoted so is taken as it stands, a row per line.
QList<QStringList> pastedRows(const QString& text) {
    DelimitedRows parsed = ParseDelimitedText(text, u'\t');
    if (parsed.ok())
        return parsed.rows;
    QList<QStringList> rows;
    QStringList lines =
        QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).split(u'\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    for (const QString& line : lines)
        rows.append(line.split(u'\t'));
    return rows;
}

// Where the pasted text holds characters a compilation file cannot hold, at most five named.
QString unencodablePlaces(const QList<QStringList>& rows) {
    QStringList places;
    for (qsizetype r = 0; r < rows.size(); ++r)
        for (qsizetype c = 0; c < rows.at(r).size(); ++c)
            if (!FitsWindows1252(rows.at(r).at(c)))
                places.append(FormatText(QStringLiteral("row %%, column %% of the pasted cells"),
                                         {int(r + 1), int(c + 1)}));
    if (places.size() > 5) {
        const int more = int(places.size() - 5);
        places = places.mid(0, 5);
        places.append(FormatText(QStringLiteral("and %% more"), {more}));
    }
    return places.join(QStringLiteral("; "));
}

int cellCount(const QList<QStringList>& rows) {
    int count = 0;
    for (const QStringList& fields : rows)
        count += int(fields.size());
    return count;
}

} // namespace

const QString ItemGridController::CellsMimeType = QStringLiteral("application/x-vellaro-cells");

bool ItemGridController::clipboardHoldsCells() {
    const QMimeData* mime = QApplication::clipboard()->mimeData();
    if (!mime)
        return false;
    const bool copiedHere = mime->hasFormat(CellsMimeType);
    const QString text = copiedHere ? QString::fromUtf8(mime->data(CellsMimeType)) : mime->text();
    // One cell is pasted as text, into the value being edited.
    if (text.isEmpty() || cellCount(pastedRows(text)) < 2)
        return false;
    // Spreadsheets offer a range as an HTML table beside its text; a tab is what separates cells
    // in the text, where lines alone may be one value's paragraphs.
    return copiedHere || text.contains(u'\t') ||
           (mime->hasHtml() &&
            mime->html().contains(QStringLiteral("<table"), Qt::CaseInsensitive));
}

void ItemGridController::copyCells() {
    const QList<QTableWidgetSelectionRange> ranges = grid_->selectedRanges();
    int top = grid_->currentRow(), bottom = top, left = grid_->currentColumn(), right = left;
    if (!ranges.isEmpty()) {
        top = ranges.first().topRow();
        bottom = ranges.first().bottomRow();
        left = ranges.first().leftColumn();
        right = ranges.first().rightColumn();
    }
    if (top < 1 || left < 0)
        return;
    document_.read();
    QList<QStringList> rows;
    for (int r = top; r <= bottom; ++r) {
        if (grid_->isRowHidden(r))
            continue;
        QStringList fields;
        for (int c = left; c <= right; ++c)
            fields.append(grid_->cellText(r, c));
        rows.append(fields);
    }
    const QString text = ToDelimitedText(rows, u'\t', QStringLiteral("\n"));
    auto* mime = new QMimeData;
    mime->setText(text);
    mime->setData(CellsMimeType, text.toUtf8());
    QApplication::clipboard()->setMimeData(mime);
}

void ItemGridController::pasteClipboard() {
    pasteCells(QApplication::clipboard()->text());
}

void ItemGridController::pasteCells(const QString& text) {
    const qint32 page = selectedPage_();
    int row = grid_->currentRow();
    int column = grid_->currentColumn();
    // Into a chosen range the paste starts at its top-left cell, whichever corner is current.
    if (rangeChosen()) {
        const QTableWidgetSelectionRange range = grid_->selectedRanges().first();
        row = range.topRow();
        column = range.leftColumn();
    }
    if (page <= 0 || row < 1 || column < 1 || text.isEmpty())
        return;
    QList<QStringList> rows = pastedRows(text);
    if (rows.isEmpty())
        return;
    // Characters a compilation file cannot hold are settled before the text enters the table.
    if (const QString places = unencodablePlaces(rows); !places.isEmpty()) {
        UnencodableChoice choice = UnencodableChoice::Keep;
        if (!askUnencodable || !askUnencodable(places, choice))
            return;
        for (QStringList& fields : rows)
            for (QString& field : fields)
                field = ApplyUnencodableChoice(field, choice);
    }
    // The pending edit is stored and the value box let go of first: the paste may write the
    // very cell the box shows, and the refill after it would store the box's older text.
    storePendingEdit();
    QList<qint32> items;
    for (const int r : shownRowsFrom(grid_, row))
        items.append(rowId(r));
    QList<qint32> attributes;
    for (int c = column; c < grid_->columnCount(); ++c)
        attributes.append(columnId(c));
    PasteOutcome outcome;
    document_.record([&] {
        outcome = PasteCells(document_.table(), page, items, 0, attributes, rows);
        return PasteTitle;
    });
    if (!outcome.error.isEmpty()) {
        prompts_.message(window_, ProductName, outcome.error, Prompts::Icon::Exclamation,
                         Prompts::Buttons::Ok);
        return;
    }
    if (outcome.changes.isEmpty() && outcome.addedItems.isEmpty())
        return;
    emit valueStored();
    fill(page);
    grid_->setCurrentCell(row, column);
    if (outcome.skippedCells > 0)
        emit statusMessage(FormatText(QStringLiteral("%% cells were left out: their item "
                                                     "type has no such attribute."),
                                      {outcome.skippedCells}));
}

} // namespace vellaro
