/*
 * Finds the texts of a table that Windows-1252 cannot hold, tells the user where they are, and
 * brings them into a form the file can hold. The list from FindUnencodableTexts feeds both
 * UnencodableTextChoice, which words the question, and SettleUnencodableTexts, which changes the
 * table. Its entries point to records by Id and to fields by name, so records are looked up again
 * and the names compared here must match those that TextFieldName gives. Item values have a second
 * way: WithCharacterReferences writes the characters as references, and
 * DecodeValueCharacterReferences turns such references back throughout a table.
 */
#include "unencodable_texts.h"

#include "code_page.h"
#include "file_record.h"
#include "record_groups.h"
#include "text_helpers.h"

namespace vellaro {

namespace {

// More places than this are counted, not listed.
constexpr qsizetype MaxPlacesListed = 10;

QString quoted(const QString& name) {
    return QStringLiteral("\"") + name + QStringLiteral("\"");
}

// Kinds without a word of their own come out as "record", so a place can be worded for them too.
QString kindWord(qint32 kind) {
    switch (kind) {
    case StructKind::Compilation:
        return QStringLiteral("compilation");
    case StructKind::Site:
        return QStringLiteral("site");
    case StructKind::Page:
        return QStringLiteral("page");
    case StructKind::Item:
        return QStringLiteral("item");
    case StructKind::ItemType:
        return QStringLiteral("item type");
    case StructKind::Attribute:
        return QStringLiteral("attribute");
    default:
        return QStringLiteral("record");
    }
}

// The field as the properties dialog labels it.
QString fieldLabel(const UnencodableText& text) {
    // FtpTarget and Template are labelled differently from kind to kind, so the kind is looked at
    // as well as the name. A field name not handled here is returned unchanged.
    const QString& field = text.Field;
    if (field == QLatin1String("Name"))
        return QStringLiteral("name");
    if (field == QLatin1String("FtpTarget"))
        return text.Kind == StructKind::Site ? QStringLiteral("FTP Location")
                                             : QStringLiteral("FTP upload filename");
    if (field == QLatin1String("FtpUser"))
        return QStringLiteral("User name");
    if (field == QLatin1String("Template"))
        return text.Kind == StructKind::Page       ? QStringLiteral("Page template filename")
               : text.Kind == StructKind::ItemType ? QStringLiteral("Item type template filename")
                                                   : QStringLiteral("template");
    if (field == QLatin1String("Tag"))
        return QStringLiteral("Tag");
    return field;
}

// Row and column as the grid shows the item: rows count the page's items from 1, the column is
// titled with the attribute's name.
QString valuePlace(const StructureTable& table, const UnencodableText& text) {
    // Each lookup depends on the one before and may find nothing; the wording then falls back to
    // the value's number and leaves out the row or page.
    const StructRecord* item = table.find(text.Id);
    const StructRecord* page = item ? table.find(item->ParentId) : nullptr;
    const StructRecord* type = item ? table.find(item->TypeId) : nullptr;
    // Value numbers count from 1 and AttributeIds from 0, so value 3 belongs to index 2. A number
    // beyond the type's attributes gives 0, which stands for no attribute.
    const qint32 attributeId = type ? type->AttributeIds.value(text.ValueNumber - 1, 0) : qint32(0);
    const StructRecord* attribute = attributeId != 0 ? table.find(attributeId) : nullptr;
    // indexOf gives -1 for an item not in the list, so adding 1 turns that into 0, which means
    // that no row is known.
    const qsizetype row =
        item ? table.ListChildren(StructKind::Item, item->ParentId).ids.indexOf(text.Id) + 1 : 0;
    QString place = attribute ? QStringLiteral("the value in column ") + quoted(attribute->Name)
                              : QStringLiteral("value ") + QString::number(text.ValueNumber);
    if (row > 0)
        place += QStringLiteral(", row ") + QString::number(row);
    if (page)
        place += QStringLiteral(" of page ") + quoted(page->Name);
    return place;
}

// Copies the record's Id, kind and name, so the entry holds no pointer into the table. The value
// number stays 0 except for item values.
UnencodableText describe(const StructRecord& record, const char* field, int valueNumber = 0) {
    return UnencodableText{record.Id, record.Kind, record.Name, QString::fromLatin1(field),
                           valueNumber};
}
} // namespace

QList<UnencodableText> FindUnencodableTexts(const StructureTable& table) {
    QList<UnencodableText> found;
    // Table positions run from 1 up to and including StructureCount().
    for (int p = 1; p <= table.StructureCount(); ++p) {
        const StructRecord& record = table.record(p);
        if (!IsStoredKind(record.Kind))
            continue;
        // Only the part of a text that the file keeps matters.
        if (!FitsWindows1252(record.Name.left(FileTextSize)))
            found.append(describe(record, TextFieldName(record.Kind)));
        // TextFieldOfCode gives a null member pointer for a code with no text field, and such
        // codes are passed over.
        for (const qint32 code : GroupDetailCodes(record.Kind)) {
            QString StructRecord::*field = TextFieldOfCode(code);
            if (field && !FitsWindows1252((record.*field).left(FileTextSize)))
                found.append(describe(record, TextFieldName(code)));
        }
        // A Site's static files folder is stored too, in a record of its own.
        if (record.Kind == StructKind::Site && !FitsWindows1252(record.Template.left(FileTextSize)))
            found.append(describe(record, TextFieldName(CodeTemplate)));
        if (record.Kind != StructKind::Item)
            continue;
        // Values are checked at their full length, without the cut to FileTextSize used for the
        // other fields. The number noted is k + 1, so the first value is 1.
        for (int k = 0; k < record.Values.size(); ++k)
            if (!FitsWindows1252(record.Values.at(k)))
                found.append(describe(record, TextFieldName(CodeValue), k + 1));
    }
    return found;
}

// The order of the cases matters: an item's value also has the kind Item, so values must be taken
// out before the item case.
QString UnencodableTextPlace(const StructureTable& table, const UnencodableText& text) {
    // Joined plainly: names may hold "%%", which a pattern would take as a slot.
    if (text.Field == QLatin1String("Values"))
        return valuePlace(table, text);
    if (text.Kind == StructKind::Item) {
        // Items show no name of their own; the window shows them as rows of their page.
        const StructRecord* item = table.find(text.Id);
        const StructRecord* page = item ? table.find(item->ParentId) : nullptr;
        const qsizetype row =
            item ? table.ListChildren(StructKind::Item, item->ParentId).ids.indexOf(text.Id) + 1
                 : 0;
        QString place = QStringLiteral("the item in row ") + QString::number(row);
        if (page)
            place += QStringLiteral(" of page ") + quoted(page->Name);
        return place;
    }
    if (text.Kind == StructKind::Compilation)
        return QStringLiteral("the compilation's ") + fieldLabel(text);
    return QStringLiteral("the ") + fieldLabel(text) + QStringLiteral(" of ") +
           kindWord(text.Kind) + QStringLiteral(" ") + quoted(text.Name);
}

// A text that does not fit is encoded and decoded again, which yields just what reading the stored
// bytes would give.
QString AsStoredInFile(QStringView text) {
    return FitsWindows1252(text) ? text.toString() : DecodeWindows1252(EncodeWindows1252(text));
}

void SettleUnencodableTexts(StructureTable& table, const QList<UnencodableText>& texts,
                            bool referencesInValues) {
    for (const UnencodableText& text : texts) {
        // An entry whose record is no longer in the table is skipped, so a list older than the
        // table does no harm here.
        StructRecord* record = table.findForEdit(text.Id);
        if (!record)
            continue;
        QString* field = nullptr;
        if (text.Field == QLatin1String("Values")) {
            // The number is checked against the values the record has now, since it is used as an
            // index just below.
            if (text.ValueNumber < 1 || text.ValueNumber > record->Values.size())
                continue;
            // With references chosen, the table keeps the real characters; only a text written
            // through WithCharacterReferences holds the references.
            if (!referencesInValues) {
                QString& value = record->Values[text.ValueNumber - 1];
                value = AsStoredInFile(value);
            }
            continue;
        }
        if (text.Field == QLatin1String("Name"))
            field = &record->Name;
        else if (text.Field == QLatin1String("Template"))
            field = &record->Template;
        else if (text.Field == QLatin1String("FtpTarget"))
            field = &record->FtpTarget;
        else if (text.Field == QLatin1String("FtpUser"))
            field = &record->FtpUser;
        else if (text.Field == QLatin1String("Tag"))
            field = &record->Tag;
        // The field stays null for a name not matched above, and the record is then left alone.
        if (field)
            *field = AsStoredInFile(*field);
    }
}

bool HoldsUnencodableValue(const QList<UnencodableText>& texts) {
    for (const UnencodableText& text : texts)
        if (text.Field == QLatin1String("Values"))
            return true;
    return false;
}

QString UnencodableTextChoice(const StructureTable& table, const QList<UnencodableText>& texts) {
    if (texts.isEmpty())
        return {};
    QString question = QStringLiteral(
        "These texts hold characters that a compilation file cannot store as they are:");
    // Joined plainly: names may hold "%%", which a pattern would take as a slot.
    for (qsizetype i = 0; i < texts.size() && i < MaxPlacesListed; ++i)
        question += QStringLiteral("\n- ") + UnencodableTextPlace(table, texts.at(i));
    // With 13 texts, ten are listed and the last line reads "and 3 more".
    if (texts.size() > MaxPlacesListed)
        question += QStringLiteral("\n- and ") + QString::number(texts.size() - MaxPlacesListed) +
                    QStringLiteral(" more");
    const QString replace = QString::fromLatin1(ReplaceWithQuestionMarkButton);
    // References are offered for item values alone, so without one among the texts the question
    // speaks only of replacing and cancelling.
    if (!HoldsUnencodableValue(texts))
        return question +
               QStringLiteral("\n\nNames, file names and tags can hold them only as "
                              "\"?\". \"") +
               replace + QStringLiteral("\" saves them so; Cancel saves nothing.");
    return question + QStringLiteral("\n\n\"") + QString::fromLatin1(StoreAsReferencesButton) +
           QStringLiteral("\" keeps them in item values, where the file holds them as HTML "
                          "character references (&#x3B1;) and the window and the built pages "
                          "show the characters; names, file names and tags get \"?\". \"") +
           replace + QStringLiteral("\" saves \"?\" for each of them. Cancel saves nothing.");
}

// Characters that fit are copied as they are, "&" included, so a reference already in the text
// passes through unchanged. Greek alpha, U+03B1, becomes "&#x3B1;".
QString WithCharacterReferences(QStringView text) {
    if (FitsWindows1252(text))
        return text.toString();
    QString out;
    out.reserve(text.size() + 16);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        char32_t codePoint = c.unicode();
        qsizetype units = 1;
        // A surrogate pair is one character in two units and must give one reference: U+1F600
        // becomes "&#x1F600;", not two references to its halves.
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            codePoint = QChar::surrogateToUcs4(c, text.at(i + 1));
            units = 2;
        }
        const QStringView character = text.mid(i, units);
        // The digits must be upper case for WithoutCharacterReferences to accept them. toUpper()
        // also raises the "x", so the prefix is put back to the form that function searches for.
        if (units == 1 && FitsWindows1252(character))
            out += c;
        else
            out += QStringLiteral("&#x%1;")
                       .arg(quint32(codePoint), 0, 16)
                       .toUpper()
                       .replace(QStringLiteral("&#X"), QStringLiteral("&#x"));
        // The loop adds one itself, so only the second unit of a pair is added here.
        i += units - 1;
    }
    return out;
}

