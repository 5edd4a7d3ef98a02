#pragma once

#include "compilation_reader.h"
#include "delimited_text.h"
#include "structure_table.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace vellaro {

// How a CSV file is read; what the import preview lets the user change.
struct ItemImportOptions {
    // The field separator: a comma, a semicolon or a tab; a null character detects it.
    QChar separator;
    // The first row holds values, not the attributes' names.
    bool firstRowIsData = false;
    // Per column, the attribute its values go to (0: not imported); empty: matched from the
    // header row, by name and failing that by tag.
    QList<qint32> columnAttributeIds;
    // The compilation with the new items must stay within what the readers take.
    CompilationLimits limits;
};

// A cell whose text holds a character that Windows-1252 cannot hold.
struct UnencodableCell {
    int line = 0;   // the file's line the row starts on, from 1
    int column = 0; // from 1
};

// What importing a CSV file as items of one item type would do, worked out before anything
// changes, so that it can be shown first.
struct ItemImportPlan {
    qint32 pageId = 0;
    qint32 typeId = 0;
    QString encoding;
    QChar separator = u',';
    bool firstRowIsData = false;
    // The header row (column numbers when the first row is data) and, per column, the
    // attribute its values go to (0: not imported).
    QStringList headers;
    QList<qint32> columnAttributeIds;
    // Header fields that name no attribute of the type, in column order.
    QStringList unknownColumns;
    // The rows to import, each as long as the header, and the line each starts on.
    QList<QStringList> rows;
    QList<int> rowLines;
    // Imported cells that a compilation file cannot hold as they are.
    QList<UnencodableCell> unencodableCells;
    // Why nothing can be imported, in words; empty when the plan can be applied.
    QString error;

    bool ok() const { return error.isEmpty(); }
    // The name of the attribute column j goes to; empty when the column is not imported.
    QString attributeNameOf(const StructureTable& table, int column) const;
    // "row 3 (line 4), column 2 (Title)" for each unencodable cell, joined by "; ".
    QString describeUnencodableCells(int most = 20) const;
};

// The largest CSV file an import reads, far beyond any real list of items: a larger one ends
// with a message instead of taking all memory.
inline constexpr qint64 MaxImportBytes = qint64(256) << 20;
// Reads a CSV file whole; false with *error (the path and the reason) for a file that cannot be
// read, is not a regular file or is larger than MaxImportBytes.
bool ReadImportFile(const QString& path, QByteArray& bytes, QString* error);

// The separator the first lines of text use most consistently: a comma, a semicolon or a tab
// (a comma when nothing tells).
QChar DetectSeparator(const QString& text);
// "a comma", "a semicolon", "a tab" or the character in quotes.
QString SeparatorName(QChar separator);

// Reads the CSV bytes and matches each header field to an attribute of the item type, by name
// and failing that by tag (both ignoring letter case and surrounding blanks), unless options
// give the columns' attributes. A row whose field count differs from the first row's, text
// that is not valid CSV, no column for any attribute or two columns for one attribute make the
// plan fail with a message; messages about the rows' shape name the separator used. So do rows
// that would make the compilation larger than options.limits allow: reading stops there, so the
// rows held never pass what the limits allow.
ItemImportPlan PlanItemImport(const StructureTable& table, qint32 pageId, qint32 typeId,
                              const QByteArray& csv, const ItemImportOptions& options = {});

// What to do with characters Windows-1252 cannot hold.
enum class UnencodableChoice {
    Keep,       // as they are; a save asks what the file gets
    Replace,    // "?" now, as the file will hold them
    References, // as they are, the user having agreed that the file holds them as HTML numeric
                // character references, which the window and the built page show as they were
};

// Appends one new item per row, numbered from the item counter like added items, with the
// matched values (line breaks stored as CR LF). Returns the new items' Ids in row order; nothing
// is added unless the plan is ok.
QList<qint32> ApplyItemImport(StructureTable& table, const ItemImportPlan& plan,
                              UnencodableChoice unencodable = UnencodableChoice::Keep);

// The text as the choice stores it.
QString ApplyUnencodableChoice(const QString& text, UnencodableChoice choice);

} // namespace vellaro
