#include "cli_commands.h"
#include "copy_file.h"
#include "site_build.h"

#include <QDir>
#include <QTextStream>

namespace vellaro::cli {

int BuildSiteInto(StructureTable& table, qint32 siteId, const QString& outputDir,
                  const SiteFilesOptions& options) {
    QTextStream out(stdout);
    QTextStream err(stderr);
    // Pages go straight to their place as they are made; the other files are copied after.
    OutputFolder folder(outputDir);
    const QDir target(outputDir);
    const BuiltPageWriter writePage = [&](const QString& remotePath, const QByteArray& bytes,
                                          QString& reason) {
        if (folder.write(remotePath, bytes, reason))
            return true;
        reason = QStringLiteral("cannot write %1: %2")
                     .arg(QDir::toNativeSeparators(target.filePath(remotePath)), reason);
        return false;
    };
    const SiteBuild build = BuildSite(table, siteId, 0, options, writePage);
    for (const QString& note : build.notes)
        err << "note: " << note << "\n";
    int failures = 0;
    int skipped = 0;
    int unchanged = 0;
    for (const PublishFile& file : build.files) {
        // Left out on purpose, and said so: nothing in the folder goes unmentioned.
        if (!file.skipped.isEmpty()) {
            ++skipped;
            out << "skipped " << file.remotePath << ": " << file.skipped << "\n";
            continue;
        }
        QString reason = file.failure;
        const QString destination = target.filePath(file.remotePath);
        // The sitemap and the feeds keep their files (and times) while nothing in them changed.
        if (reason.isEmpty() && build.producedFiles.contains(file.remotePath) &&
            HoldsDigest(outputDir, file.remotePath, file.digest)) {
            ++unchanged;
            out << "unchanged " << file.remotePath << "\n";
            continue;
        }
        if (reason.isEmpty() && build.writtenFiles.contains(file.remotePath)) {
            out << "built   " << file.remotePath << "\n";
            continue;
        }
        if (reason.isEmpty() && !CopyFileInto(file.localPath, outputDir, file.remotePath, reason))
            reason = QStringLiteral("cannot write %1: %2")
                         .arg(QDir::toNativeSeparators(destination), reason);
        if (reason.isEmpty()) {
            out << "built   " << file.remotePath << "\n";
        } else {
            ++failures;
            err << "failed  " << file.remotePath << ": " << reason << "\n";
        }
    }
    RemoveSiteBuild(build);
    // Success is said only of files that are on the disk.
    QString syncFailure;
    const bool synced = folder.sync(syncFailure);
    if (!synced)
        err << "cannot write " << QDir::toNativeSeparators(outputDir)
            << " to the disk: " << syncFailure << "\n";
    out << (build.files.size() - failures - skipped - unchanged) << " written, ";
    if (unchanged > 0)
        out << unchanged << " unchanged, ";
    out << failures << " failed";
    if (skipped > 0)
        out << ", " << skipped << " skipped";
    out << ".\n";
    return failures == 0 && synced ? ExitOk : ExitFileError;
}

} // namespace vellaro::cli
