#pragma once

#include "item_addresses.h"
#include "structure_table.h"

#include <QIODevice>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace vellaro {

// Opens a built page; the window passes ShellOpen, the command line passes nothing.
using PageOpener = std::function<void(const QString& path)>;

// A template that could not be read while building. The page is then not written, so that an
// empty or partial page never reaches a browser or a server.
struct TemplateProblem {
    qint32 recordId = 0; // the Page or Item type that names the template
    QString path;        // empty when the record names no template at all
    QString reason;      // the system's reason
};

struct BuildResult {
    enum Outcome {
        Written,            // the built page is in outputFile
        NoSuchPage,         // the Id names no Page; nothing was built
        NoTemporaryName,    // no temporary file could be had; nothing was written
        WriteFailed,        // outputFile names the file that could not be written
        TemplateUnreadable, // templateProblems says which and why; nothing was written
        TooLarge,           // the page grew past MaxPageCharacters; reason names the item
    };
    Outcome outcome = NoSuchPage;
    QString outputFile;
    // Why nothing was written, in words; empty when written.
    QString reason;
    // Each unreadable template once, in the order met.
    QList<TemplateProblem> templateProblems;
    // Items of the page left out because an earlier record has their Id (a damaged file).
    QList<qint32> ignoredItemIds;
    // What the user should know about a page that was built: left-out items, an empty page.
    QStringList notes;

    bool written() const { return outcome == Written; }
};

// Builds a page into a new temporary file whose path goes into the page's OutputFile, and opens
// it when asked and written. Each Page and Item keeps its element between builds; templates are
// reread at every build. When a template the page needs cannot be read, nothing is written and
// OutputFile is emptied.
BuildResult BuildPage(StructureTable& table, qint32 pageId, bool openAfter,
                      const PageOpener& opener = {});

// One line for the user: the record as the window names it, the template and the reason.
QString DescribeTemplateProblem(const StructureTable& table, const TemplateProblem& problem);
// Every problem of a build, one per line.
QString DescribeTemplateProblems(const StructureTable& table, const BuildResult& result);

// Builds the page as BuildPage does, but writes it to sink (a file, a buffer in memory) and
// leaves the page's OutputFile alone. Written once every byte went to the sink; WriteFailed with
// the sink's reason otherwise; TemplateUnreadable, with nothing written to the sink, when a
// template cannot be read. The page's bytes are written as they are made, so a large page
// is never held whole.
BuildResult BuildPageInto(StructureTable& table, qint32 pageId, QIODevice& sink);

// One list page of a page (index into addresses.listPages; the first one for a list that is not
// split), built as BuildPageInto builds the page, its link markers filled from addresses.
BuildResult BuildListPageInto(StructureTable& table, const PageAddresses& addresses, int listPage,
                              QIODevice& sink);
// The page of one item of the page whose type has item pages, from its item page template.
// NoSuchPage, with the reason, when the item has no page of its own in addresses.
BuildResult BuildItemPageInto(StructureTable& table, const PageAddresses& addresses, qint32 itemId,
                              QIODevice& sink);

// A page built in memory, as the built file would hold it, for showing it without writing a
// file. When a template cannot be read, text is empty and templateProblems says why.
struct PageText {
    bool found = false; // false when the Id names no Page
    QString text;
    QString reason;
    QList<TemplateProblem> templateProblems;
    QStringList notes;
};
PageText BuildPageText(StructureTable& table, qint32 pageId);

} // namespace vellaro
