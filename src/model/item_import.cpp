/*
 * Turns delimited text into new items of one type on one page, in two stages. ReadImportFile
 * fetches the bytes under a size cap, and PlanItemImport decodes, parses and checks them without
 * changing the table. ApplyItemImport then appends one item per planned row, and nothing when the
 * plan is not ok. The plan holds ids, limits and counter room as checked against the table at
 * planning time, so it should be applied before the table changes.
 */
#include "item_import.h"

#include "code_page.h"
#include "compilation_writer.h"
#include "file_record.h"
#include "item_creation.h"
#include "text_helpers.h"
#include "value_line_breaks.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>

namespace vellaro {

namespace {

// The attribute of the type a header field names: by name first, then by tag.
qint32 matchAttribute(const StructureTable& table, const StructRecord& type,
                      const QString& header) {
    const QString wanted = header.trimmed();
    if (wanted.isEmpty())
        return 0;
    // Two full passes, so a name match on a later attribute beats a tag match on an earlier one:
    // if the first attribute has the tag "Price" and the second the name "Price", the header
    // "price" picks the second.
    for (const bool byTag : {false, true}) {
        for (const qint32 id : type.AttributeIds) {
            const StructRecord* attribute = table.find(id);
            if (!attribute || attribute->Kind != StructKind::Attribute)
                continue;
            const QString& candidate = byTag ? attribute->Tag : attribute->Name;
            if (candidate.trimmed().compare(wanted, Qt::CaseInsensitive) == 0)
                return id;
        }
    }
    return 0;
}

// How many times separator occurs outside quotes in each of the first lines.
QList<int> separatorCounts(const QString& text, QChar separator, int lines) {
    QList<int> counts;
    int count = 0;
    bool quoted = false;
    bool any = false;
    for (qsizetype i = 0; i < text.size() && counts.size() < lines; ++i) {
        const QChar c = text.at(i);
        // A doubled quote inside a quoted field flips the state twice and so leaves it unchanged.
        // Separators and line ends between quotes are not counted.
        if (c == u'"') {
            quoted = !quoted;
        } else if (!quoted && (c == u'\r' || c == u'\n')) {
            // Blank lines add no count, and neither does the empty stretch between the two
            // characters of a CR LF pair.
            if (any)
                counts.append(count);
            count = 0;
            any = false;
            continue;
        } else if (!quoted && c == separator) {
            ++count;
        }
        any = true;
    }
    // The last line may lack a line end, so its count is added here.
    if (any && counts.size() < lines)
        counts.append(count);
    return counts;
}

QString plural(qsizetype count, const char* one, const char* many) {
    return QString::number(count) + u' ' + QString::fromLatin1(count == 1 ? one : many);
}

} // namespace

bool ReadImportFile(const QString& path, QByteArray& bytes, QString* error) {
    const auto failed = [&](const QString& reason) {
        if (error)
            *error = FormatText(QStringLiteral("Cannot read %%: %%"), {path, reason});
        return false;
    };
    const QFileInfo info(path);
    // Only an existing path that is no regular file is refused here; a missing one goes on to
    // open(), whose error text then explains it.
    if (info.exists() && !info.isFile())
        return failed(QStringLiteral("Not a regular file"));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return failed(file.errorString());
    if (file.size() > MaxImportBytes)
        return failed(FormatText(QStringLiteral("The file is larger than %% MiB, more than any "
                                                "list of items is."),
                                 {int(MaxImportBytes >> 20)}));
    // Read up to one byte past the limit, in case the file grows while it is read.
    bytes = file.read(MaxImportBytes + 1);
    if (file.error() != QFileDevice::NoError)
        return failed(file.errorString());
    if (bytes.size() > MaxImportBytes)
        return failed(FormatText(QStringLiteral("The file is larger than %% MiB, more than any "
                                                "list of items is."),
                                 {int(MaxImportBytes >> 20)}));
    return true;
}

QChar DetectSeparator(const QString& text) {
    constexpr int SampleLines = 10;
    QChar best = u',';
    int bestScore = 0;
    for (const QChar candidate : {QChar(u','), QChar(u';'), QChar(u'\t')}) {
        const QList<int> counts = separatorCounts(text, candidate, SampleLines);
        // A candidate missing from the first line cannot win. When that holds for all three, the
        // comma set above remains.
        if (counts.isEmpty() || counts.first() == 0)
            continue;
        // Every line with the same number of fields weighs most; then the number of fields.
        const bool consistent =
            std::all_of(counts.cbegin(), counts.cend(), [&](int n) { return n == counts.first(); });
        // The bonus of 1048576 lets a consistent candidate beat one that is merely more frequent.
        // With the lines "a,b,c;d" and "1;2", the comma counts 2 and 0 and scores 2, while the
        // semicolon counts 1 and 1 and scores 1048577.
        const int score = (consistent ? 1 << 20 : 0) + counts.first();
        // On equal scores the earlier candidate stays: comma, then semicolon, then tab.
        if (score > bestScore) {
            bestScore = score;
            best = candidate;
        }
    }
    return best;
}

QString SeparatorName(QChar separator) {
    if (separator == u',')
        return QStringLiteral("a comma");
    if (separator == u';')
        return QStringLiteral("a semicolon");
    if (separator == u'\t')
        return QStringLiteral("a tab");
    return u'"' + QString(separator) + u'"';
}

QString ItemImportPlan::attributeNameOf(const StructureTable& table, int column) const {
    // A column outside the list yields 0, the same as a column that is not imported, and so an
    // empty name.
    const qint32 id = columnAttributeIds.value(column);
    const StructRecord* attribute = id > 0 ? table.find(id) : nullptr;
    return attribute ? attribute->Name : QString();
}

QString ItemImportPlan::describeUnencodableCells(int most) const {
    QStringList places;
    for (const UnencodableCell& cell : unencodableCells) {
        // Five cells with a most of 3 give three places and "and 2 more"; exactly three cells end
        // the loop before this test can add a tail.
        if (places.size() == most) {
            places.append(
                FormatText(QStringLiteral("and %% more"), {int(unencodableCells.size() - most)}));
            break;
        }
        // Cell columns count from 1, the headers list from 0.
        places.append(FormatText(QStringLiteral("line %%, column %% (%%)"),
                                 {cell.line, cell.column, headers.value(cell.column - 1)}));
    }
    return places.join(QStringLiteral("; "));
}

ItemImportPlan PlanItemImport(const StructureTable& table, qint32 pageId, qint32 typeId,
                              const QByteArray& csv, const ItemImportOptions& options) {
    // The first problem met ends the planning with its text in error. Cells that do not fit
    // Windows-1252 are only collected, because ApplyItemImport takes a choice on how to handle
    // them.
    ItemImportPlan plan;
    plan.pageId = pageId;
    plan.typeId = typeId;
    plan.firstRowIsData = options.firstRowIsData;
    const StructRecord* page = table.find(pageId);
    if (!page || page->Kind != StructKind::Page) {
        plan.error = FormatText(QStringLiteral("There is no page with the Id %%."), {pageId});
        return plan;
    }
    const StructRecord* type = table.find(typeId);
    // The type must belong to this very page; an item type of another page is refused even though
    // its id exists.
    if (!type || type->Kind != StructKind::ItemType || type->ParentId != pageId) {
        plan.error = FormatText(QStringLiteral("The page %% has no item type with the Id %%."),
                                {page->Name, typeId});
        return plan;
    }

    QString encoding;
    const QString text = DecodeDelimitedBytes(csv, &encoding);
    plan.encoding = encoding;
    plan.separator = options.separator.isNull() ? DetectSeparator(text) : options.separator;
    const QString separatorWords =
        FormatText(QStringLiteral(" The file was read with %% as the separator."),
                   {SeparatorName(plan.separator)});
    // Each row becomes one record; rows past the room left are never held.
    const qsizetype recordsLeft =
        std::max<qsizetype>(0, qsizetype(options.limits.records) - table.StructureCount());
    // A header row creates no record, so it gets one extra row: with room for 5 records, up to 6
    // rows are read when there is a header and 5 when there is none.
    const DelimitedRows parsed =
        ParseDelimitedText(text, plan.separator, recordsLeft + (options.firstRowIsData ? 0 : 1));
    if (!parsed.ok()) {
        plan.error = parsed.error;
        return plan;
    }
    // Gives up on the plan and drops the rows gathered so far, so that a plan refused for its size
    // does not carry part of the file.
    const auto tooLarge = [&](qint64 bytes, qint64 records, int line) {
        plan.error = FormatText(QStringLiteral("Line %%: %%"),
                                {line, CompilationLimitProblem(bytes, records, options.limits)});
        plan.rows.clear();
        plan.rowLines.clear();
        plan.unencodableCells.clear();
        return plan;
    };
    // More rows exist than records are left, so the record count alone breaks the limit; the byte
    // size has not been worked out yet and goes in as 0.
    if (parsed.cutShort)
        return tooLarge(0, qint64(options.limits.records) + 1, parsed.lines.last());
    if (parsed.rows.isEmpty()) {
        plan.error = options.firstRowIsData ? QStringLiteral("The file holds no rows.")
                                            : QStringLiteral("The file holds no header row.");
        return plan;
    }
    // The first row sets the width that every later row must match.
    const qsizetype width = parsed.rows.first().size();
    if (options.firstRowIsData) {
        for (qsizetype j = 0; j < width; ++j)
            plan.headers.append(FormatText(QStringLiteral("Column %%"), {int(j + 1)}));
    } else {
        plan.headers = parsed.rows.first();
    }
    // Columns chosen by the caller replace header matching altogether, even when the file has a
    // header row.
    const bool chosen = !options.columnAttributeIds.isEmpty();
    bool anyMatched = false;
    for (qsizetype j = 0; j < width; ++j) {
        qint32 id = 0;
        if (chosen) {
            // A list of choices shorter than the row gives 0 for the remaining columns, which are
            // then not imported.
            id = options.columnAttributeIds.value(j);
            // Only the type's own attributes take values.
            if (!type->AttributeIds.contains(id))
                id = 0;
        } else if (!options.firstRowIsData) {
            id = matchAttribute(table, *type, plan.headers.at(j));
            if (id == 0 && !plan.headers.at(j).trimmed().isEmpty())
                plan.unknownColumns.append(plan.headers.at(j));
        }
        // An attribute can take its value from one column only. The test for id > 0 matters
        // because several columns may be skipped, and they all share the 0.
        const qsizetype earlier = plan.columnAttributeIds.indexOf(id);
        if (id > 0 && earlier >= 0) {
            plan.error = FormatText(QStringLiteral("Columns %% and %% both name the attribute "
                                                   "%%."),
                                    {int(earlier + 1), int(j + 1), table.find(id)->Name});
            return plan;
        }
        plan.columnAttributeIds.append(id);
        anyMatched = anyMatched || id > 0;
    }
    if (!anyMatched) {
        QStringList names;
        for (const qint32 id : type->AttributeIds)
            if (const StructRecord* attribute = table.find(id))
                names.append(attribute->Name);
        plan.error =
            chosen || options.firstRowIsData
                ? QStringLiteral("No column is chosen for an attribute.")
                : FormatText(QStringLiteral("No column of the header row names an attribute of "
                                            "the item type %% (%%).%%"),
                             {type->Name, names.join(QStringLiteral(", ")), separatorWords});
        return plan;
    }
    // What the file will grow by: the item's own record and one value per attribute of its type,
    // the values of columns not imported empty.
    qint64 bytes = CompilationFileBytes(table);
    const qint64 recordsBefore = table.StructureCount();
    const qint64 emptyValues = type->AttributeIds.size();
    // With a header, data starts at row 1; row 0 has already become the headers.
    for (qsizetype r = options.firstRowIsData ? 0 : 1; r < parsed.rows.size(); ++r) {
        const QStringList& row = parsed.rows.at(r);
        if (row.size() != width) {
            plan.error = FormatText(QStringLiteral("Line %%: the row has %%, the first row %%.%%"),
                                    {parsed.lines.at(r), plural(row.size(), "field", "fields"),
                                     int(width), separatorWords});
            plan.rows.clear();
            plan.rowLines.clear();
            plan.unencodableCells.clear();
            return plan;
        }
        // Columns that are not imported are passed over, since their text never reaches the table.
        for (qsizetype j = 0; j < width; ++j)
            if (plan.columnAttributeIds.at(j) > 0 && !FitsWindows1252(row.at(j)))
                plan.unencodableCells.append({parsed.lines.at(r), int(j + 1)});
        // Starts with every value empty at one file record each; an imported value then adds what
        // it needs beyond that one. With 4 attributes the start is 5, and a value that takes 3
        // file records makes it 7.
        qint64 itemRecords = 1 + emptyValues;
        for (qsizetype j = 0; j < width; ++j)
            if (plan.columnAttributeIds.at(j) > 0)
                itemRecords += ValueFileRecords(StoredValueSize(row.at(j))) - 1;
        bytes += itemRecords * FileRecordSize;
        // The current row is not in plan.rows yet, hence the + 1: with 100 records before and 4
        // rows accepted, the fifth is reported as record 105.
        if (bytes > options.limits.bytes)
            return tooLarge(bytes, recordsBefore + plan.rows.size() + 1, parsed.lines.at(r));
        plan.rows.append(row);
        plan.rowLines.append(parsed.lines.at(r));
    }
    // Checked for the whole import at once, so that ApplyItemImport does not run out of numbers
    // halfway through the rows.
    if (ItemsLeftToNumber(table) < plan.rows.size()) {
        plan.error = ItemCounterExhaustedMessage();
        plan.rows.clear();
        plan.rowLines.clear();
    }
    return plan;
}

QString ApplyUnencodableChoice(const QString& text, UnencodableChoice choice) {
    switch (choice) {
    case UnencodableChoice::Keep:
    case UnencodableChoice::References:
        break;
    case UnencodableChoice::Replace:
        // Encoding and decoding again puts the encoder's substitutes into the text itself, so the
        // table holds what Windows-1252 can express. Text that already fits skips the round trip,
        // and the other choices return it unchanged.
        if (!FitsWindows1252(text))
            return DecodeWindows1252(EncodeWindows1252(text));
        break;
    }
    return text;
}

QList<qint32> ApplyItemImport(StructureTable& table, const ItemImportPlan& plan,
                              UnencodableChoice unencodable) {
    QList<qint32> added;
    if (!plan.ok())
        return added;
    for (const QStringList& row : plan.rows) {
        const qint32 id = AppendNewItem(table, plan.pageId, plan.typeId);
        // Items added before the counter ran out stay in the table, and their ids are still
        // returned.
        if (id == 0)
            break;
        added.append(id);
        // Planning gave every row as many fields as there are column ids, so at(j) stays in range.
        // A skipped column writes nothing, and attributes without a column keep the empty value
        // from AppendNewItem.
        for (qsizetype j = 0; j < row.size(); ++j)
            if (const qint32 attribute = plan.columnAttributeIds.at(j); attribute > 0)
                table.SetItemValue(id, attribute,
                                   ValueWithCrLf(ApplyUnencodableChoice(row.at(j), unencodable)));
    }
    return added;
}

} // namespace vellaro
