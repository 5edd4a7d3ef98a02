/*
 * Decides which files of a static files folder may be published, and lists them with a digest or
 * with the reason they are left out. The folder as a whole is checked first against the home
 * folder and the program's own folders; only then are its entries judged one by one. Listing the
 * folder and looking up a single path share the same entry rules, so a change to those rules
 * reaches both. Comparisons of folders work on text, so both sides have to be resolved to
 * canonical paths beforehand.
 */
#include "static_files.h"

#include "publish_file.h"
#include "regular_file.h"
#include "text_helpers.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QStringDecoder>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vellaro {

namespace {

// Enough for any list a person writes; a larger file is read this far.
constexpr qint64 IncludeListBytes = 64 * 1024;

// The slash is added before comparing so that "/srv/site-old" does not count as inside
// "/srv/site". A folder counts as inside itself.
bool isInside(const QString& path, const QString& folder) {
    return path == folder || path.startsWith(folder.endsWith(u'/') ? folder : folder + u'/');
}

// The canonical form of a path that may not exist yet: its longest existing part resolved.
QString resolvedPath(const QString& path) {
    QString existing = QDir::cleanPath(QDir(path).absolutePath());
    QString rest;
    // Moves missing parts from the end of the path into rest until something exists. With only
    // "/home/a" present, "/home/a/x/y" gives rest "/y", then "/x/y", and the result is the
    // canonical "/home/a" plus "/x/y".
    while (!existing.isEmpty() && !QFileInfo::exists(existing)) {
        const qsizetype slash = existing.lastIndexOf(u'/');
        // Nothing below the root exists, so there is no link to resolve and the cleaned path is
        // the answer.
        if (slash <= 0)
            return QDir::cleanPath(path);
        rest = existing.mid(slash) + rest;
        existing = existing.left(slash);
    }
    const QString canonical = QFileInfo(existing).canonicalFilePath();
    return (canonical.isEmpty() ? existing : canonical) + rest;
}

std::optional<QString> decodedName(const QByteArray& name) {
    // Stateless makes a sequence cut off at the end of the name an error, instead of bytes held
    // back for a further call.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(name);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

// What publishing makes of one entry of a static files folder.
struct StaticEntry {
    // localPath is filled for File only; a Folder carries neither text, because the caller
    // descends into it by the path it already has.
    enum Kind { Folder, File, Skipped, Failed };
    Kind kind = Failed;
    QString localPath; // File: the file to send, links resolved
    QString reason;    // Skipped and Failed: why
};

// The rules that decide, entry by entry, what of a static files folder is published: the walk
// that lists a folder for publishing and the look-up of one path both follow them.
class StaticFolderRules {
public:
    // root must be canonical: classifyLink compares it with the output of realpath, and a root
    // that still held a link would make inner targets look as if they lay outside. The include
    // list is read once, here, so later edits to it do not affect this object.
    explicit StaticFolderRules(const QString& root) : root_(root) { readIncludeList(); }

    // path is the entry on disk, name its last part, relative its path inside the folder.
    StaticEntry classify(const QByteArray& path, const QByteArray& name,
                         const QString& relative) const {
        // Comes first, since the relative path of such a name holds replacement characters and
        // could not be matched reliably against the include list.
        if (!decodedName(name))
            return skipped(QStringLiteral("The name is not valid UTF-8, so it cannot be given to "
                                          "a server; rename it to publish it."));
        // Only the entry's own name is tested for the dot. Entries below a hidden folder are
        // reached only after that folder itself has passed this test.
        if (name.startsWith('.') && !isListed(relative))
            return skipped(FormatText(QStringLiteral("Hidden; list it in %% to publish it."),
                                      {QString::fromLatin1(StaticIncludeFileName)}));
        // lstat describes the link itself; stat would follow it, and the check of where a link
        // leads would never run.
        struct stat info {};
        if (::lstat(path.constData(), &info) != 0)
            return failed(FormatText(QStringLiteral("Cannot read %%: %%"),
                                     {QDir::toNativeSeparators(QFile::decodeName(path)),
                                      QString::fromLocal8Bit(std::strerror(errno))}));
        if (S_ISDIR(info.st_mode))
            return {StaticEntry::Folder, QString(), QString()};
        if (S_ISLNK(info.st_mode))
            return classifyLink(path);
        if (!S_ISREG(info.st_mode))
            return failed(NotRegularFileText());
        return {StaticEntry::File, QFile::decodeName(path), QString()};
    }

private:
    static StaticEntry skipped(const QString& reason) {
        return {StaticEntry::Skipped, QString(), reason};
    }
    static StaticEntry failed(const QString& reason) {
        return {StaticEntry::Failed, QString(), reason};
    }

    // realpath follows a chain of links to its end, so a link to another link is judged by the
    // final target. The resolved path is returned as the file to read, while the caller keeps the
    // link's own name for the upload.
    StaticEntry classifyLink(const QByteArray& path) const {
        char resolved[PATH_MAX];
        if (!::realpath(path.constData(), resolved))
            return failed(QStringLiteral("The link leads nowhere."));
        const QString target = QFile::decodeName(resolved);
        // Tested before the target's type, so a link to an outside folder is reported as failed
        // and not as skipped.
        if (!isInside(target, root_))
            return failed(
                FormatText(QStringLiteral("The link leads outside the static files folder, to "
                                          "%%; only what lies inside the folder is published."),
                           {QDir::toNativeSeparators(target)}));
        struct stat info {};
        if (::stat(resolved, &info) != 0)
            return failed(QStringLiteral("The link leads nowhere."));
        // Not following these also keeps the walk finite: a link to a parent folder would
        // otherwise be entered again and again.
        if (S_ISDIR(info.st_mode))
            return skipped(QStringLiteral("A link to a folder; links to folders are not "
                                          "followed."));
        if (!S_ISREG(info.st_mode))
            return failed(NotRegularFileText());
        return {StaticEntry::File, target, QString()};
    }

    // Tries the path and then each folder above it, which is how a listed folder brings its
    // contents. For ".a/b/c" it looks up ".a/b/c", ".a/b" and ".a".
    bool isListed(const QString& relative) const {
        for (QString path = relative; !path.isEmpty();) {
            if (listed_.contains(path))
                return true;
            const qsizetype slash = path.lastIndexOf(u'/');
            path = slash < 0 ? QString() : path.left(slash);
        }
        return false;
    }

    // A list that is absent or cannot be opened leaves listed_ empty, so every hidden entry is
    // skipped.
    void readIncludeList() {
        const QString path = root_ + u'/' + QString::fromLatin1(StaticIncludeFileName);
        if (!QFileInfo::exists(path))
            return;
        const int fd = OpenRegularFile(path, nullptr);
        if (fd < 0)
            return;
        QByteArray bytes(IncludeListBytes, Qt::Uninitialized);
        qint64 got = 0;
        // One read may return fewer bytes than asked for, so it repeats until the limit or the end
        // of the file. An interrupted read is retried; another error ends the loop and keeps what
        // has arrived.
        while (got < IncludeListBytes) {
            const ssize_t n =
                ::read(fd, bytes.data() + got, static_cast<size_t>(IncludeListBytes - got));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            got += n;
        }
        ::close(fd);
        // The buffer was allocated uninitialized, so the part that was not filled has to go before
        // the text is split.
        bytes.truncate(got);
        for (const QByteArray& raw : bytes.split('\n')) {
            // Trimming also removes the carriage return of a file with Windows line ends.
            QString line = QString::fromUtf8(raw).trimmed();
            if (line.isEmpty() || line.startsWith(u'#'))
                continue;
            // Brings a line into the form of the relative paths it is compared with: "./.a/b/"
            // becomes ".a/b".
            while (line.endsWith(u'/'))
                line.chop(1);
            while (line.startsWith(QLatin1String("./")))
                line = line.mid(2);
            if (IsSafeRemotePath(line))
                listed_.insert(line);
        }
    }

    QString root_;
    QSet<QString> listed_;
};

// Walks the folder depth first: walk lists one folder, visit judges each entry and calls walk
// again for a folder. Everything else ends up in files, including what is not sent, so that the
// reasons can be shown.
class StaticFolderWalk {
public:
    StaticFolderWalk(const QString& root, const QSet<QString>& pageNames)
        : rules_(root), pageNames_(pageNames) {}

    void walk(const QByteArray& folder, const QString& relative) {
        DIR* dir = ::opendir(folder.constData());
        if (!dir) {
            // Saved at once, because the calls that build the message may change errno.
            const int error = errno;
            fail(relative, FormatText(QStringLiteral("Cannot read the folder %%: %%"),
                                      {QDir::toNativeSeparators(QFile::decodeName(folder)),
                                       QString::fromLocal8Bit(std::strerror(error))}));
            return;
        }
        // The names are gathered and the folder closed before any entry is visited, so deep
        // nesting does not hold one open folder per level.
        QList<QByteArray> names;
        while (const dirent* entry = ::readdir(dir)) {
            const QByteArray name(entry->d_name);
            if (name != "." && name != "..")
                names << name;
        }
        ::closedir(dir);
        // readdir gives no particular order; sorting makes the walk the same each time.
        std::sort(names.begin(), names.end());
        for (const QByteArray& name : std::as_const(names))
            visit(folder + '/' + name, name, relative);
    }

    QList<PublishFile> files;

private:
    void visit(const QByteArray& path, const QByteArray& name, const QString& parent) {
        const std::optional<QString> decoded = decodedName(name);
        // The lossy form serves only to show the entry in the list; classify skips a name that
        // does not decode.
        const QString shown = decoded.value_or(QString::fromUtf8(name));
        const QString relative = parent.isEmpty() ? shown : parent + u'/' + shown;
        // Left out without a mention, and only at the top level. A file of this name in a
        // subfolder is treated like other hidden entries.
        if (parent.isEmpty() && name == StaticIncludeFileName)
            return;
        const StaticEntry entry = rules_.classify(path, name, relative);
        switch (entry.kind) {
        case StaticEntry::Folder:
            walk(path, relative);
            break;
        case StaticEntry::File:
            add(relative, entry.localPath);
            break;
        case StaticEntry::Skipped:
            skip(relative, entry.reason);
            break;
        case StaticEntry::Failed:
            fail(relative, entry.reason);
            break;
        }
    }

    // The digest comes last, so a file that is turned down for its name is not read. The entry is
    // listed in either case, with failure telling why it is not sent.
    void add(const QString& relative, const QString& localPath) {
        PublishFile file;
        file.remotePath = relative;
        file.localPath = localPath;
        file.digestOfBytes = true;
        if (pageNames_.contains(relative)) {
            file.failure = FormatText(
                QStringLiteral("A page of the site is uploaded as '%%'; the static file is not."),
                {relative});
        } else if (!IsSafeRemotePath(relative)) {
            file.failure = FormatText(
                QStringLiteral("'%%' is not a name a file can be uploaded under."), {relative});
        } else if (const std::optional<QString> digest =
                       RegularFileDigest(localPath, &file.failure)) {
            file.digest = *digest;
        }
        files << file;
    }

    void fail(const QString& relative, const QString& reason) {
        PublishFile file;
        file.remotePath = relative;
        file.failure = reason;
        files << file;
    }

    void skip(const QString& relative, const QString& reason) {
        PublishFile file;
        file.remotePath = relative;
        file.skipped = reason;
        files << file;
    }

    StaticFolderRules rules_;
    // Held by reference: the caller's set has to outlive the walk.
    const QSet<QString>& pageNames_;
};

} // namespace

QStringList ProgramFolders() {
    const QString product = QStringLiteral("Vellaro");
    QStringList folders;
    for (const auto location :
         {QStandardPaths::AppDataLocation, QStandardPaths::AppLocalDataLocation,
          QStandardPaths::AppConfigLocation, QStandardPaths::CacheLocation})
        folders << QStandardPaths::writableLocation(location);
    // Whatever name this process runs under, the program's own folders are these.
    for (const auto location :
         {QStandardPaths::GenericDataLocation, QStandardPaths::GenericConfigLocation,
          QStandardPaths::GenericCacheLocation})
        folders << QStandardPaths::writableLocation(location) + u'/' + product;
    // writableLocation returns an empty text when it cannot determine a folder. Left in, that
    // would resolve to the current directory and protect it by accident.
    folders.removeAll(QString());
    return folders;
}

QString StaticFolderRefusal(const QString& canonicalFolder, const QStringList& protectedFolders) {
    const QString home = resolvedPath(QDir::homePath());
    const QString shown = QDir::toNativeSeparators(canonicalFolder);
    // Refuses the home folder and its parents: with home "/home/a", both "/home/a" and "/home" are
    // turned down.
    if (isInside(home, canonicalFolder))
        return FormatText(QStringLiteral("The static files folder %% is the home folder or "
                                         "holds it; it is not published. Choose the folder of "
                                         "the site's own files."),
                          {shown});
    for (const QString& folder : protectedFolders) {
        // canonicalFolder has its links resolved, so the protected folder needs the same before
        // the two are compared. It may not exist yet, which resolvedPath allows for.
        const QString resolved = resolvedPath(folder);
        if (isInside(resolved, canonicalFolder))
            return FormatText(QStringLiteral("The static files folder %% holds the program's own "
                                             "folder %%; it is not published. Choose the folder "
                                             "of the site's own files."),
                              {shown, QDir::toNativeSeparators(folder)});
        // Wherever the data folder lies (XDG_DATA_HOME may be outside the home folder), what
        // the program keeps there is its own.
        if (isInside(canonicalFolder, resolved))
            return FormatText(QStringLiteral("The static files folder %% lies in the program's "
                                             "own folder %%; it is not published. Choose the "
                                             "folder of the site's own files."),
                              {shown, QDir::toNativeSeparators(folder)});
    }
    // Below the home folder, a hidden folder keeps things such as keys and settings.
    if (isInside(canonicalFolder, home)) {
        // With home "/home/a", the folder "/home/a/.config/x" leaves "/.config/x" and so the parts
        // ".config" and "x"; the first one refuses it. Dots in the path of the home folder itself
        // are not looked at.
        const QStringList parts = canonicalFolder.mid(home.size()).split(u'/', Qt::SkipEmptyParts);
        for (const QString& part : parts)
            if (part.startsWith(u'.'))
                return FormatText(QStringLiteral("The static files folder %% lies in the hidden "
                                                 "folder %% of the home folder; it is not "
                                                 "published."),
                                  {shown, part});
    }
    return QString();
}

QList<PublishFile> CollectStaticFiles(const QString& folder, const QSet<QString>& pageNames) {
    const QFileInfo info(folder);
    const QString root = info.canonicalFilePath();
    // A refusal is returned as a single failed entry under the folder's own name, so callers need
    // no separate way to receive it.
    auto refused = [&folder](const QString& reason) {
        PublishFile file;
        file.remotePath = folder;
        file.failure = reason;
        return QList<PublishFile>{file};
    };
    if (root.isEmpty() || !info.isDir() || !info.isReadable())
        return refused(FormatText(QStringLiteral("The static files folder %% cannot be read."),
                                  {QDir::toNativeSeparators(folder)}));
    // Runs on the canonical path, so a link that leads to a protected folder is refused as well.
    if (const QString why = StaticFolderRefusal(root, ProgramFolders()); !why.isEmpty())
        return refused(why);
    StaticFolderWalk walk(root, pageNames);
    walk.walk(QFile::encodeName(root), QString());
    // The walk's order is not yet the order of whole paths: it visits folder "a" before "a.txt",
    // yet "a.txt" sorts before "a/b" because '.' comes before '/'.
    std::sort(walk.files.begin(), walk.files.end(), [](const PublishFile& a, const PublishFile& b) {
        return a.remotePath < b.remotePath;
    });
    return walk.files;
}

// Repeats for one path the steps that the walk takes, without listing any folder. A folder that
// would be refused as a whole gives an empty answer here too.
QString PublishedStaticFile(const QString& folder, const QString& relativePath) {
    const QString root = QFileInfo(folder).canonicalFilePath();
    if (root.isEmpty() || !QFileInfo(root).isDir() || !IsSafeRemotePath(relativePath) ||
        !StaticFolderRefusal(root, ProgramFolders()).isEmpty())
        return QString();
    const StaticFolderRules rules(root);
    const QStringList parts = relativePath.split(u'/');
    if (parts.first() == QLatin1String(StaticIncludeFileName))
        return QString();
    QByteArray path = QFile::encodeName(root);
    QString relative;
    // Classifies each part from the root down, since the walk reaches a file only through folders
    // it enters. For "a/b.txt", "a" must be a Folder and "b.txt" a File; a hidden, unlisted folder
    // or a link to a folder on the way ends the search.
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const QByteArray name = QFile::encodeName(parts.at(i));
        path += '/' + name;
        relative = relative.isEmpty() ? parts.at(i) : relative + u'/' + parts.at(i);
        const StaticEntry entry = rules.classify(path, name, relative);
        const bool last = i == parts.size() - 1;
        if (entry.kind != (last ? StaticEntry::File : StaticEntry::Folder))
            return QString();
        if (last)
            return entry.localPath;
    }
    return QString();
}

} // namespace vellaro
