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
// reference ("&#x3B1;"), which a page shows as the character itself. Item values are written to
// the file so.
QString WithCharacterReferences(QStringView text);

// Undoes WithCharacterReferences: each reference written exactly as it writes one (upper-case
// hexadecimal digits, no leading zero) for a character Windows-1252 cannot hold becomes that
// character. Every other reference ("&amp;", "&#60;", "&#x3b1;") is left as it is, so a value
// read and written again keeps its bytes.
QString WithoutCharacterReferences(const QString& text);

// Turns the character references of every item value into their characters, as
// WithoutCharacterReferences does; returns whether any value held one.
bool DecodeValueCharacterReferences(StructureTable& table);

// The text as a compilation file will hold it: each character Windows-1252 lacks as "?".
QString AsStoredInFile(QStringView text);

// Changes each text in the table to what the file will hold: names, paths and tags get "?" for
// each such character; so do item values unless referencesInValues, in which case they keep
// their characters (the file holds them as character references).
void SettleUnencodableTexts(StructureTable& table, const QList<UnencodableText>& texts,
                            bool referencesInValues);

// Whether one of the texts is an item value, which can keep its characters as references.
bool HoldsUnencodableValue(const QList<UnencodableText>& texts);

// The buttons of the question before saving such texts, in this order; the last is Cancel.
inline constexpr const char* StoreAsReferencesButton = "Store as character references";
inline constexpr const char* ReplaceWithQuestionMarkButton = "Replace with ?";
inline constexpr const char* CancelButton = "Cancel";

// The question before saving such texts: the places, then what each button does. With an item
// value among them the choices are StoreAsReferencesButton, ReplaceWithQuestionMarkButton and
// CancelButton, else the last two.
QString UnencodableTextChoice(const StructureTable& table, const QList<UnencodableText>& texts);

} // namespace vellaro
