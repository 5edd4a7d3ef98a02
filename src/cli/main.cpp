/*
 * Picks a subcommand by the first argument and passes the remaining arguments to its run function,
 * whose return value becomes the exit code of the process. Help and version requests are answered
 * before the command list is searched. Help that was asked for goes to stdout with a success code,
 * while a missing or unknown command puts the same text on stderr with the usage code.
 */
#include "cli_commands.h"
#include "product.h"

#include <QCoreApplication>
#include <QTextStream>

using namespace vellaro;

namespace {
// This text is separate from the dispatch list in main, so a new command has to be entered in both
// places. The names command is left out here because it serves the shell completion.
const char* Usage =
    "Usage: vellaro-cli <command> [options]\n"
    "\n"
    "Commands:\n"
    "  dump FILE [--format 1|2]             print a compilation as JSON\n"
    "  convert IN OUT [--format 1|2]        write IN as a v1.2 compilation file\n"
    "  build FILE --page ID|NAME --output PATH|-\n"
    "                                       build one page into PATH\n"
    "  build FILE --site NAME|ID --output-dir DIR\n"
    "                                       build a site's pages and static files\n"
    "  publish FILE --site NAME|ID [--all] [--dry-run] [--delete] [--verify]\n"
    "          [--connections N] [--trust FP]\n"
    "          [--password-file PATH]       upload a site's changed files\n"
    "  import FILE --page NAME|ID --type NAME|ID ITEMS.csv [--output OUT]\n"
    "                                       add one item per CSV row\n"
    "  replace FILE --find TEXT --replace TEXT [--site NAME|ID | --page NAME|ID]\n"
    "          [--regex] [--ignore-case] [--whole-words] [--dry-run]\n"
    "          [--output OUT]               replace a text in item values\n"
    "  new FILE --starter NAME              write a new compilation from a starter site\n"
    "  new --list                           list the starter sites\n"
    "\n"
    "--format 1 reads v1.2 files (the default), --format 2 v1.1 files.\n"
    "Run 'vellaro-cli <command> --help' for the options of one command.\n";
}

int main(int argc, char** argv) {
    // Has to exist before QCoreApplication::arguments() is called below.
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QString::fromUtf8(ProductName));
    QCoreApplication::setApplicationVersion(
        QStringLiteral("%1.%2.%3").arg(VersionMajor).arg(VersionMinor).arg(VersionRevision));

    // mid(1) drops the program's own name. "vellaro-cli dump a" gives {"dump", "a"} here, and
    // after takeFirst() below the command receives {"a"}.
    QStringList arguments = QCoreApplication::arguments().mid(1);
    QTextStream out(stdout);
    QTextStream err(stderr);
    // takeFirst() must not be called on an empty list, so this test has to stay ahead of it.
    if (arguments.isEmpty()) {
        err << Usage;
        return cli::ExitUsage;
    }
    const QString command = arguments.takeFirst();
    if (command == QLatin1String("--help") || command == QLatin1String("-h")) {
        out << Usage;
        return cli::ExitOk;
    }
    if (command == QLatin1String("--version") || command == QLatin1String("-v")) {
        out << "vellaro-cli " << QCoreApplication::applicationVersion() << "\n";
        return cli::ExitOk;
    }
    // One list serves the dispatch and the shell completion, so neither can miss a command.
    const QList<std::pair<QString, int (*)(const QStringList&)>> commands{
        {QStringLiteral("dump"), cli::runDump},     {QStringLiteral("convert"), cli::runConvert},
        {QStringLiteral("build"), cli::runBuild},   {QStringLiteral("publish"), cli::runPublish},
        {QStringLiteral("import"), cli::runImport}, {QStringLiteral("replace"), cli::runReplace},
        {QStringLiteral("new"), cli::runNew},
    };
    for (const auto& [name, run] : commands)
        if (command == name)
            return run(arguments);
    // Handled outside the list because runNames has another signature: it also takes the command
    // names. Staying outside also keeps "names" itself from being offered as a completion.
    if (command == QLatin1String("names")) {
        QStringList names;
        for (const auto& entry : commands)
            names << entry.first;
        return cli::runNames(arguments, names);
    }
    err << "vellaro-cli: unknown command '" << command << "'\n\n" << Usage;
    return cli::ExitUsage;
}
