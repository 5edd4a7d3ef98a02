/*
 * Loads and saves compilation files, keeping site passwords in a secret store under the file's
 * canonical path and the site's Id. Loading checks the file, lets the reader of the chosen format
 * fill the table, then adds passwords from the store and decodes character references in values.
 * Saving checks the limits, writes through SafeFileWriter and touches the store only after the
 * commit. A caller that must know beforehand which passwords stay in the file calls PlacePasswords
 * first and passes its result to SaveCompilation.
 */
#include "compilation_file.h"

#include "compilation_reader.h"
#include "compilation_version_signs.h"
#include "compilation_writer.h"
#include "safe_file_writer.h"
#include "text_helpers.h"
#include "unencodable_texts.h"

#include <QFile>
#include <QFileInfo>

namespace vellaro {

namespace {
const QString UnsupportedMessage =
    QStringLiteral("Unsupported file %% version! Version is newer than the application supports.");
const QString CannotOpenMessage =
    QStringLiteral("Cannot open compilation file %%! Check if file has allow format. Error:%%");
const QString CannotSaveMessage = QStringLiteral("Cannot save compilation file %%! Error:%%");

void setMessage(QString* errorMessage, const QString& text) {
    if (errorMessage)
        *errorMessage = text;
}

// Fills in the passwords of the sites at the given table positions, whose password record in the
// file was empty. A site without an entry in the store keeps its empty password.
void takePasswordsFromStore(StructureTable& table, const QList<int>& sites, const QString& path,
                            SecretStore& secrets) {
    if (sites.isEmpty())
        return;
    const QString canonicalPath = QFileInfo(path).canonicalFilePath();
    for (const int position : sites) {
        const std::optional<QString> password =
            secrets.read(PasswordKey(canonicalPath, table.record(position).Id));
        if (password)
            table.edit(position).FtpPassword = *password;
    }
}

// The canonical path the file at path has, or will have once written.
QString canonicalPathOf(const QString& path) {
    const QFileInfo info(path);
    if (info.exists())
        return info.canonicalFilePath();
    // canonicalFilePath() is empty for a file that does not exist, so for a new file the folder is
    // resolved and the name appended: new.dat in a link to /data gives /data/new.dat. A missing
    // folder gives an empty result.
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    return folder.isEmpty() ? QString() : folder + QLatin1Char('/') + info.fileName();
}

// After a write: a site without a password has none in the store either; unless they were
// placed before the write, the passwords go to the store now.
void putPasswordsInStore(const StructureTable& table, const QString& path, SecretStore& secrets,
                         bool placed) {
    const QString canonicalPath = QFileInfo(path).canonicalFilePath();
    // Table positions run from 1 to StructureCount(), both included.
    for (int p = 1; p <= table.StructureCount(); ++p) {
        const StructRecord& site = table.record(p);
        if (site.Kind != StructKind::Site)
            continue;
        const QString key = PasswordKey(canonicalPath, site.Id);
        // Without the removal, a password the user has cleared could come back from the store at
        // the next load.
        if (site.FtpPassword.isEmpty())
            secrets.remove(key);
        else if (!placed)
            secrets.write(key, site.FtpPassword);
    }
}
} // namespace

bool HoldsSitePassword(const StructureTable& table) {
    for (int p = 1; p <= table.StructureCount(); ++p) {
        const StructRecord& record = table.record(p);
        if (record.Kind == StructKind::Site && !record.FtpPassword.isEmpty())
            return true;
    }
    return false;
}

QString PasswordKey(const QString& canonicalPath, qint32 siteId) {
    // Joined literally: filled in as a pattern, a "%%" in the path would take the Id's place,
    // and two files could share each other's passwords.
    return canonicalPath + QLatin1Char('#') + QString::number(siteId);
}

QSet<qint32> PlacePasswords(const StructureTable& table, const QString& path, SecretStore* secrets,
                            const QSet<qint32>& passwordsInFile) {
    QSet<qint32> keptInFile;
    const QString canonicalPath = canonicalPathOf(path);
    for (int p = 1; p <= table.StructureCount(); ++p) {
        const StructRecord& site = table.record(p);
        if (site.Kind != StructKind::Site || site.FtpPassword.isEmpty())
            continue;
        // Without a folder there is no key; the write will fail and say why.
        const bool keyed = secrets && !canonicalPath.isEmpty();
        const QString key = keyed ? PasswordKey(canonicalPath, site.Id) : QString();
        // The store may stop being persistent at this very write.
        if (keyed && secrets->isPersistent())
            secrets->write(key, site.FtpPassword);
        // The second check catches that case: a password is done with only if the store is still
        // persistent after the write. Otherwise it stays in the file if it came from there, or
        // else goes to the store once more.
        if (keyed && secrets->isPersistent())
            continue;
        if (passwordsInFile.contains(site.Id))
            keptInFile.insert(site.Id);
        else if (keyed)
            secrets->write(key, site.FtpPassword);
    }
    return keptInFile;
}

// Walks the table rather than the set, so the names come in table order, and Ids without a Site
// record are left out.
QString SitesNamed(const StructureTable& table, const QSet<qint32>& sites) {
    QStringList names;
    for (int p = 1; p <= table.StructureCount(); ++p) {
        const StructRecord& record = table.record(p);
        if (record.Kind == StructKind::Site && sites.contains(record.Id))
            names.append(FormatText(QStringLiteral("\"%%\" (%%)"), {record.Name, record.Id}));
    }
    return names.join(QStringLiteral(", "));
}

bool LoadCompilation(StructureTable& table, const QString& path, int format, SecretStore* secrets,
                     QString* errorMessage, QSet<qint32>* passwordsInFile,
                     bool* heldCharacterReferences) {
    // The outputs are reset before anything can fail, so a caller never sees the results of an
    // earlier load.
    if (heldCharacterReferences)
        *heldCharacterReferences = false;
    setMessage(errorMessage, {});
    if (passwordsInFile)
        passwordsInFile->clear();
    table.ClearStructures();
    if (format != FormatV12 && format != FormatV11)
        return false;

    QFile file(path);
    const QFileInfo info(path);
    // Devices and pipes could feed records without end.
    if ((info.exists() && !info.isFile()) || !file.open(QIODevice::ReadOnly)) {
        // The directory test comes first because a directory is not a regular file either. A
        // missing path ends up with the error text of the failed open.
        const QString reason = info.isDir() ? QStringLiteral("Is a directory")
                               : info.exists() && !info.isFile()
                                   ? QStringLiteral("Not a regular file")
                                   : file.errorString();
        setMessage(errorMessage, FormatText(CannotOpenMessage, {path, reason}));
        return false;
    }
    // Checked before any record is read; a file of exactly the limit is still taken. The shift by
    // 20 turns the limit of 2^30 bytes into the 1024 MiB of the message.
    if (file.size() > MaxCompilationBytes) {
        setMessage(errorMessage,
                   FormatText(CannotOpenMessage,
                              {path, FormatText(QStringLiteral("The file is larger than %% MiB, "
                                                               "more than any compilation is."),
                                                {int(MaxCompilationBytes >> 20)})}));
        return false;
    }
    if (IsPlainlyOtherVersion(file, format)) {
        setMessage(errorMessage, FormatText(UnsupportedMessage, {path}));
        return false;
    }
    const ReadOutcome outcome =
        format == FormatV12 ? ReadCompilationV12(file, table) : ReadCompilationV11(file, table);
    file.close();

    // A failed read returns with the records read so far still in the table, so a false result
    // does not mean an empty table.
    switch (outcome.status) {
    case ReadOutcome::Unsupported:
        setMessage(errorMessage, FormatText(UnsupportedMessage, {path}));
        return false;
    case ReadOutcome::Failed:
        setMessage(errorMessage, FormatText(CannotOpenMessage, {path, outcome.reason}));
        return false;
    case ReadOutcome::Read:
        break;
    }
    // This must come before the store is asked: afterwards a password from the store would look
    // like one that the file held, and its site would be listed wrongly.
    if (passwordsInFile) {
        for (int p = 1; p <= table.StructureCount(); ++p) {
            const StructRecord& record = table.record(p);
            if (record.Kind == StructKind::Site && !record.FtpPassword.isEmpty())
                passwordsInFile->insert(record.Id);
        }
    }
    if (secrets)
        takePasswordsFromStore(table, outcome.storedPasswordSites, path, *secrets);
    // Decoding is skipped when the reader found no '&' in the values. The v1.1 reader leaves the
    // flag at its default of true, so values from that format always go through it.
    const bool decoded = outcome.valuesMayHoldReferences && DecodeValueCharacterReferences(table);
    table.compilationFolder = info.absolutePath();
    if (heldCharacterReferences)
        *heldCharacterReferences = decoded;
    return true;
}

// An empty placed set differs from null. Empty says that PlacePasswords ran and no site keeps its
// password in the file, so after the commit the store only loses the entries of sites without a
// password; null makes the store take the passwords then.
bool SaveCompilation(const StructureTable& table, const QString& path, SecretStore* secrets,
                     QString* errorMessage, const QSet<qint32>* placed,
                     const CompilationLimits& limits) {
    setMessage(errorMessage, {});
    // A file the readers would refuse is not written: it would replace one they take.
    QString reason = CompilationLimitProblem(CompilationFileBytes(table),
                                             qint64(table.StructureCount()), limits);
    if (!reason.isEmpty()) {
        setMessage(errorMessage, FormatText(CannotSaveMessage, {path, reason}));
        return false;
    }
    SafeFileWriter file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        reason = file.errorString();
    } else if (!WriteCompilation(table, file, &reason, placed)) {
        // Part of the data may already be written here; dropping it instead of committing keeps
        // the previous file in place.
        file.discard();
    } else if (!file.commit()) {
        reason = file.errorString();
    } else {
        // The canonical path, which keys the passwords, exists only now.
        if (secrets)
            putPasswordsInStore(table, path, *secrets, placed != nullptr);
        return true;
    }
    setMessage(errorMessage, FormatText(CannotSaveMessage, {path, reason}));
    return false;
}

} // namespace vellaro
