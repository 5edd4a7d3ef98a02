// Dropping files on the value box: only local files that are pictures are taken.
#include "file_bytes.h"
#include "picture_drop.h"

#include <QImage>
#include <QMimeData>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

using namespace vellaro;
using namespace vellaro::test;

// Puts real pictures and decoys in a temporary folder, hands them to PictureFilesIn as dropped
// URLs and compares the paths it returns.
class TestPictureDrop : public QObject {
    Q_OBJECT
private slots:
    void onlyLocalPictures();
};

void TestPictureDrop::onlyLocalPictures() {
    QTemporaryDir dir;
    QImage image(3, 2, QImage::Format_RGB32);
    image.fill(Qt::red);
    QVERIFY(image.save(dir.filePath("a.png")));
    QVERIFY(image.save(dir.filePath("b.jpg"), "JPEG"));
    // A picture's suffix on plain text: the name alone must not be enough.
    WriteFixture(dir.filePath("notes.png"), "text, not a picture");
    WriteFixture(dir.filePath("page.html"), "<p>x</p>");

    QMimeData data;
    // b.jpg comes before a.png on purpose: the result must keep the order of the drop, not sort
    // it. The folder itself is dropped last and must be left out.
    data.setUrls({QUrl::fromLocalFile(dir.filePath("b.jpg")),
                  QUrl::fromLocalFile(dir.filePath("notes.png")), QUrl("https://example.org/c.png"),
                  QUrl::fromLocalFile(dir.filePath("page.html")),
                  QUrl::fromLocalFile(dir.filePath("missing.png")),
                  QUrl::fromLocalFile(dir.filePath("a.png")), QUrl::fromLocalFile(dir.path())});
    QCOMPARE(PictureFilesIn(data), (QStringList{dir.filePath("b.jpg"), dir.filePath("a.png")}));

    QMimeData text;
    text.setText("a.png");
    QVERIFY(PictureFilesIn(text).isEmpty());
}

QTEST_MAIN(TestPictureDrop)
#include "tst_picture_drop.moc"
