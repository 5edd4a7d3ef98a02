/*
 * Brings a picture into a site's static folder and makes the tag that shows it. PlaceImage first
 * proves that the file is a readable picture, then settles its place in the folder, copies it if
 * needed, and last derives the relative source and the tag from that place. Each early return sets
 * a status of its own, and source and tag are filled only when the picture is placed.
 */
#include "image_placement.h"

#include "html_formatting.h"
#include "regular_file.h"
#include "safe_file_writer.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QStringList>
#include <QUrl>

namespace vellaro {

namespace {

const QString ImagesFolder = QStringLiteral("images");

// Only regular files are compared: whatever else lies under a name (a FIFO would never end) is
// not the same picture.
bool sameBytes(const QString& a, const QString& b) {
    // Different sizes settle the question without reading either file.
    if (QFileInfo(a).size() != QFileInfo(b).size())
        return false;
    const std::optional<QString> digestA = RegularFileDigest(a, nullptr);
    const std::optional<QString> digestB = RegularFileDigest(b, nullptr);
    // Both digests must exist: two empty optionals would compare equal, and two unreadable files
    // would pass for the same picture.
    return digestA && digestB && *digestA == *digestB;
}

// Copies in pieces through SafeFileWriter, so that a failed copy never leaves half a picture
// where a whole one was.
bool copyFile(const QString& from, const QString& to, QString* error) {
    SafeFileWriter out(to);
    if (!out.open(QIODevice::WriteOnly)) {
        *error = QStringLiteral("%1: %2").arg(to, out.errorString());
        return false;
    }
    QString reason;
    // The callback returns false on a short write, which makes the read fail as well.
    const bool read = ReadRegularFileInPieces(
        from,
        [&out](QByteArrayView piece) {
            return out.write(piece.data(), piece.size()) == piece.size();
        },
        &reason);
    if (!read) {
        *error = reason.isEmpty() ? QStringLiteral("%1: %2").arg(to, out.errorString()) : reason;
        return false;
    }
    if (!out.commit()) {
        *error = QStringLiteral("%1: %2").arg(to, out.errorString());
        return false;
    }
    return true;
}

// "x-2.png", "x-3.png", ... : the first name not taken in folder.
QString freeName(const QDir& folder, const QFileInfo& picture) {
    // Only the last suffix is split off: "a.b.png" becomes "a.b-2.png". A name without a suffix
    // gets no trailing dot.
    const QString base = picture.completeBaseName();
    const QString suffix = picture.suffix().isEmpty() ? QString() : u'.' + picture.suffix();
    for (int n = 2;; ++n) {
        const QString name = QStringLiteral("%1-%2%3").arg(base).arg(n).arg(suffix);
        if (!QFileInfo::exists(folder.filePath(name)))
            return name;
    }
}

} // namespace

// Both paths are put under "/" so that the current folder plays no part. For "images/my photo.png"
// and the page "news/index.html", the page folder is "/news", the relative path "../images/my
// photo.png" and the result "../images/my%20photo.png".
QString RelativeSourcePath(const QString& sitePath, const QString& pageUploadName) {
    const QString pageFolder =
        QFileInfo(QStringLiteral("/") + QDir::cleanPath(pageUploadName)).path();
    const QString relative =
        QDir(pageFolder).relativeFilePath(QStringLiteral("/") + QDir::cleanPath(sitePath));
    // Encoded segment by segment, because encoding the whole path would turn its slashes into
    // "%2F". The dots of ".." are left as they are.
    QStringList segments = relative.split(u'/');
    for (QString& segment : segments)
        segment = QString::fromLatin1(QUrl::toPercentEncoding(segment));
    return segments.join(u'/');
}

// Source and alt go in through one arg call, so that a "%20" in the source or a "%2" in the text
// is not taken for a place marker.
QString ImageTag(const QString& source, const QString& alt, const QSize& size) {
    QString tag = QStringLiteral("<img src=\"%1\" alt=\"%2\"")
                      .arg(EscapeHtmlAttribute(source), EscapeHtmlAttribute(alt));
    if (size.isValid())
        tag += QStringLiteral(" width=\"%1\" height=\"%2\"").arg(size.width()).arg(size.height());
    return tag + u'>';
}

ImagePlacement PlaceImage(const QString& picture, const QString& staticFolder,
                          const QString& pageUploadName, const QString& alt,
                          NameConflict conflict) {
    ImagePlacement placement;
    const QFileInfo pictureInfo(picture);
    // Its type is checked before anything reads it: a FIFO named like a picture would keep the
    // reader waiting for ever. The picture is then read from what was checked.
    QString unreadable;
    const int fd = OpenRegularFile(picture, &unreadable);
    if (fd < 0) {
        placement.status = ImagePlacement::NotAPicture;
        placement.error = QStringLiteral("%1 cannot be read as a picture: %2")
                              .arg(QDir::toNativeSeparators(picture), unreadable);
        return placement;
    }
    QFile checked;
    // The descriptor now belongs to this QFile, which closes it on the early return below too.
    checked.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle);
    QImageReader reader(&checked);
    placement.size = reader.size();
    // A picture whose size the reader cannot tell is refused as well, as the tag is to carry its
    // width and height.
    if (!reader.canRead() || !placement.size.isValid()) {
        placement.status = ImagePlacement::NotAPicture;
        placement.error = QStringLiteral("%1 cannot be read as a picture: %2")
                              .arg(QDir::toNativeSeparators(picture), reader.errorString());
        return placement;
    }
    checked.close();
    // Tested after the picture, so a bad picture is reported as such even when the site has no
    // folder; size is already filled here.
    if (staticFolder.isEmpty() || !QFileInfo(staticFolder).isDir()) {
        placement.status = ImagePlacement::NeedsStaticFolder;
        return placement;
    }

