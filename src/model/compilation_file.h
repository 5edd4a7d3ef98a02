#pragma once

#include "compilation_reader.h"
#include "secret_store.h"
#include "structure_table.h"

#include <QSet>
#include <QString>

namespace vellaro {

// Format numbers as the open dialog numbers its entries.
inline constexpr int FormatV12 = 1;
inline constexpr int FormatV11 = 2;

// Empties the table and reads path into it. On failure *errorMessage gets the text to show
// the user (empty for a format number other than FormatV12 or FormatV11). Site passwords that
// the file does not hold are looked up in secrets (may be null); the sites whose password the
// file itself holds (older files kept them there) go to *passwordsInFile (may be null). Item
// values come with the characters that the file holds as character references (the writer's own
// form); *heldCharacterReferences (when given) tells whether there were any.
bool LoadCompilation(StructureTable& table, const QString& path, int format, SecretStore* secrets,
                     QString* errorMessage, QSet<qint32>* passwordsInFile = nullptr,
                     bool* heldCharacterReferences = nullptr);

// Hands the sites' passwords to secrets before the file at path is written, so that the user
// can be told first where they will be. A password that the file held (passwordsInFile) stays in
// the file when no store can keep it; the result lists those sites. Every other password goes
// to the store, or lives for the run only when the store cannot keep it.
QSet<qint32> PlacePasswords(const StructureTable& table, const QString& path, SecretStore* secrets,
                            const QSet<qint32>& passwordsInFile);

// Writes the table to path in format v1.2; characters of item values that Windows-1252 lacks are
// written as HTML character references. The previous file at path survives a failed write,
// and *errorMessage then names the path and the reason. Passwords go to secrets (may be null),
// never into the file, unless placed (PlacePasswords' result): then those sites keep their
// password in the file and the others are already in the store. A table the readers would
// refuse by limits is not written.
bool SaveCompilation(const StructureTable& table, const QString& path, SecretStore* secrets,
                     QString* errorMessage, const QSet<qint32>* placed = nullptr,
                     const CompilationLimits& limits = {});

// The sites of passwordsKeptInFile, '"Name" (Id)' joined by ", ", for messages.
QString SitesNamed(const StructureTable& table, const QSet<qint32>& sites);

// Whether a site holds a password, which saving hands to the secret store.
bool HoldsSitePassword(const StructureTable& table);

// The secret store key of a site's password in the compilation file at canonicalPath.
QString PasswordKey(const QString& canonicalPath, qint32 siteId);

} // namespace vellaro
