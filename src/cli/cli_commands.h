#pragma once

#include "site_feed_files.h"
#include "structure_table.h"

#include <QStringList>

namespace vellaro::cli {

// Exit statuses of vellaro-cli.
inline constexpr int ExitOk = 0;
inline constexpr int ExitFileError = 1;
inline constexpr int ExitUsage = 2;

// Each command gets the arguments that follow its name.
int runDump(const QStringList& arguments);
int runConvert(const QStringList& arguments);
int runBuild(const QStringList& arguments);
int runPublish(const QStringList& arguments);

// Builds every page of the site and copies its static files into outputDir, with its sitemap,
// robots.txt and feeds when it has an address (these only when they changed); one line per file.
int BuildSiteInto(StructureTable& table, qint32 siteId, const QString& outputDir,
                  const SiteFilesOptions& options = {});
int runImport(const QStringList& arguments);
// Replaces a text in the item values of a page, a site or the compilation.
int runReplace(const QStringList& arguments);
// Writes a new compilation from a starter site, or lists the starters.
int runNew(const QStringList& arguments);

// The words that name records of a kind (the children of parentId, when not 0) on the command
// line, in table order: each record's name when it names that record alone, else its Id.
QStringList RecordArgumentWords(const StructureTable& table, qint32 kind, qint32 parentId);
// The hidden command the shell completion asks: "commands", or "sites|pages FILE", or
// "types FILE --page NAME|ID"; one word a line.
int runNames(const QStringList& arguments, const QStringList& commands);

} // namespace vellaro::cli
