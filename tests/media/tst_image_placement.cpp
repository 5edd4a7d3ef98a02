// Insert image: where a picture lands in the site's static folder, its path relative to the
// page's upload folder, its real size, and a different file of the same name left alone unless
// the user says otherwise.
#include "file_bytes.h"
#include "image_placement.h"

#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <QtTest>
#include <sys/stat.h>
#include <unistd.h>

using namespace vellaro;
using namespace vellaro::test;

namespace {

// Makes the parent folders first, because QImage::save does not create them. A failed save ends
// the whole run through qFatal: a QVERIFY in a helper would only return from the helper, and the
// test would go on without its picture.
void writePng(const QString& path, int width, int height, QRgb colour) {
    QDir().mkpath(QFileInfo(path).path());
    QImage image(width, height, QImage::Format_RGB32);
    // A new QImage holds uninitialised pixels, so the fill is what makes the content predictable.
    // Tests that need two different files pass different colours or sizes.
    image.fill(colour);
    if (!image.save(path, "PNG"))
        qFatal("cannot write %s", qPrintable(path));
}

} // namespace

// Qt Test runs the private slots as tests, except that a slot ending in _data supplies the rows
// for the slot it is named after, and init runs before each test and each row.
class TestImagePlacement : public QObject {
    Q_OBJECT
private slots:
    void init();
    void relativePaths_data();
    void relativePaths();
    void tagEscapesItsTexts();
    void pictureOutsideIsCopied();
    void pictureInsideStaysWhereItIs();
    void samePictureAgainIsNotCopied();
    void differentFileOfTheSameName();
    void relativeStaticFolder();
    void refusals();
    void onlyRegularFilesAreRead_data();
    void onlyRegularFilesAreRead();

private:
    // Usable only once init has set dir_. The name is just joined to the temporary folder, so it
    // may point at something that does not exist yet.
    QString path(const QString& name) const { return dir_->filePath(name); }
    // Owns the folder of the current test; replacing or destroying it deletes the folder with
    // everything inside.
    std::unique_ptr<QTemporaryDir> dir_;
};

// Every test and every data row starts with a fresh folder holding an empty site. The images
// folder is left out on purpose: tests of refused or uncopied pictures check that it still does
// not exist afterwards.
void TestImagePlacement::init() {
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
    QVERIFY(QDir().mkpath(path("site")));
}

void TestImagePlacement::relativePaths_data() {
    QTest::addColumn<QString>("sitePath");
    QTest::addColumn<QString>("uploadName");
    QTest::addColumn<QString>("source");
    QTest::newRow("page at the top") << "images/x.png"
                                     << "index.html"
                                     << "images/x.png";
    QTest::newRow("page in a folder") << "images/x.png"
                                      << "news/index.html"
                                      << "../images/x.png";
    // Each folder above the page costs one step up: a/b/page.html lies two deep, hence two "../".
    QTest::newRow("page two folders down") << "images/x.png"
                                           << "a/b/page.html"
                                           << "../../images/x.png";
    // The folder shared by page and picture drops out, leaving the bare file name.
    QTest::newRow("page beside the picture") << "images/x.png"
                                             << "images/gallery.html"
                                             << "x.png";
    QTest::newRow("picture in a subfolder of the static folder") << "img/sub/y.jpg"
                                                                 << "news/index.html"
                                                                 << "../img/sub/y.jpg";
    // A raw # would start the URL's fragment and cut the path short, so it becomes %23 and a space
    // %20, while the slash between folders stays as it is.
    QTest::newRow("names a URL must encode") << "images/my photo #1.png"
                                             << "index.html"
                                             << "images/my%20photo%20%231.png";
    // The "." and the empty part between the two slashes are not folders. Only news counts, so
    // there is one "../" and not three.
    QTest::newRow("upload name with ./") << "images/x.png"
                                         << "./news//index.html"
                                         << "../images/x.png";
}

void TestImagePlacement::relativePaths() {
    QFETCH(QString, sitePath);
    QFETCH(QString, uploadName);
    QFETCH(QString, source);
    QCOMPARE(RelativeSourcePath(sitePath, uploadName), source);
}

void TestImagePlacement::tagEscapesItsTexts() {
    // The double quotes matter most here, since a raw one would end the alt attribute early.
    QCOMPARE(ImageTag("images/x.png", "A \"big\" <cat> & 'dog'", QSize(7, 3)),
             QStringLiteral("<img src=\"images/x.png\" alt=\"A &quot;big&quot; &lt;cat&gt; &amp; "
                            "&#39;dog&#39;\" width=\"7\" height=\"3\">"));
    // A default QSize is invalid (-1 by -1), so width and height are left out, while alt is
    // written even when empty.
    QCOMPARE(ImageTag("x.svg", "", QSize()), QStringLiteral("<img src=\"x.svg\" alt=\"\">"));
}