    // Both paths are canonical, so links do not hide that the picture lies inside. The added slash
    // keeps "/site/static2/x.png" from counting as inside "/site/static".
    const QString folder = QFileInfo(staticFolder).canonicalFilePath();
    const QString canonicalPicture = pictureInfo.canonicalFilePath();
    if (canonicalPicture.startsWith(folder + u'/')) {
        placement.targetPath = canonicalPicture;
        // The 1 skips the slash: "/site/static/a/x.png" in "/site/static" gives "a/x.png".
        placement.sitePath = canonicalPicture.mid(folder.size() + 1);
    } else {
        QDir images(folder + u'/' + ImagesFolder);
        placement.sitePath = ImagesFolder + u'/' + pictureInfo.fileName();
        placement.targetPath = images.filePath(pictureInfo.fileName());
        const QFileInfo target(placement.targetPath);
        const bool present = target.exists();
        if (present && !sameBytes(picture, placement.targetPath)) {
            // The paths are already set at this point, so the caller learns which file is in the
            // way.
            if (conflict == NameConflict::Ask) {
                placement.status = ImagePlacement::SameNameDiffers;
                return placement;
            }
            // Replace needs no branch: the target stays the same and the copy below writes over
            // it.
            if (conflict == NameConflict::NewName) {
                const QString name = freeName(images, pictureInfo);
                placement.sitePath = ImagesFolder + u'/' + name;
                placement.targetPath = images.filePath(name);
            }
        }
        // After a new name was chosen, present still speaks of the old one. Nothing lies at the
        // new path, so sameBytes is false and the copy goes ahead.
        if (!present || !sameBytes(picture, placement.targetPath)) {
            // Makes the images folder with any missing parents, and succeeds when it is already
            // there.
            if (!images.mkpath(QStringLiteral("."))) {
                placement.status = ImagePlacement::CopyFailed;
                placement.error = QStringLiteral("The folder %1 cannot be made.")
                                      .arg(QDir::toNativeSeparators(images.path()));
                return placement;
            }
            if (!copyFile(picture, placement.targetPath, &placement.error)) {
                placement.status = ImagePlacement::CopyFailed;
                return placement;
            }
            placement.copied = true;
        }
    }
    placement.status = ImagePlacement::Placed;
    placement.source = RelativeSourcePath(placement.sitePath, pageUploadName);
    placement.tag = ImageTag(placement.source, alt, placement.size);
    return placement;
}

} // namespace vellaro
