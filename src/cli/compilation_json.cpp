/*
 * Renders a structure table as JSON by joining strings, so keys come out in the order they are
 * written here. The counters are followed by one line for each record, whose object is put
 * together from numbers, quoted texts and arrays. Nothing checks the finished text, so any free
 * text added to it must go through quoted() first, or a quotation mark in a name would break the
 * output.
 */
#include "compilation_json.h"

#include "item_page_settings.h"

namespace vellaro::cli {

namespace {
// Returns text as a JSON string, quotation marks included: a"b becomes "a\"b". Characters outside
// ASCII pass through unchanged, and both halves of a surrogate pair are copied in turn, so the
// pair stays whole.
QString quoted(const QString& text) {
    QString out;
    out.reserve(text.size() + 2);
    out += QLatin1Char('"');
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '"':
            out += QLatin1String("\\\"");
            break;
        case '\\':
            out += QLatin1String("\\\\");
            break;
        case '\n':
            out += QLatin1String("\\n");
            break;
        case '\r':
            out += QLatin1String("\\r");
            break;
        case '\t':
            out += QLatin1String("\\t");
            break;
        default:
            if (c.unicode() < 0x20)
                out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
            else
                out += c;
        }
    }
    out += QLatin1Char('"');
    return out;
}

// format must return finished JSON for one entry, as its result is joined unchanged. The numbers 3
// and 7 give [3, 7], and an empty list gives [].
template <typename List, typename Format> QString array(const List& list, Format format) {
    QStringList parts;
    for (const auto& entry : list)
        parts.append(format(entry));
    return QLatin1Char('[') + parts.join(QLatin1String(", ")) + QLatin1Char(']');
}

// The fields are held in a list of pairs, not a map, because a map would sort the keys. The
// password is only tested for being empty; its text never enters the output.
QString recordJson(const StructRecord& r) {
    const auto number = [](qint32 n) { return QString::number(n); };
    const QList<std::pair<const char*, QString>> fields = {
        {"id", number(r.Id)},
        {"parentId", number(r.ParentId)},
        {"typeId", number(r.TypeId)},
        {"kind", number(r.Kind)},
        {"name", quoted(r.Name)},
        {"template", quoted(r.Template)},
        {"ftpTarget", quoted(r.FtpTarget)},
        {"ftpUser", quoted(r.FtpUser)},
        {"ftpPort", number(r.FtpPort)},
        {"attributeIds", array(r.AttributeIds, number)},
        {"values", array(r.Values, quoted)},
        {"tag", quoted(r.Tag)},
        {"order", number(r.Order)},
        {"hasPassword", r.FtpPassword.isEmpty() ? QStringLiteral("false") : QStringLiteral("true")},
    };
    QStringList parts;
    for (const auto& [key, value] : fields)
        parts.append(QLatin1Char('"') + QLatin1String(key) + QLatin1String("\": ") + value);
    // Only records that have settings show them, so other dumps keep their form.
    if (!r.Settings.isEmpty()) {
        // Keys of a JSON object must be strings, so the numeric setting keys are quoted: key 5
        // appears as "5".
        QStringList settings;
        for (auto it = r.Settings.cbegin(); it != r.Settings.cend(); ++it)
            settings.append(quoted(QString::number(it.key())) + QLatin1String(": ") +
                            quoted(it.value()));
        parts.append(QLatin1String("\"settings\": {") + settings.join(QLatin1String(", ")) +
                     QLatin1Char('}'));
    }
    // Item pages and split lists by name as well, for scripts that read them.
    if (r.Kind == StructKind::ItemType) {
        if (const ItemPageSettings pages = ItemPageSettingsOf(r); pages.on())
            parts.append(QLatin1String("\"itemPages\": {\"template\": ") +
                         quoted(pages.templatePath) + QLatin1String(", \"nameAttributeId\": ") +
                         number(pages.nameAttributeId) + QLatin1String(", \"folder\": ") +
                         quoted(pages.folder) + QLatin1Char('}'));
    } else if (r.Kind == StructKind::Page) {
        // A page whose count is 0 gets no key at all, so a script must take a missing
        // itemsPerListPage as unset.
        if (const int items = ItemsPerListPage(r); items > 0)
            parts.append(QLatin1String("\"itemsPerListPage\": ") + number(items));
    }
    return QLatin1Char('{') + parts.join(QLatin1String(", ")) + QLatin1Char('}');
}
} // namespace

QString CompilationJson(const StructureTable& table) {
    const KindCounters& c = table.counters;
    // Only numbers are filled in, so no value can bring in a % marker that a later arg() would
    // replace.
    QString json =
        QStringLiteral("{\n  \"counters\": {\"sites\": %1, \"pages\": %2, \"items\": %3, "
                       "\"attributes\": %4, \"itemTypes\": %5},\n  \"records\": [")
            .arg(c.Sites)
            .arg(c.Pages)
            .arg(c.Items)
            .arg(c.Attributes)
            .arg(c.ItemTypes);
    // Table positions count from 1 up to and including StructureCount().
    for (int p = 1; p <= table.StructureCount(); ++p) {
        // The comma goes before each record except the first, so none trails after the last, which
        // JSON would not allow.
        json += p == 1 ? QLatin1String("\n    ") : QLatin1String(",\n    ");
        json += recordJson(table.record(p));
    }
    // An empty table closes its bracket on the same line, giving "records": [].
    json += table.StructureCount() > 0 ? QLatin1String("\n  ]\n}\n") : QLatin1String("]\n}\n");
    return json;
}

} // namespace vellaro::cli
