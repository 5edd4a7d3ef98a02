#include "static_files.h"

#include "curl_upload_session.h"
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

bool isInside(const QString& path, const QString& folder) {
    return path == folder || path.startsWith(folder.endsWith(u'/') ? folder : folder + u'/');
}

// The canonical form of a path that may not exist yet: its longest existing part resolved.
QString resolvedPath(const QString& path) {
    QString existing = QDir::cleanPath(QDir(path).absolutePath());
    QString rest;
    while (!existing.isEmpty() && !QFileInfo::exists(existing)) {
        const qsizetype slash = existing.lastIndexOf(u'/');
        if (slash <= 0)
            return QDir::cleanPath(path);
        rest = existing.mid(slash) + rest;
        existing = existing.left(slash);
    }
    const QString canonical = QFileInfo(existing).canonicalFilePath();
    return (canonical.isEmpty() ? existing : canonical) + rest;
}

std::optional<QString> decodedName(const QByteArray& name) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(name);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

class StaticFolderWalk {
public:
    StaticFolderWalk(const QString& root, const QSet<QString>& pageNames)
        : root_(root), pageNames_(pageNames) {
        readIncludeList();
    }

    void walk(const QByteArray& folder, const QString& relative) {
        DIR* dir = ::opendir(folder.constData());
        if (!dir) {
            const int error = errno;
            fail(relative, FormatText(QStringLiteral("Cannot read the folder %%: %%"),
                                      {QDir::toNativeSeparators(QFile::decodeName(folder)),
                                       QString::fromLocal8Bit(std::strerror(error))}));
            return;
        }
        QList<QByteArray> names;
        while (const dirent* entry = ::readdir(dir)) {
            const QByteArray name(entry->d_name);
            if (name != "." && name != "..")
                names << name;
        }
        ::closedir(dir);
        std::sort(names.begin(), names.end());
        for (const QByteArray& name : std::as_const(names))
            visit(folder + '/' + name, name, relative);
    }

    QList<PublishFile> files;

private:
    void visit(const QByteArray& path, const QByteArray& name, const QString& parent) {
        const std::optional<QString> decoded = decodedName(name);
        const QString shown = decoded.value_or(QString::fromUtf8(name));
        const QString relative = parent.isEmpty() ? shown : parent + u'/' + shown;
        if (!decoded) {
            skip(relative, QStringLiteral("The name is not valid UTF-8, so it cannot be given to "
                                          "a server; rename it to publish it."));
            return;
        }
        if (parent.isEmpty() && name == StaticIncludeFileName)
            return;
        if (name.startsWith('.') && !isListed(relative)) {
            skip(relative, FormatText(QStringLiteral("Hidden; list it in %% to publish it."),
                                      {QString::fromLatin1(StaticIncludeFileName)}));
            return;
        }
        struct stat info {};
        if (::lstat(path.constData(), &info) != 0) {
            fail(relative, FormatText(QStringLiteral("Cannot read %%: %%"),
                                      {QDir::toNativeSeparators(QFile::decodeName(path)),
                                       QString::fromLocal8Bit(std::strerror(errno))}));
            return;
        }
        if (S_ISDIR(info.st_mode)) {
            walk(path, relative);
            return;
        }
        if (S_ISLNK(info.st_mode)) {
            visitLink(path, relative);
            return;
        }
        if (!S_ISREG(info.st_mode)) {
            fail(relative, NotRegularFileText());
            return;
        }
        add(relative, QFile::decodeName(path));
    }

    void visitLink(const QByteArray& path, const QString& relative) {
        char resolved[PATH_MAX];
        if (!::realpath(path.constData(), resolved)) {
            fail(relative, QStringLiteral("The link leads nowhere."));
            return;
        }
        const QString target = QFile::decodeName(resolved);
        if (!isInside(target, root_)) {
            fail(relative,
                 FormatText(QStringLiteral("The link leads outside the static files folder, to "
                                           "%%; only what lies inside the folder is published."),
                            {QDir::toNativeSeparators(target)}));
            return;
        }
        struct stat info {};
        if (::stat(resolved, &info) != 0) {
            fail(relative, QStringLiteral("The link leads nowhere."));
            return;
        }
        if (S_ISDIR(info.st_mode)) {
            skip(relative, QStringLiteral("A link to a folder; links to folders are not "
                                          "followed."));
            return;
        }
        if (!S_ISREG(info.st_mode)) {
            fail(relative, NotRegularFileText());
            return;
        }
        add(relative, target);
    }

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

    bool isListed(const QString& relative) const {
        for (QString path = relative; !path.isEmpty();) {
            if (listed_.contains(path))
                return true;
            const qsizetype slash = path.lastIndexOf(u'/');
            path = slash < 0 ? QString() : path.left(slash);
        }
        return false;
    }

    void readIncludeList() {
        const QString path = root_ + u'/' + QString::fromLatin1(StaticIncludeFileName);
        if (!QFileInfo::exists(path))
            return;
        const int fd = OpenRegularFile(path, nullptr);
        if (fd < 0)
            return;
        QByteArray bytes(IncludeListBytes, Qt::Uninitialized);
        qint64 got = 0;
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
        bytes.truncate(got);
        for (const QByteArray& raw : bytes.split('\n')) {
            QString line = QString::fromUtf8(raw).trimmed();
            if (line.isEmpty() || line.startsWith(u'#'))
                continue;
            while (line.endsWith(u'/'))
                line.chop(1);
            while (line.startsWith(QLatin1String("./")))
                line = line.mid(2);
            if (IsSafeRemotePath(line))
                listed_.insert(line);
        }
    }

    QString root_;
    const QSet<QString>& pageNames_;
    QSet<QString> listed_;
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
    folders.removeAll(QString());
    return folders;
}

QString StaticFolderRefusal(const QString& canonicalFolder, const QStringList& protectedFolders) {
    const QString home = resolvedPath(QDir::homePath());
    const QString shown = QDir::toNativeSeparators(canonicalFolder);
    if (isInside(home, canonicalFolder))
        return FormatText(QStringLiteral("The static files folder %% is the home folder or "
                                         "holds it; it is not published. Choose the folder of "
                                         "the site's own files."),
                          {shown});
    for (const QString& folder : protectedFolders) {
        if (isInside(resolvedPath(folder), canonicalFolder))
            return FormatText(QStringLiteral("The static files folder %% holds the program's own "
                                             "folder %%; it is not published. Choose the folder "
                                             "of the site's own files."),
                              {shown, QDir::toNativeSeparators(folder)});
    }
    // Below the home folder, a hidden folder keeps things such as keys and settings.
    if (isInside(canonicalFolder, home)) {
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
    auto refused = [&folder](const QString& reason) {
        PublishFile file;
        file.remotePath = folder;
        file.failure = reason;
        return QList<PublishFile>{file};
    };
    if (root.isEmpty() || !info.isDir() || !info.isReadable())
        return refused(FormatText(QStringLiteral("The static files folder %% cannot be read."),
                                  {QDir::toNativeSeparators(folder)}));
    if (const QString why = StaticFolderRefusal(root, ProgramFolders()); !why.isEmpty())
        return refused(why);
    StaticFolderWalk walk(root, pageNames);
    walk.walk(QFile::encodeName(root), QString());
    std::sort(walk.files.begin(), walk.files.end(), [](const PublishFile& a, const PublishFile& b) {
        return a.remotePath < b.remotePath;
    });
    return walk.files;
}

} // namespace vellaro
