#pragma once

#include <QSize>
#include <QString>

namespace vellaro {

// The path, relative to the folder the page is uploaded to, of a file that lies at sitePath
// ("images/x.png", '/' between folders) in the site: the static files folder is the site's top,
// as publishing uploads it, and the page goes to its upload name ("news/index.html"). Each
// segment is percent-encoded as a URL path needs ("my photo.png" -> "my%20photo.png").
QString RelativeSourcePath(const QString& sitePath, const QString& pageUploadName);

// <img src="SRC" alt="ALT" width="W" height="H">, src and alt escaped for an attribute; without
// a valid size the width and height are left out.
QString ImageTag(const QString& source, const QString& alt, const QSize& size);

// What to do when the static folder already holds a different file of the picture's name.
enum class NameConflict {
    Ask,     // nothing is copied; the outcome says so, for the user to choose
    Replace, // the file there is replaced
    NewName, // the picture is copied under the first free name "x-2.png", "x-3.png", ...
};

struct ImagePlacement {
    enum Status {
        Placed,            // the picture is in the static folder; tag is ready
        NeedsStaticFolder, // the site has no static files folder: one must be chosen first
        SameNameDiffers,   // a different file of that name is there (NameConflict::Ask)
        NotAPicture,       // the file cannot be read as a picture; nothing was copied
        CopyFailed,        // the copy could not be written; error says why
    };
    Status status = NotAPicture;
    // Where the picture is (or would be) in the static folder, and that path inside the site.
    QString targetPath;
    QString sitePath;
    bool copied = false;
    QSize size;     // the picture's real pixel size
    QString source; // sitePath relative to the page's upload folder
    QString tag;    // the <img> to insert
    QString error;  // for NotAPicture and CopyFailed, in words
};

// Brings a picture into the site for a page and makes its tag. A picture inside the static
// folder (symbolic links resolved) stays where it is; one outside goes to "images/" beneath the
// folder, created when missing, unless the very same bytes are there already. staticFolder is
// the site's folder as StaticFilesFolder gives it (a relative one from the current folder), or
// empty when the site has none.
ImagePlacement PlaceImage(const QString& picture, const QString& staticFolder,
                          const QString& pageUploadName, const QString& alt,
                          NameConflict conflict = NameConflict::Ask);

} // namespace vellaro
