#include "value_replace.h"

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

// Calls visit(location, value, valueIndex, itemPosition) for every value in the scope, in order.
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
        const QList<qint32> types = table.ListChildren(StructKind::ItemType, page).ids;
        const QList<qint32> items = table.ListChildren(StructKind::Item, page).ids;
        for (const qint32 typeId : types) {
            const QList<qint32>& attributes = table.find(typeId)->AttributeIds;
            for (const qint32 itemId : items) {
                const int position = table.FindRecord(itemId);
                const StructRecord& item = table.record(position);
                if (item.TypeId != typeId)
                    continue;
                for (int k = 0; k < attributes.size(); ++k) {
                    // Values a short list lacks are empty, as GetItemValue would make them.
                    const QString value = k < item.Values.size() ? item.Values.at(k) : QString();
                    visit(ValueLocation{site, page, itemId, attributes.at(k)}, value);
                }
            }
        }
    }
    return true;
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
    });
    return result;
}

ValueReplaceOutcome ReplaceAllValues(StructureTable& table, const ValueScope& scope,
                                     const ValueSearch& search, const QString& replacement) {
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
    const bool literal = search.mode != MatchMode::RegularExpression;
    const bool found = visitValues(
        table, scope, &outcome.error, [&](const ValueLocation& where, const QString& value) {
            int count = 0;
            QString text;
            qsizetype done = 0;
            auto it = re.globalMatch(value);
            while (it.hasNext()) {
                const QRegularExpressionMatch m = it.next();
                ++count;
                text += QStringView(value).mid(done, m.capturedStart() - done);
                text += replacement;
                done = m.capturedEnd();
            }
            if (count == 0)
                return;
            if (literal) {
                text += QStringView(value).mid(done);
            } else {
                text = value;
                text.replace(re, replacement);
            }
            if (text != value)
                newValues.append({where, text, count});
        });
    if (!found || newValues.isEmpty())
        return outcome;

    // The values are written only after the whole scope was read, so a replacement never sees
    // text that an earlier one wrote.
    TableRecording recording(table);
    for (const NewValue& v : newValues) {
        table.SetItemValue(v.where.itemId, v.where.attributeId, v.text);
        outcome.changedValues.append({v.where, v.count});
        outcome.replacements += v.count;
    }
    outcome.change = recording.finish();
    return outcome;
}

} // namespace vellaro
