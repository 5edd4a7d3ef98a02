/*
 * Saves a compilation in three steps whose order matters: passwords are placed, the file is
 * written through the guard, and then any password that ended up in neither place is reported. The
 * set of sites whose passwords stay in the file links the steps, as both the save and the last
 * check use it.
 */
#include "compilation_output.h"

#include "cli_commands.h"
#include "command_line.h"
#include "compilation_file.h"
#include "text_helpers.h"

#include <QTextStream>

namespace vellaro::cli {

int WriteCompilationOutput(CompilationWriteGuard& guard, const StructureTable& table,
                           const QString& path, SecretStore& secrets,
                           const QSet<qint32>& passwordsInFile) {
    QTextStream err(stderr);
    const QSet<qint32> keptInFile = PlacePasswords(table, path, &secrets, passwordsInFile);
    if (!keptInFile.isEmpty()) {
        err << FormatText(QStringLiteral("No secret service is available: the FTP passwords of "
                                         "%% stay in %%, as the file held them."),
                          {SitesNamed(table, keptInFile), path})
            << "\n";
        // The stream buffers its text, so without the flush the notice could appear only after the
        // file was written.
        err.flush();
    }
    QString message;
    // The guard and the save share message, so a failure of either is printed the same way.
    if (!guard.write([&] { return SaveCompilation(table, path, &secrets, &message, &keptInFile); },
                     &message)) {
        err << message << "\n";
        return ExitFileError;
    }
    // Only a password handed to a store that could not keep it was not stored.
    bool runOnly = false;
    // If sites 3 and 5 have passwords and only 3 is in keptInFile, site 5 sets runOnly. One such
    // site is enough, so the loop stops there. The file is already saved by now, and the status
    // stays ExitOk.
    for (int p = 1; p <= table.StructureCount() && !runOnly; ++p) {
        const StructRecord& record = table.record(p);
        runOnly = record.Kind == StructKind::Site && !record.FtpPassword.isEmpty() &&
                  !keptInFile.contains(record.Id);
    }
    if (runOnly)
        reportIfStoreUnavailable(secrets, "FTP passwords were not stored; enter them again in "
                                          "the site properties.");
    return ExitOk;
}

} // namespace vellaro::cli
