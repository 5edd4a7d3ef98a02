#pragma once

#include "structure_table.h"

#include <QList>
#include <QString>

namespace vellaro {

// A text that a compilation file cannot store as it is: it holds a character that
// Windows-1252 lacks, which would be written as '?'.
struct UnencodableText {
    qint32 Id = 0;
    qint32 Kind = 0;
    QString Name;
    // The field as StructRecord names it: "Name", "Template", "FtpTarget", "FtpUser", "Tag" or
    // "Values".
    QString Field;
    // For "Values": the value's number, from 1; 0 otherwise.
    int ValueNumber = 0;
};

// Every stored text that would lose characters, in the order the file would hold them.
// Passwords are not stored in the file and are not looked at.
QList<UnencodableText> FindUnencodableTexts(const StructureTable& table);

// Where the window shows the text, in the user's words: the site, page, item type or attribute
// by its name and the field by its label; an item value by its page, row and column.
QString UnencodableTextPlace(const StructureTable& table, const UnencodableText& text);

// The text with each character Windows-1252 cannot hold written as an HTML numeric character
// reference ("&#x3B1;"), which a page shows as the character itself.
QString WithCharacterReferences(QStringView text);

// The text as a compilation file will hold it: each character Windows-1252 lacks as "?".
QString AsStoredInFile(QStringView text);

// Changes each text in the table to what the file can hold: item values with HTML character
// references when referencesInValues, everything else (names, paths, tags) with "?".
void SettleUnencodableTexts(StructureTable& table, const QList<UnencodableText>& texts,
                            bool referencesInValues);

// The question before saving such texts: the places, then the three choices (Yes: references
// in values, No: save anyway with "?", Cancel: do not save).
QString UnencodableTextChoice(const StructureTable& table, const QList<UnencodableText>& texts);

// A question for the user that names each such place and asks whether to save anyway.
QString UnencodableTextQuestion(const StructureTable& table, const QList<UnencodableText>& texts);

} // namespace vellaro
