// A hidden command for the shell completion: it prints, one a line, the words that may follow a
// command or an option naming a record, so that the completion needs no reader of its own.
#include "cli_commands.h"
#include "compilation_file.h"
#include "record_argument.h"

#include <QHash>
#include <QSet>
#include <QTextStream>

namespace vellaro::cli {

namespace {

// Whether a line of the output could be mistaken for several words or lines.
bool fitsOnOneLine(const QString& text) {
    for (const QChar c : text)
        if (c == u'\n' || c == u'\r' || c == u'\0')
            return false;
    return true;
}

} // namespace

QStringList RecordArgumentWords(const StructureTable& table, qint32 kind, qint32 parentId) {
    QList<const StructRecord*> records;
    QHash<QString, int> nameCount;
    QSet<qint32> ids;
    for (int p = 1; p <= table.StructureCount(); ++p) {
        const StructRecord& record = table.record(p);
        if (record.Kind != kind || (parentId != 0 && record.ParentId != parentId))
            continue;
        records << &record;
        ++nameCount[record.Name];
        ids.insert(record.Id);
    }
    // The words ResolveRecordArgument takes: a name that one record alone has and that is not
    // read as another record's Id, else the Id.
    QStringList words;
    for (const StructRecord* record : records) {
        bool isNumber = false;
        const qint32 asId = record->Name.toInt(&isNumber);
        const bool nameResolves = !record->Name.isEmpty() && nameCount.value(record->Name) == 1 &&
                                  !(isNumber && ids.contains(asId) && asId != record->Id) &&
                                  fitsOnOneLine(record->Name);
        words << (nameResolves ? record->Name : QString::number(record->Id));
    }
    return words;
}

int runNames(const QStringList& arguments, const QStringList& commands) {
    QTextStream out(stdout);
    out.setEncoding(QStringConverter::Utf8);
    QTextStream err(stderr);
    const QString what = arguments.value(0);
    if (what == QLatin1String("commands") && arguments.size() == 1) {
        for (const QString& command : commands)
            out << command << "\n";
        return ExitOk;
    }
    const QHash<QString, qint32> kinds{{QStringLiteral("sites"), StructKind::Site},
                                       {QStringLiteral("pages"), StructKind::Page},
                                       {QStringLiteral("types"), StructKind::ItemType}};
    // Item types are named within their page, so they are listed for one page only.
    const bool types = what == QLatin1String("types");
    const bool typesOfAPage =
        types && arguments.size() == 4 && arguments.at(2) == QLatin1String("--page");
    if (!kinds.contains(what) || (types ? !typesOfAPage : arguments.size() != 2)) {
        err << "vellaro-cli names: expected 'commands', 'sites FILE', 'pages FILE' or "
               "'types FILE --page NAME|ID'\n";
        return ExitUsage;
    }
    StructureTable table;
    QString message;
    if (!LoadCompilation(table, arguments.at(1), FormatV12, nullptr, &message)) {
        err << message << "\n";
        return ExitFileError;
    }
    qint32 parentId = 0;
    if (typesOfAPage) {
        const RecordArgument page = ResolveRecordArgument(table, StructKind::Page, arguments.at(3));
        if (page.id == 0) {
            err << "vellaro-cli names: --page: " << page.error << "\n";
            return ExitUsage;
        }
        parentId = page.id;
    }
    for (const QString& word : RecordArgumentWords(table, kinds.value(what), parentId))
        out << word << "\n";
    return ExitOk;
}

} // namespace vellaro::cli
