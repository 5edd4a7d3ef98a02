#pragma once

#include "secret_store.h"
#include "structure_table.h"

#include <QString>

namespace vellaro {

// Format numbers as the open dialog numbers its entries.
inline constexpr int FormatV12 = 1;
inline constexpr int FormatV11 = 2;

// Empties the table and reads path into it. On failure *errorMessage gets the text to show
// the user (empty for a format number other than FormatV12 or FormatV11). Site passwords that
// the file does not hold are looked up in secrets (may be null). Item values come with the
// characters that the file holds as character references (the writer's own form);
// *heldCharacterReferences (when given) tells whether there were any.
bool LoadCompilation(StructureTable& table, const QString& path, int format, SecretStore* secrets,
                     QString* errorMessage, bool* heldCharacterReferences = nullptr);

// Writes the table to path in format v1.2; characters of item values that Windows-1252 lacks are
// written as HTML character references. The previous file at path survives a failed write,
// and *errorMessage then names the path and the reason. Passwords go to secrets (may be null),
// never into the file.
bool SaveCompilation(const StructureTable& table, const QString& path, SecretStore* secrets,
                     QString* errorMessage);

// Whether a site holds a password, which saving hands to the secret store.
bool HoldsSitePassword(const StructureTable& table);

// The secret store key of a site's password in the compilation file at canonicalPath.
QString PasswordKey(const QString& canonicalPath, qint32 siteId);

} // namespace vellaro
