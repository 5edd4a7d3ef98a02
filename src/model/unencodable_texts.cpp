#include "unencodable_texts.h"

#include "code_page.h"
#include "file_record.h"
#include "record_groups.h"
#include "text_helpers.h"

namespace vellaro {

namespace {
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

QString fieldWords(const UnencodableText& text) {
    if (text.Field == QLatin1String("Values"))
        return FormatText(QStringLiteral("value %%"), {text.ValueNumber});
    if (text.Field == QLatin1String("FtpTarget"))
        return QStringLiteral("FTP target");
    if (text.Field == QLatin1String("FtpUser"))
        return QStringLiteral("FTP user");
    return text.Field.toLower();
}

UnencodableText describe(const StructRecord& record, const char* field, int valueNumber = 0) {
    return UnencodableText{record.Id, record.Kind, record.Name, QString::fromLatin1(field),
                           valueNumber};
}
} // namespace

QList<UnencodableText> FindUnencodableTexts(const StructureTable& table) {
    QList<UnencodableText> found;
    for (int p = 1; p <= table.StructureCount(); ++p) {
        const StructRecord& record = table.record(p);
        if (!IsStoredKind(record.Kind))
            continue;
        // Only the part of a text that the file keeps matters.
        if (!FitsWindows1252(record.Name.left(FileTextSize)))
            found.append(describe(record, TextFieldName(record.Kind)));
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
        for (int k = 0; k < record.Values.size(); ++k)
            if (!FitsWindows1252(record.Values.at(k)))
                found.append(describe(record, TextFieldName(CodeValue), k + 1));
    }
    return found;
}

QString UnencodableTextQuestion(const QList<UnencodableText>& texts) {
    if (texts.isEmpty())
        return {};
    const UnencodableText& first = texts.first();
    QString question = FormatText(
        QStringLiteral("The %% of the %% \"%%\" holds characters that a compilation file cannot "
                       "store; they would be saved as \"?\"."),
        {fieldWords(first), kindWord(first.Kind), first.Name});
    if (texts.size() > 1)
        question += FormatText(QStringLiteral(" %% more texts hold such characters."),
                               {static_cast<int>(texts.size() - 1)});
    return question + QStringLiteral(" Do you want to save anyway?");
}

} // namespace vellaro