void TestImagePlacement::pictureOutsideIsCopied() {
    writePng(path("outside/x.png"), 7, 3, qRgb(200, 10, 10));
    const ImagePlacement placed =
        PlaceImage(path("outside/x.png"), path("site"), "news/index.html", "Red & wide");
    QCOMPARE(placed.status, ImagePlacement::Placed);
    QVERIFY(placed.copied);
    QCOMPARE(placed.sitePath, QStringLiteral("images/x.png"));
    // Canonical paths have links resolved, so the comparison holds even if the temporary folder
    // itself is reached through one.
    QCOMPARE(QFileInfo(placed.targetPath).canonicalFilePath(),
             QFileInfo(path("site/images/x.png")).canonicalFilePath());
    // Equal bytes mean the file was copied as it is, not decoded and saved again.
    QCOMPARE(FileBytes(path("site/images/x.png")), FileBytes(path("outside/x.png")));
    QCOMPARE(placed.size, QSize(7, 3));
    QCOMPARE(placed.source, QStringLiteral("../images/x.png"));
    QCOMPARE(placed.tag, QStringLiteral("<img src=\"../images/x.png\" alt=\"Red &amp; wide\" "
                                        "width=\"7\" height=\"3\">"));
}

void TestImagePlacement::pictureInsideStaysWhereItIs() {
    writePng(path("site/img/sub/y.png"), 4, 9, qRgb(0, 0, 255));
    const ImagePlacement placed =
        PlaceImage(path("site/img/sub/y.png"), path("site"), "news/index.html", "Blue");
    QCOMPARE(placed.status, ImagePlacement::Placed);
    QVERIFY(!placed.copied);
    QCOMPARE(placed.sitePath, QStringLiteral("img/sub/y.png"));
    QVERIFY(!QFileInfo::exists(path("site/images")));
    QCOMPARE(
        placed.tag,
        QStringLiteral("<img src=\"../img/sub/y.png\" alt=\"Blue\" width=\"4\" height=\"9\">"));

    // Reached through a link to the static folder, it is still inside.
    QVERIFY(QFile::link(path("site"), path("link")));
    // The text of this path does not begin with the site's path, so inside or outside has to be
    // decided on resolved paths. The result is still relative to the static folder, with no trace
    // of the link.
    const ImagePlacement linked =
        PlaceImage(path("link/img/sub/y.png"), path("site"), "index.html", "Blue");
    QCOMPARE(linked.status, ImagePlacement::Placed);
    QVERIFY(!linked.copied);
    QCOMPARE(linked.source, QStringLiteral("img/sub/y.png"));
}

void TestImagePlacement::samePictureAgainIsNotCopied() {
    writePng(path("outside/x.png"), 5, 5, qRgb(1, 2, 3));
    // The first call has to copy, or the second would prove nothing.
    QVERIFY(PlaceImage(path("outside/x.png"), path("site"), "index.html", "").copied);
    // The target name is now taken, but by identical content, so this counts as placed and not as
    // a name conflict.
    const ImagePlacement again = PlaceImage(path("outside/x.png"), path("site"), "index.html", "");
    QCOMPARE(again.status, ImagePlacement::Placed);
    QVERIFY(!again.copied);
    QCOMPARE(again.source, QStringLiteral("images/x.png"));
}

void TestImagePlacement::differentFileOfTheSameName() {
    writePng(path("outside/x.png"), 6, 2, qRgb(9, 9, 9));
    writePng(path("site/images/x.png"), 3, 3, qRgb(250, 250, 250));
    // Kept before the first call so that later steps can show the site's own file was not touched.
    const QByteArray theirs = FileBytes(path("site/images/x.png"));

    // With no NameConflict argument a differing file stops the placement: the status reports it,
    // no tag is made and nothing is overwritten.
    const ImagePlacement asked = PlaceImage(path("outside/x.png"), path("site"), "index.html", "");
    QCOMPARE(asked.status, ImagePlacement::SameNameDiffers);
    QVERIFY(asked.tag.isEmpty());
    QCOMPARE(FileBytes(path("site/images/x.png")), theirs);

    // The number goes before the extension, giving x-2.png, and the size reported is that of the
    // new picture, 6 by 2, not of the 3 by 3 one that kept the name.
    const ImagePlacement renamed =
        PlaceImage(path("outside/x.png"), path("site"), "index.html", "", NameConflict::NewName);
    QCOMPARE(renamed.status, ImagePlacement::Placed);
    QCOMPARE(renamed.sitePath, QStringLiteral("images/x-2.png"));
    QCOMPARE(FileBytes(path("site/images/x-2.png")), FileBytes(path("outside/x.png")));
    QCOMPARE(FileBytes(path("site/images/x.png")), theirs);
    QCOMPARE(renamed.size, QSize(6, 2));

    // Has to come last, because it overwrites the file the earlier steps compare with.
    const ImagePlacement replaced =
        PlaceImage(path("outside/x.png"), path("site"), "index.html", "", NameConflict::Replace);
    QCOMPARE(replaced.status, ImagePlacement::Placed);
    QVERIFY(replaced.copied);
    QCOMPARE(replaced.sitePath, QStringLiteral("images/x.png"));
    QCOMPARE(FileBytes(path("site/images/x.png")), FileBytes(path("outside/x.png")));
}

