// The desktop entry, the file type and the software centre's metadata: valid by the tools that
// read them, and telling the same story as each other and as the programs.
#include "cli_run.h"

#include <QDomDocument>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QtTest>

using namespace vellaro::test;

namespace {

// The path comes from a macro set when the test is built, so the files checked are those of the
// source tree, not installed copies.
QString packagingFile(const QString& name) {
    return QStringLiteral(VELLARO_SOURCE_DIR "/packaging/") + name;
}

// A file that cannot be opened gives an empty string and no error of its own; the tests notice it
// when the value they look for comes back empty.
QString readText(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// An unreadable file leaves the document null. Looking up children and attributes of a null
// element is harmless in QtXml and ends in an empty string, so callers chain their lookups and let
// the final comparison fail.
QDomDocument readXml(const QString& path) {
    QDomDocument document;
    QFile file(path);
    if (file.open(QIODevice::ReadOnly))
        document.setContent(&file);
    return document;
}

// A key of the desktop entry's main group.
QString desktopValue(const QString& key) {
    // MultilineOption lets ^ and $ match at each line instead of just at the ends of the file. The
    // key may hold letters only, so a translated line such as "Name[de]=..." is passed over and
    // cannot stand in for the plain key.
    static const QRegularExpression line(QStringLiteral("^([A-Za-z]+)=(.*)$"),
                                         QRegularExpression::MultilineOption);
    auto matches = line.globalMatch(readText(packagingFile(QStringLiteral("vellaro.desktop"))));
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        if (match.captured(1) == key)
            return match.captured(2);
    }
    // An absent key and a key with nothing after its "=" both come back as an empty string.
    return {};
}

// The program prints its name before the number, so "vellaro-cli 1.2.3" with its line end becomes
// "1.2.3", the bare form that the packaging files are compared with.
QString programVersion() {
    const CliRun run = RunCli({QStringLiteral("--version")});
    return run.out.trimmed().remove(QStringLiteral("vellaro-cli "));
}

} // namespace

class TestDesktopMetadata : public QObject {
    Q_OBJECT
private slots:
    void toolsAcceptTheFiles_data();
    void toolsAcceptTheFiles();
    void fileTypeIsTheSameEverywhere();
    void metadataLaunchesTheDesktopEntry();
    void versionIsTheSameEverywhere_data();
    void versionIsTheSameEverywhere();
};

// Each row is one program with its arguments. The option --no-net keeps appstreamcli from checking
// web addresses, so the result does not depend on a connection, and --pedantic makes it report the
// smallest issues too.
void TestDesktopMetadata::toolsAcceptTheFiles_data() {
    QTest::addColumn<QString>("program");
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("metainfo") << "appstreamcli"
                              << QStringList{"validate", "--no-net", "--pedantic",
                                             packagingFile("vellaro.metainfo.xml")};
    QTest::newRow("desktop entry")
        << "desktop-file-validate" << QStringList{packagingFile("vellaro.desktop")};
}

void TestDesktopMetadata::toolsAcceptTheFiles() {
    QFETCH(QString, program);
    QFETCH(QStringList, arguments);
    QProcess tool;
    // With both channels merged, one read gets whatever the tool wrote, whether to standard output
    // or to standard error. The failure message and the check for silence below both rely on that.
    tool.setProcessChannelMode(QProcess::MergedChannels);
    tool.start(program, arguments);
    // The wait fails when the tool is not installed as well as when it takes longer than 60
    // seconds.
    QVERIFY2(tool.waitForFinished(60000), qPrintable(program + QStringLiteral(" did not run")));
    const QString output = QString::fromUtf8(tool.readAll());
    // An exit code means something only after a normal exit, so a crash has to be ruled out
    // separately.
    QVERIFY2(tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0, qPrintable(output));
    // desktop-file-validate prints hints while passing; any line is a finding.
    if (program == QLatin1String("desktop-file-validate"))
        QCOMPARE(output, QString());
}

