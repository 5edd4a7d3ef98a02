#include "clselement.h"
#include "page_writer.h"
#include "template_encoding.h"

#include <QBuffer>
#include <QRandomGenerator>
#include <QtTest>

using namespace vellaro;

Q_DECLARE_METATYPE(vellaro::TemplateEncoding)

namespace {

QString fromUnits(std::initializer_list<char16_t> units) {
    QString text;
    for (const char16_t unit : units)
        text.append(QChar(unit));
    return text;
}

QByteArray written(const QList<QStringView>& pieces, TemplateEncoding encoding) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    PageWriter out(buffer, encoding);
    for (const QStringView piece : pieces)
        out.write(piece);
    out.endLine();
    return out.finish() ? buffer.data() : QByteArray("write failed");
}

// A device that takes a few bytes and then refuses.
class FullDevice : public QIODevice {
public:
    FullDevice() { open(QIODevice::WriteOnly); }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char*, qint64) override {
        setErrorString(QStringLiteral("No space left on device"));
        return -1;
    }
};

} // namespace

class TestPageWriter : public QObject {
    Q_OBJECT
private slots:
    void piecesGiveTheBytesOfTheWholeLine_data();
    void piecesGiveTheBytesOfTheWholeLine();
    void refusedWriteIsReported();
    void replaceMarkerAsQStringReplace();
};

void TestPageWriter::piecesGiveTheBytesOfTheWholeLine_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<TemplateEncoding>("encoding");
    const QString pair = fromUnits({0xD83D, 0xDE00}); // U+1F600
    const QString mixed = QStringLiteral("a\u20ACb") + pair + QStringLiteral("\u00E9") +
                          fromUnits({0xD800}) + QStringLiteral("c") + fromUnits({0xDC00}) + pair +
                          pair + QStringLiteral("\u4E2D");
    for (const auto& [name, encoding] :
         {std::pair{"UTF-8", TemplateEncoding::Utf8},
          std::pair{"Windows-1252", TemplateEncoding::Windows1252}}) {
        QTest::addRow("%s ascii", name) << QStringLiteral("<p>plain</p>") << encoding;
        QTest::addRow("%s pairs, lone surrogates, foreign", name) << mixed << encoding;
        QTest::addRow("%s high surrogate last", name)
            << (QStringLiteral("x") + fromUnits({0xD83D})) << encoding;
        QTest::addRow("%s high surrogates in a row", name)
            << fromUnits({0xD83D, 0xD83D, 0xDE00, 0xD83D}) << encoding;
    }
}

// Cut into two and three pieces at every place, the line gives the bytes it gives whole.
void TestPageWriter::piecesGiveTheBytesOfTheWholeLine() {
    QFETCH(QString, line);
    QFETCH(TemplateEncoding, encoding);
    const QByteArray whole = EncodeTemplateText(line, encoding) + "\r\n";
    const QStringView view(line);
    QCOMPARE(written({view}, encoding), whole);
    for (qsizetype i = 0; i <= line.size(); ++i) {
        QCOMPARE(written({view.left(i), view.mid(i)}, encoding), whole);
        for (qsizetype j = i; j <= line.size(); ++j)
            QCOMPARE(
                written({view.left(i), view.mid(i, j - i), QStringView(), view.mid(j)}, encoding),
                whole);
    }
}

void TestPageWriter::refusedWriteIsReported() {
    FullDevice device;
    PageWriter out(device, TemplateEncoding::Utf8);
    out.write(QStringLiteral("text"));
    out.endLine();
    QVERIFY(!out.finish());
    QVERIFY(out.failed());
}

// Lines and markers made of few characters, so that overlaps, repeats and near misses are
// common; the result must be QString::replace's.
void TestPageWriter::replaceMarkerAsQStringReplace() {
    QRandomGenerator random(20261217);
    const QString alphabet = QStringLiteral("<!-a");
    const auto randomText = [&](int maxLength) {
        QString text;
        const int length = static_cast<int>(random.bounded(maxLength + 1));
        for (int i = 0; i < length; ++i)
            text.append(alphabet.at(static_cast<int>(random.bounded(alphabet.size()))));
        return text;
    };
    for (int round = 0; round < 20000; ++round) {
        const QString marker = randomText(4);
        const QString replacement = randomText(5);
        QString line = randomText(30);
        QString expected = line;
        if (!marker.isEmpty())
            expected.replace(marker, replacement);
        ReplaceMarker(line, marker, replacement);
        QCOMPARE(line, expected);
    }
}

QTEST_GUILESS_MAIN(TestPageWriter)
#include "tst_page_writer.moc"
