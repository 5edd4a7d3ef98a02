/*
 * Turns the rows of a CSV file into new items on one page and writes the whole compilation back.
 * The arguments are checked first; then the output is guarded, the compilation loaded, the page
 * and its item type resolved, and the rows planned against the table. The plan is applied and
 * written as the last two steps, so a return before them leaves the compilation unwritten. The
 * guard, the secret store and the set filled by the load are carried through to the write.
 */
#include "cli_commands.h"
#include "command_line.h"
#include "compilation_file.h"
#include "compilation_output.h"
#include "item_import.h"
#include "keychain_secret_store.h"
#include "record_argument.h"
#include "text_helpers.h"

#include <QFile>
#include <QTextStream>

namespace vellaro::cli {

namespace {

const QString Program = QStringLiteral("vellaro-cli import");

int usageError(const QString& text) {
    return reportUsageError(Program, text);
}

} // namespace

int runImport(const QStringList& arguments) {
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Adds one item of the chosen item type per row of a CSV file (a header row "
                       "naming attributes by name or tag; UTF-8 or Windows-1252) to a page, as "
                       "the program's Import items does, and writes the compilation. Nothing is "
                       "written when a row cannot be read."));
    parser.addPositionalArgument(QStringLiteral("FILE"),
                                 QStringLiteral("The compilation file (v1.2)."));
    parser.addPositionalArgument(QStringLiteral("ITEMS.csv"), QStringLiteral("The rows."));
    const QCommandLineOption pageOption(QStringLiteral("page"),
                                        QStringLiteral("The page: its unique name or its Id."),
                                        QStringLiteral("NAME|ID"));
    const QCommandLineOption typeOption(
        QStringLiteral("type"), QStringLiteral("The item type of the page: its unique name or Id."),
        QStringLiteral("NAME|ID"));
    const QCommandLineOption outputOption(
        QStringLiteral("output"), QStringLiteral("Write the result here instead of over FILE."),
        QStringLiteral("OUT"));
    const QCommandLineOption replaceOption(
        QStringLiteral("replace-unencodable"),
        QStringLiteral("Store characters that a compilation file cannot hold (Windows-1252) as "
                       "\"?\" instead of refusing the file."));
    const QCommandLineOption encodeOption(
        QStringLiteral("encode-unencodable"),
        QStringLiteral("Store such characters as HTML character references (&#x3B1;), which "
                       "built pages show as they were."));
    const QCommandLineOption separatorOption(
        QStringLiteral("separator"),
        QStringLiteral("The field separator: comma, semicolon or tab (default: detected from "
                       "the first lines)."),
        QStringLiteral("SEP"));
    const QCommandLineOption dataOption(
        QStringLiteral("first-row-is-data"),
        QStringLiteral("The first row holds values; columns go to the type's attributes in "
                       "order."));
    parser.addOptions({pageOption, typeOption, outputOption, replaceOption, encodeOption,
                       separatorOption, dataOption});
    // Stays v1.2 unless the parsing puts another format here. The 2 in the call below asks for two
    // positional arguments, and the later at(0) and at(1) rely on that check.
    int format = FormatV12;
    if (const int status =
            parseCommandLine(parser, QStringLiteral("import"), arguments, 2, &format);
        status >= 0)
        return status;
    if (!parser.isSet(pageOption))
        return usageError(QStringLiteral("--page NAME|ID is required"));
    if (!parser.isSet(typeOption))
        return usageError(QStringLiteral("--type NAME|ID is required"));

    // Both options decide what becomes of the same characters. Without this test the choice
    // further down would quietly let replacing win.
    if (parser.isSet(replaceOption) && parser.isSet(encodeOption))
        return usageError(QStringLiteral("--replace-unencodable and --encode-unencodable "
                                         "exclude each other"));
    ItemImportOptions options;
    if (parser.isSet(separatorOption)) {
        // Lower-casing lets "Comma" or "TAB" pass as well, and the character itself is taken too:
        // "Semicolon" and ";" both give u';'. When the option is absent, options.separator keeps
        // its default.
        const QString separator = parser.value(separatorOption).toLower();
        if (separator == QLatin1String("comma") || separator == QLatin1String(","))
            options.separator = u',';
        else if (separator == QLatin1String("semicolon") || separator == QLatin1String(";"))
            options.separator = u';';
        else if (separator == QLatin1String("tab") || separator == QLatin1String("\t"))
            options.separator = u'\t';
        else
            return usageError(QStringLiteral("--separator must be comma, semicolon or tab"));
    }
    options.firstRowIsData = parser.isSet(dataOption);