QString WithoutCharacterReferences(const QString& text) {
    const QStringView prefix = u"&#x";
    qsizetype at = text.indexOf(prefix);
    if (at < 0)
        return text;
    QString out;
    out.reserve(text.size());
    // Everything before this index is already in out or was replaced; text is copied over only
    // when a reference is decoded, and once more at the end.
    qsizetype copied = 0;
    while (at >= 0) {
        // At most six digits: U+10FFFF is the last character.
        qsizetype end = at + prefix.size();
        char32_t codePoint = 0;
        // The limit also keeps codePoint within 0xFFFFFF. After a seventh digit the text is not
        // closed by ";" at end, so the whole reference is left as it is.
        while (end < text.size() && end - at - prefix.size() < 6) {
            const char16_t c = text.at(end).unicode();
            const int digit = c >= u'0' && c <= u'9'   ? c - u'0'
                              : c >= u'A' && c <= u'F' ? c - u'A' + 10
                                                       : -1;
            if (digit < 0)
                break;
            codePoint = codePoint * 16 + char32_t(digit);
            ++end;
        }
        const bool digits = end > at + prefix.size() && text.at(at + prefix.size()) != u'0';
        const bool character = codePoint <= 0x10FFFF && !QChar::isSurrogate(codePoint);
        const bool closed = end < text.size() && text.at(end) == u';';
        const char32_t one[1] = {codePoint};
        const QString decoded = QString::fromUcs4(one, 1);
        // A reference to a character that fits, such as "&#x41;" for "A", is kept:
        // WithCharacterReferences would write a plain "A" for it, and the value's bytes would
        // change on saving.
        if (digits && closed && character && !FitsWindows1252(decoded)) {
            out += QStringView(text).mid(copied, at - copied);
            out += decoded;
            copied = end + 1;
            at = text.indexOf(prefix, copied);
        } else {
            // Only the prefix is stepped over, so a reference starting right after it is still
            // found: "&#x&#x3B1;" keeps its first three characters and decodes the rest.
            at = text.indexOf(prefix, at + prefix.size());
        }
    }
    out += QStringView(text).mid(copied);
    return out;
}

bool DecodeValueCharacterReferences(StructureTable& table) {
    bool any = false;
    for (int p = 1; p <= table.StructureCount(); ++p) {
        const StructRecord& record = table.record(p);
        if (record.Kind != StructKind::Item)
            continue;
        for (qsizetype k = 0; k < record.Values.size(); ++k) {
            const QString& value = record.Values.at(k);
            if (!value.contains(u"&#x"))
                continue;
            QString decoded = WithoutCharacterReferences(value);
            // A decoded reference always shortens the text, as at least six units become one or
            // two. Equal sizes therefore mean that nothing was decoded.
            if (decoded.size() == value.size())
                continue;
            // edit() is reached only for a value that really changes, so a running TableRecording
            // is not given items that stay the same.
            table.edit(p).Values[k] = std::move(decoded);
            any = true;
        }
    }
    return any;
}

} // namespace vellaro