// The type is read once from the MIME definition, pinned to its literal value, and then used as
// the yardstick for the other two files.
void TestDesktopMetadata::fileTypeIsTheSameEverywhere() {
    const QDomDocument mime = readXml(packagingFile(QStringLiteral("vellaro-mime.xml")));
    const QString type = mime.documentElement()
                             .firstChildElement(QStringLiteral("mime-type"))
                             .attribute(QStringLiteral("type"));
    QCOMPARE(type, QStringLiteral("application/x-vellaro-compilation"));
    // Lists in a desktop entry end each item with a semicolon. Comparing the whole value also
    // means that no second type may be listed.
    QCOMPARE(desktopValue(QStringLiteral("MimeType")), type + u';');

    const QDomDocument metainfo = readXml(packagingFile(QStringLiteral("vellaro.metainfo.xml")));
    const QDomElement provides =
        metainfo.documentElement().firstChildElement(QStringLiteral("provides"));
    QCOMPARE(provides.firstChildElement(QStringLiteral("mediatype")).text(), type);
}

void TestDesktopMetadata::metadataLaunchesTheDesktopEntry() {
    const QDomElement component =
        readXml(packagingFile(QStringLiteral("vellaro.metainfo.xml"))).documentElement();
    QCOMPARE(component.firstChildElement(QStringLiteral("launchable")).text(),
             QStringLiteral("vellaro.desktop"));
    // A launcher replaces %f with the path of a single file, which is how a double-clicked
    // compilation reaches the program.
    QCOMPARE(desktopValue(QStringLiteral("Exec")), QStringLiteral("vellaro %f"));
    QCOMPARE(desktopValue(QStringLiteral("Icon")), QStringLiteral("vellaro"));
    // The Icon value is a bare name without folder or extension, so the picture behind it has to
    // be looked for separately.
    QVERIFY(QFile::exists(packagingFile(QStringLiteral("vellaro.svg"))));
}

void TestDesktopMetadata::versionIsTheSameEverywhere_data() {
    QTest::addColumn<QString>("where");
    QTest::addColumn<QString>("version");
    // The first release element in document order counts as the newest; versions are not compared,
    // so a new release must be added at the top.
    const QDomElement newest = readXml(packagingFile(QStringLiteral("vellaro.metainfo.xml")))
                                   .documentElement()
                                   .firstChildElement(QStringLiteral("releases"))
                                   .firstChildElement(QStringLiteral("release"));
    QTest::newRow("newest release of the metainfo")
        << "metainfo" << newest.attribute(QStringLiteral("version"));
    // Without MultilineOption the ^ matches just at the start of the text, which picks the topmost
    // entry: "vellaro (1.2.3) ..." gives "1.2.3".
    static const QRegularExpression changelog(QStringLiteral("^vellaro \\(([^)]+)\\)"));
    QTest::newRow("newest changelog entry")
        << "changelog"
        << changelog.match(readText(packagingFile(QStringLiteral("changelog")))).captured(1);
    // The title line may follow comment lines, hence MultilineOption here. A line like .TH NAME 1
    // DATE "Vellaro 1.2.3" gives "1.2.3".
    static const QRegularExpression title(QStringLiteral("^\\.TH \\S+ 1 \\S+ \"Vellaro ([^\"]+)\""),
                                          QRegularExpression::MultilineOption);
    for (const char* page : {"vellaro.1", "vellaro-cli.1"})
        QTest::newRow(page) << page
                            << title
                                   .match(readText(packagingFile(QStringLiteral("man/") +
                                                                 QString::fromLatin1(page))))
                                   .captured(1);
}

void TestDesktopMetadata::versionIsTheSameEverywhere() {
    QFETCH(QString, where);
    QFETCH(QString, version);
    const QString program = programVersion();
    // A version that could not be read is empty too, so without this check a program that printed
    // nothing would agree with a missing file.
    QVERIFY(!program.isEmpty());
    QVERIFY2(version == program, qPrintable(where + QStringLiteral(": ") + version +
                                            QStringLiteral(" but the program is ") + program));
}

QTEST_GUILESS_MAIN(TestDesktopMetadata)
#include "tst_desktop_metadata.moc"
