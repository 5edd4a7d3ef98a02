#include "value_replace.h"

#include "compilation_reader.h"
#include "compilation_writer.h"
#include "file_record.h"
#include "text_helpers.h"

#include <QHash>
#include <QRegularExpression>

namespace vellaro {

namespace {

// How much of the value a match's context shows on either side.
constexpr int ContextChars = 30;

QRegularExpression patternOf(const ValueSearch& search, QString* error) {
    QString pattern;
    switch (search.mode) {
    case MatchMode::PlainText:
        pattern = QRegularExpression::escape(search.find);
        break;
    case MatchMode::WholeWords:
        // Lookarounds rather than \b, so that a text that starts or ends with a sign ("+49")
        // is still a whole word when blanks surround it.
        pattern = QStringLiteral("(?<!\\w)") + QRegularExpression::escape(search.find) +
                  QStringLiteral("(?!\\w)");
        break;
    case MatchMode::RegularExpression:
        pattern = search.find;
        break;
    }
    QRegularExpression::PatternOptions options = QRegularExpression::UseUnicodePropertiesOption;
    if (!search.caseSensitive)
        options |= QRegularExpression::CaseInsensitiveOption;
    QRegularExpression re(pattern, options);
    if (search.find.isEmpty())
        *error = QStringLiteral("There is nothing to find.");
    else if (!re.isValid())
        *error = QStringLiteral("The regular expression is not valid: %1 (at character %2).")
                     .arg(re.errorString())
                     .arg(re.patternErrorOffset() + 1);
    return re;
}

QString oneLine(QString text) {
    for (QChar& c : text)
        if (c == u'\r' || c == u'\n' || c == u'\t')
            c = u' ';
    return text;
}

ValueMatch matchAt(const ValueLocation& where, const QString& value, qsizetype start,
                   qsizetype length) {
    ValueMatch m;
    m.where = where;
    m.start = static_cast<int>(start);
    m.length = static_cast<int>(length);
    const qsizetype from = std::max<qsizetype>(0, start - ContextChars);
    const qsizetype to = std::min<qsizetype>(value.size(), start + length + ContextChars);
    QString context;
    if (from > 0)
        context = QStringLiteral("...");
    m.contextStart = static_cast<int>(context.size() + (start - from));
    context += oneLine(value.mid(from, to - from));
    if (to < value.size())
        context += QStringLiteral("...");
    m.context = context;
    return m;
}

// Calls visit(location, value) for every value in the scope, in order. A page's items are those
// the page builder fills, whichever page their type belongs to: the page's own types come first,
// then the others as their first item stands. An item's values are visited by position, as
// many as its type lists attributes; values past that count are neither visited nor touched.
template <typename Visit>
bool visitValues(const StructureTable& table, const ValueScope& scope, QString* error,
                 Visit visit) {
    QList<qint32> sites;
    QList<qint32> pages;
    const StructRecord* scoped =
        scope.kind == ValueScope::Compilation ? nullptr : table.find(scope.id);
    switch (scope.kind) {
    case ValueScope::Page:
        if (!scoped || scoped->Kind != StructKind::Page) {
            *error = QStringLiteral("No page has the Id %1.").arg(scope.id);
            return false;
        }
        pages.append(scope.id);
        break;
    case ValueScope::Site:
        if (!scoped || scoped->Kind != StructKind::Site) {
            *error = QStringLiteral("No site has the Id %1.").arg(scope.id);
            return false;
        }
        sites.append(scope.id);
        break;
    case ValueScope::Compilation: {
        const int root = table.FindRoot();
        if (root != 0)
            sites = table.ListChildren(StructKind::Site, table.record(root).Id).ids;
        break;
    }
    }
    for (const qint32 site : sites)
        pages += table.ListChildren(StructKind::Page, site).ids;

    for (const qint32 page : pages) {
        const qint32 site = table.find(page)->ParentId;
        QList<qint32> types = table.ListChildren(StructKind::ItemType, page).ids;
        QHash<qint32, QList<int>> itemsOfType;
        for (const qint32 itemId : table.ListChildren(StructKind::Item, page).ids) {
            const int position = table.FindRecord(itemId);
            const qint32 typeId = table.record(position).TypeId;
            QList<int>& items = itemsOfType[typeId];
            if (items.isEmpty() && !types.contains(typeId))
                types.append(typeId);
            items.append(position);
        }
        for (const qint32 typeId : types) {
            const StructRecord* type = table.find(typeId);
            const auto items = itemsOfType.constFind(typeId);
            if (!type || items == itemsOfType.cend())
                continue;
            const QList<qint32>& attributes = type->AttributeIds;
            for (const int position : *items) {
                const StructRecord& item = table.record(position);
                for (int k = 0; k < attributes.size(); ++k) {
                    // Values a short list lacks are empty, as GetItemValue would make them.
                    const QString value = k < item.Values.size() ? item.Values.at(k) : QString();
                    if (!visit(ValueLocation{site, page, item.Id, attributes.at(k), k}, value))
                        return false;
                }
            }
        }
    }
    return true;
}

// Why the expression engine gave up on a value (a match needing more steps than it allows).
QString engineGaveUp(const StructureTable& table, const ValueLocation& where) {
    const StructRecord* item = table.find(where.itemId);
    const StructRecord* attribute = table.find(where.attributeId);
    return FormatText(QStringLiteral("The regular expression needs too many steps on the value of "
                                     "item \"%%\" (%%), attribute \"%%\" (%%); the expression "
                                     "engine gave up."),
                      {item ? item->Name : QString(), where.itemId,
                       attribute ? attribute->Name : QString(), where.attributeId});
}

// Where \1 to \99 stand in a replacement, read as QString::replace reads them: a second
// digit belongs to the number only while the expression has that many groups.
struct BackReference {
    qsizetype at = 0;
    qsizetype length = 0;
    int group = 0;
};

QList<BackReference> backReferencesIn(const QString& replacement, int groups) {
    QList<BackReference> found;
    for (qsizetype i = 0; i + 1 < replacement.size(); ++i) {
        if (replacement.at(i) != u'\\')
            continue;
        int group = replacement.at(i + 1).digitValue();
        if (group <= 0 || group > groups)
            continue;
        qsizetype length = 2;
        if (i + 2 < replacement.size()) {
            const int second = replacement.at(i + 2).digitValue();
            if (second >= 0 && group * 10 + second <= groups) {
                group = group * 10 + second;
                ++length;
            }
        }
        found.append({i, length, group});
    }
    return found;
}

void appendReplacement(QString& text, const QString& replacement,
                       const QList<BackReference>& references,
                       const QRegularExpressionMatch& match) {
    qsizetype done = 0;
    for (const BackReference& r : references) {
        text += QStringView(replacement).mid(done, r.at - done);
        text += match.capturedView(r.group);
        done = r.at + r.length;
    }
    text += QStringView(replacement).mid(done);
}

QString valueTooLong(const StructureTable& table, const ValueLocation& where, qsizetype limit) {
    const StructRecord* item = table.find(where.itemId);
    return FormatText(QStringLiteral("The value of item \"%%\" (%%) would grow past %% "
                                     "characters, more than any value may hold. Nothing was "
                                     "replaced."),
                      {item ? item->Name : QString(), where.itemId, QString::number(limit)});
}

} // namespace

ValueMatches FindValueMatches(const StructureTable& table, const ValueScope& scope,
                              const ValueSearch& search) {
    ValueMatches result;
    const QRegularExpression re = patternOf(search, &result.error);
    if (!result.ok())
        return result;
    visitValues(table, scope, &result.error, [&](const ValueLocation& where, const QString& value) {
        auto it = re.globalMatch(value);
        while (it.hasNext()) {
            const QRegularExpressionMatch m = it.next();
            result.matches.append(matchAt(where, value, m.capturedStart(), m.capturedLength()));
        }
        if (!it.isValid()) {
            result.error = engineGaveUp(table, where);
            return false;
        }
        return true;
    });
    if (!result.ok())
        result.matches.clear();
    return result;
}

ValueReplaceOutcome ReplaceAllValues(StructureTable& table, const ValueScope& scope,
                                     const ValueSearch& search, const QString& replacement,
                                     const ValueReplaceLimits& limits) {
    ValueReplaceOutcome outcome;
    const QRegularExpression re = patternOf(search, &outcome.error);
    if (!outcome.ok())
        return outcome;

    struct NewValue {
        ValueLocation where;
        QString text;
        int count = 0;
    };
    QList<NewValue> newValues;
    const QList<BackReference> references = search.mode == MatchMode::RegularExpression
                                                ? backReferencesIn(replacement, re.captureCount())
                                                : QList<BackReference>();
    // The file grows by whole records of text; it must stay one the readers take.
    qint64 fileBytes = CompilationFileBytes(table);
    const auto stop = [&](const QString& error) {
        outcome.error = error;
        outcome.stoppedAtValue = true;
        return false;
    };
    const bool found = visitValues(
        table, scope, &outcome.error, [&](const ValueLocation& where, const QString& value) {
            int count = 0;
            QString text;
            qsizetype done = 0;
            // A value the file already holds longer may still shrink.
            const qsizetype most = std::max(limits.valueCharacters, value.size());
            auto it = re.globalMatch(value);
            while (it.hasNext()) {
                const QRegularExpressionMatch m = it.next();
                ++count;
                text += QStringView(value).mid(done, m.capturedStart() - done);
                appendReplacement(text, replacement, references, m);
                done = m.capturedEnd();
                if (text.size() > most)
                    return stop(valueTooLong(table, where, most));
            }
            if (!it.isValid())
                return stop(engineGaveUp(table, where) + QStringLiteral(" Nothing was replaced."));
            if (count == 0)
                return true;
            text += QStringView(value).mid(done);
            if (text.size() > most)
                return stop(valueTooLong(table, where, most));
            if (text == value)
                return true;
            fileBytes +=
                (ValueFileRecords(text.size()) - ValueFileRecords(value.size())) * FileRecordSize;
            if (fileBytes > limits.fileBytes)
                return stop(FormatText(QStringLiteral("The replacement would make the compilation "
                                                      "larger than %%, more than any compilation "
                                                      "is. Nothing was replaced."),
                                       {LimitBytesText(limits.fileBytes)}));
            newValues.append({where, text, count});
            return true;
        });
    if (!found || newValues.isEmpty())
        return outcome;

    // The values are written only after the whole scope was read, so a replacement never sees
    // text that an earlier one wrote. Each goes to its own position, so a type that lists an
    // attribute twice gets both values, and values past the type's count stay.
    TableRecording recording(table);
    for (const NewValue& v : newValues) {
        StructRecord& item = table.edit(table.FindRecord(v.where.itemId));
        while (item.Values.size() <= v.where.valueIndex)
            item.Values.append(QString());
        item.Values[v.where.valueIndex] = v.text;
        outcome.changedValues.append({v.where, v.count});
        outcome.replacements += v.count;
    }
    outcome.change = recording.finish();
    return outcome;
}

} // namespace vellaro
