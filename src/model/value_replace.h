#pragma once

#include "compilation_reader.h"
#include "structure_table.h"
#include "table_change.h"

#include <QList>
#include <QString>

namespace vellaro {

// Where a search over values looks: the items of one page, of every page of one site, or of the
// whole compilation. Values are visited site by site, page by page, item type by item type, item
// by item, and in each item in its type's attribute order.
struct ValueScope {
    enum Kind { Page, Site, Compilation };
    Kind kind = Compilation;
    qint32 id = 0; // the page or site; unused for the compilation

    static ValueScope page(qint32 pageId) { return {Page, pageId}; }
    static ValueScope site(qint32 siteId) { return {Site, siteId}; }
    static ValueScope compilation() { return {Compilation, 0}; }
};

enum class MatchMode {
    PlainText,         // the text anywhere
    WholeWords,        // the text where no letter, digit or underscore touches it on either side
    RegularExpression, // a QRegularExpression pattern (Perl syntax)
};

struct ValueSearch {
    QString find;
    MatchMode mode = MatchMode::PlainText;
    bool caseSensitive = true;
};

// One value of one item, by the records that hold it.
struct ValueLocation {
    qint32 siteId = 0;
    qint32 pageId = 0;
    qint32 itemId = 0; // the record that holds the value
    qint32 attributeId = 0;
    // The value's position in the item's values, which tells apart two places of an attribute
    // that the type lists twice.
    int valueIndex = 0;
};

struct ValueMatch {
    ValueLocation where;
    int start = 0; // of the match in the value
    int length = 0;
    // The value's text around the match, on one line (line breaks and tabs shown as spaces,
    // "..." where the text was cut), and where the match stands in it.
    QString context;
    int contextStart = 0;
};

struct ValueMatches {
    QList<ValueMatch> matches;
    QString error; // why the search could not run (an invalid pattern, an unknown scope)
    bool ok() const { return error.isEmpty(); }
};

// Lists every match in the values of the scope, in the order above. A zero-length match of a
// regular expression counts as a match. When the expression engine gives up on a value (too
// many steps), that is the error and no match is listed.
ValueMatches FindValueMatches(const StructureTable& table, const ValueScope& scope,
                              const ValueSearch& search);

struct ChangedValue {
    ValueLocation where;
    int replacements = 0;
};

struct ValueReplaceOutcome {
    // The whole replacement as one undoable change (empty when nothing changed or on error).
    TableChange change;
    // In the order the values were visited.
    QList<ChangedValue> changedValues;
    int replacements = 0;
    QString error;
    // The search could run but stopped at a value: one that would grow past the limits, or
    // one the expression engine gave up on.
    bool stoppedAtValue = false;
    bool ok() const { return error.isEmpty(); }
};

// The longest value a replacement may make: as long as the longest page the builder makes, which
// such a value could never fit into.
inline constexpr qsizetype MaxValueCharacters = qsizetype(64) << 20;

// How far a replacement may grow a value and the compilation file.
struct ValueReplaceLimits {
    qsizetype valueCharacters = MaxValueCharacters;
    qint64 fileBytes = MaxCompilationBytes;
};

// Replaces every match in the values of the scope. For plain text and whole words the
// replacement is taken literally; for a regular expression it follows QString::replace: \1 to
// \99 stand for the captured groups (a "$" is an ordinary character). A match replaced by the
// same text leaves its value unchanged and is not counted as a change of the value. Only the
// matched values change, each at its own position. A value that would grow past the limits, or
// that the expression engine gives up on, is an error, and then nothing changes.
ValueReplaceOutcome ReplaceAllValues(StructureTable& table, const ValueScope& scope,
                                     const ValueSearch& search, const QString& replacement,
                                     const ValueReplaceLimits& limits = {});

} // namespace vellaro