void TestImagePlacement::relativeStaticFolder() {
    // A site's folder is kept relative to the folder the program runs in.
    writePng(path("outside/x.png"), 2, 4, qRgb(5, 5, 5));
    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(dir_->path()));
    const ImagePlacement placed = PlaceImage(path("outside/x.png"), "site", "index.html", "");
    // The current folder belongs to the whole process. It is restored before any check, since a
    // failing QCOMPARE returns at once and would leave later tests running in a folder that is
    // about to be deleted.
    QDir::setCurrent(previous);
    QCOMPARE(placed.status, ImagePlacement::Placed);
    QVERIFY(placed.copied);
    QCOMPARE(FileBytes(path("site/images/x.png")), FileBytes(path("outside/x.png")));
    QCOMPARE(placed.tag,
             QStringLiteral("<img src=\"images/x.png\" alt=\"\" width=\"2\" height=\"4\">"));
}

void TestImagePlacement::refusals() {
    QVERIFY(QDir().mkpath(path("outside")));
    // The extension says PNG but the content is text, so the content must decide.
    WriteFixture(path("outside/notes.png"), "not a picture at all");
    const ImagePlacement text =
        PlaceImage(path("outside/notes.png"), path("site"), "index.html", "");
    QCOMPARE(text.status, ImagePlacement::NotAPicture);
    QVERIFY(text.error.contains("notes.png"));
    QVERIFY(!QFileInfo::exists(path("site/images")));

    const ImagePlacement missing = PlaceImage(path("nowhere.png"), path("site"), "index.html", "");
    QCOMPARE(missing.status, ImagePlacement::NotAPicture);

    // A valid picture, so that the static folder, first empty and then nonexistent, is the only
    // reason left to refuse.
    writePng(path("outside/x.png"), 2, 2, qRgb(0, 0, 0));
    QCOMPARE(PlaceImage(path("outside/x.png"), QString(), "index.html", "").status,
             ImagePlacement::NeedsStaticFolder);
    QCOMPARE(PlaceImage(path("outside/x.png"), path("no-such-folder"), "index.html", "").status,
             ImagePlacement::NeedsStaticFolder);
}

void TestImagePlacement::onlyRegularFilesAreRead_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("FIFO") << "FIFO";
    QTest::newRow("link to /dev/zero") << "link to /dev/zero";
    QTest::newRow("directory") << "directory";
}

// Nothing opens a picture before its type is known: a FIFO named like one would keep the
// window waiting for ever, a device would never end.
void TestImagePlacement::onlyRegularFilesAreRead() {
    QFETCH(QString, kind);
    const QString picture = path("outside/photo.png");
    QVERIFY(QDir().mkpath(path("outside")));
    // mkfifo and symlink take bytes in the file system's encoding, not a QString. The named array
    // also keeps the constData pointers valid.
    const QByteArray name = QFile::encodeName(picture);
    // Any kind other than the first two ends up as a directory, so a new row needs its own branch
    // here.
    if (kind == QLatin1String("FIFO"))
        QCOMPARE(::mkfifo(name.constData(), 0600), 0);
    else if (kind == QLatin1String("link to /dev/zero"))
        QCOMPARE(::symlink("/dev/zero", name.constData()), 0);
    else
        QVERIFY(QDir().mkpath(picture));

    // Nobody writes to the FIFO, so opening it for reading would block here and the test would
    // hang instead of failing.
    const ImagePlacement placed = PlaceImage(picture, path("site"), "index.html", "");
    QCOMPARE(placed.status, ImagePlacement::NotAPicture);
    // The status alone is not enough, as text posing as a picture gets the same one. The message
    // shows that the file's type was the reason.
    QVERIFY2(placed.error.contains(QStringLiteral("Not a regular file")), qPrintable(placed.error));
    QVERIFY2(placed.error.contains(QStringLiteral("photo.png")), qPrintable(placed.error));
    QVERIFY(!QFileInfo::exists(path("site/images")));
}

// Runs with a QCoreApplication and no window system, which is enough for QImage. The moc include
// below is needed because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestImagePlacement)
#include "tst_image_placement.moc"