    const QString file = parser.positionalArguments().at(0);
    const QString csvPath = parser.positionalArguments().at(1);
    const QString output = parser.isSet(outputOption) ? parser.value(outputOption) : file;
    // Catches an empty name from either source, such as --output "$OUT" with the variable unset,
    // before a guard is made for it.
    if (output.isEmpty())
        return usageError(QStringLiteral("--output needs a file name"));

    QTextStream err(stderr);
    QString message;
    // Held from before the read to after the write, so that no other writer comes in between.
    CompilationWriteGuard guard(output);
    if (!guard.begin(&message)) {
        err << message << "\n";
        return ExitFileError;
    }
    StructureTable table;
    KeychainSecretStore secrets;
    // Filled by the load and handed to WriteCompilationOutput together with the store, so it has
    // to stay paired with this table.
    QSet<qint32> passwordsInFile;
    if (!LoadCompilation(table, file, format, &secrets, &message, &passwordsInFile)) {
        err << message << "\n";
        return ExitFileError;
    }
    // The page is resolved before the type because its Id narrows the search for the type. If two
    // pages each have a type "News", the name alone is ambiguous, but within one page it finds a
    // single record. A type Id that belongs to another page is refused as well.
    const RecordArgument page =
        ResolveRecordArgument(table, StructKind::Page, parser.value(pageOption));
    // An id of 0 means that nothing was resolved, and error then holds the text to show. This
    // counts as a usage error although the file has been read, because the argument is what has to
    // change.
    if (page.id == 0)
        return usageError(FormatText(QStringLiteral("--page: %%"), {page.error}));
    const RecordArgument type =
        ResolveRecordArgument(table, StructKind::ItemType, parser.value(typeOption), page.id);
    if (type.id == 0)
        return usageError(FormatText(QStringLiteral("--type: %%"), {type.error}));
    const qint32 pageId = page.id;
    const qint32 typeId = type.id;

    QByteArray bytes;
    if (!ReadImportFile(csvPath, bytes, &message)) {
        err << Program << ": " << message << "\n";
        return ExitFileError;
    }
    // The result of find() is used without a null check: typeId was resolved in this same table a
    // few steps above.
    if (options.firstRowIsData) {
        // Without names, the columns go to the type's attributes in order.
        options.columnAttributeIds = table.find(typeId)->AttributeIds;
    }
    // Planning comes apart from applying, so that errors in the rows and unencodable values are
    // known before ApplyItemImport runs.
    const ItemImportPlan plan = PlanItemImport(table, pageId, typeId, bytes, options);
    if (!plan.ok()) {
        err << Program << ": " << csvPath << ": " << plan.error << " Nothing was imported.\n";
        return ExitFileError;
    }
    // Unknown columns are a warning and not a refusal. With a header "Title,Colour" and no
    // attribute for "Colour", one line is printed for that column and the import goes on with the
    // other.
    for (const QString& column : plan.unknownColumns)
        err << Program << ": " << csvPath << ": the column \"" << column
            << "\" names no attribute of the item type and is not imported.\n";
    // Keep stands for "no option given". It lets the import continue when the plan lists no
    // unencodable cell; otherwise the test below stops the command and names both options.
    UnencodableChoice choice = UnencodableChoice::Keep;
    if (parser.isSet(replaceOption))
        choice = UnencodableChoice::Replace;
    else if (parser.isSet(encodeOption))
        choice = UnencodableChoice::References;
    if (!plan.unencodableCells.isEmpty() && choice == UnencodableChoice::Keep) {
        err << Program << ": " << csvPath
            << ": these values hold characters that a compilation file cannot hold "
               "(Windows-1252): "
            << plan.describeUnencodableCells()
            << ". Nothing was imported; --encode-unencodable stores them as HTML character "
               "references, --replace-unencodable as \"?\".\n";
        return ExitFileError;
    }
    // The plan holds the rows; the file's bytes are not needed any more.
    bytes = QByteArray();
    const QList<qint32> added = ApplyItemImport(table, plan, choice);
    if (const int status = WriteCompilationOutput(guard, table, output, secrets, passwordsInFile);
        status != ExitOk)
        return status;
    // Printed after the write has succeeded, so a reported count means that the items are in the
    // output file. The singular is used for exactly one item; an import of none prints "0 items".
    QTextStream(stdout) << added.size() << (added.size() == 1 ? " item" : " items")
                        << " imported.\n";
    return ExitOk;
}

} // namespace vellaro::cli
