/*
 * Keeps the local files of a drop that an image reader recognises; an empty list means there is
 * nothing here to insert.
 */
#include "picture_drop.h"

#include <QFileInfo>
#include <QImageReader>
#include <QMimeData>
#include <QUrl>

namespace vellaro {

QStringList PictureFilesIn(const QMimeData& data) {
    QStringList pictures;
    if (!data.hasUrls())
        return pictures;
    for (const QUrl& url : data.urls()) {
        if (!url.isLocalFile())
            continue;
        const QString path = url.toLocalFile();
        // canRead makes only a quick test, without decoding the picture.
        if (QFileInfo(path).isFile() && QImageReader(path).canRead())
            pictures << path;
    }
    return pictures;
}

} // namespace vellaro
