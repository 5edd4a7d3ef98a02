// The starter sites as a user gets them: written with `vellaro-cli new`, built from another
// folder, every page valid HTML (tidy) and every link and picture found in the built site.
#include "cli_run.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

using namespace vellaro::test;

namespace {

// The macro has to be a string literal, since the compiler joins it with "/starters". The starters
// are thus read from the source tree, wherever the test runs.
const QString StartersFolder = QStringLiteral(VELLARO_SOURCE_DIR "/starters");

// An unreadable file and invalid JSON both give an empty object, so a caller sees empty values and
// has to check for them.
QJsonObject starterSource(const QString& name) {
    QFile file(QDir(StartersFolder).filePath(name + QStringLiteral("/starter.json")));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

// The name of the first site in the starter's list, which the build command is given. Any missing
// step on the way ends in an empty text.
QString siteName(const QString& starter) {
    return starterSource(starter)
        .value(QLatin1String("sites"))
        .toArray()
        .first()
        .toObject()
        .value(QLatin1String("name"))
        .toString();
}

// Every folder below "starters" counts as a starter, so a new one is tested without being
// registered here. The order by name is the one the command's list is compared with.
QStringList starterNames() {
    return QDir(StartersFolder).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
}

// An unreadable file reads as empty text, the same as an empty file.
QString readText(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The pages below folder, relative to it.
QStringList builtPages(const QString& folder) {
    QStringList pages;
    QDirIterator it(folder, {QStringLiteral("*.html"), QStringLiteral("*.htm")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        pages << QDir(folder).relativeFilePath(it.next());
    // QDirIterator promises no order; sorting makes the pages come in the same order on each run.
    pages.sort();
    return pages;
}

// Every href and src of the page whose file is not in the built site.
QStringList unresolvedReferences(const QString& root, const QString& page) {
    // One group for double-quoted and one for single-quoted values. The white space in front keeps
    // out longer names that merely end in href or src, such as data-src.
    static const QRegularExpression reference(
        QStringLiteral("\\s(?:href|src)\\s*=\\s*(?:\"([^\"]*)\"|'([^']*)')"));
    static const QRegularExpression scheme(QStringLiteral("^[a-zA-Z][a-zA-Z0-9+.-]*:"));
    QStringList missing;
    const QString text = readText(QDir(root).filePath(page));
    const QDir pageFolder = QFileInfo(QDir(root).filePath(page)).dir();
    for (auto it = reference.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        // Only one of the two groups takes part in a match and the other is empty, so joining them
        // gives the value.
        const QString value = match.captured(1) + match.captured(2);
        if (value.contains(scheme)) {
            // Only addresses of elsewhere: a site's own file is never linked absolutely here.
            if (!value.startsWith(QLatin1String("https:")) &&
                !value.startsWith(QLatin1String("mailto:")) &&
                !value.startsWith(QLatin1String("tel:")))
                missing << value;
            continue;
        }
        // Cuts off the fragment and then the query: "about.html?x=1#top" becomes "about.html".
        QString path = value.section(u'#', 0, 0).section(u'?', 0, 0);
        if (path.isEmpty())
            continue; // the page itself
        // A root-relative address breaks as soon as the site is published into a folder.
        const QString file =
            QDir::cleanPath(pageFolder.filePath(QUrl::fromPercentEncoding(path.toUtf8())));
        // The root must be an absolute path, as the resolved file is compared with it as text.
        // From posts/a.html, "../index.html" resolves to the root's index.html and passes, while
        // one more ".." leaves the site and is reported. The slash after the root keeps a
        // neighbouring folder like "out2" from counting as part of "out". A link to a folder is
        // reported too, since it is not a file.
        if (path.startsWith(u'/') || !file.startsWith(QDir(root).absolutePath() + u'/') ||
            !QFileInfo(file).isFile())
            missing << value;
    }
    return missing;
}

// The addresses of the site's own files that its sitemap and feeds hold (<loc>, <link> and
// Atom's link href), whose file is not in the built site.
QStringList unresolvedSiteAddresses(const QString& root, const QString& siteAddress) {
    // Each match fills just one of the three groups, so they can be joined as above.
    static const QRegularExpression address(
        QStringLiteral("<loc>([^<]*)</loc>|<link>([^<]*)</link>|<link [^>]*href=\"([^\"]*)\""));
    QStringList missing;
    // Looks only at the XML files directly in the root, not in folders below it.
    for (const QString& name : QDir(root).entryList({QStringLiteral("*.xml")}, QDir::Files)) {
        const QString text = readText(QDir(root).filePath(name));
        for (auto it = address.globalMatch(text); it.hasNext();) {
            const QRegularExpressionMatch match = it.next();
            const QString value = match.captured(1) + match.captured(2) + match.captured(3);
            // What follows the site's address is the path of the file, without a fragment such as
            // "#item-5". The address has to end in a slash: otherwise the rest would begin with
            // one and be taken for an absolute path.
            const QString path = value.mid(siteAddress.size()).section(u'#', 0, 0);
            if (!value.startsWith(siteAddress) || !QFileInfo(QDir(root).filePath(path)).isFile())
                missing << name + QStringLiteral(": ") + value;
        }
    }
    return missing;
}

// tidy's findings on the page; tidy 5.6 does not know aria-current yet, which HTML has.
QStringList tidyFindings(const QString& path) {
    QProcess tidy;
    // With -q and -e tidy prints only its findings and no page, and it prints them to standard
    // error, which is read below.
    tidy.start(QStringLiteral("tidy"),
               {QStringLiteral("-q"), QStringLiteral("-e"), QStringLiteral("-utf8"), path});
    // Waits a minute at most. It is also false when tidy could not be started, so that case is
    // reported as a finding and not as a valid page.
    if (!tidy.waitForFinished(60000))
        return {QStringLiteral("tidy did not end")};
    QStringList findings;
    for (const QString& line : QString::fromUtf8(tidy.readAllStandardError()).split(u'\n')) {
        // The text is judged and not tidy's exit code, because the code would also count the
        // aria-current warnings that are dropped here.
        if (!line.trimmed().isEmpty() && !line.contains(QLatin1String("\"aria-current\"")))
            findings << line;
    }
    return findings;
}

} // namespace

// Drives the command line program from outside through RunCli() and judges its exit code, its
// output and the files it leaves. What to expect is read from each starter's own starter.json, so
// the tests follow the starters when names, descriptions or addresses change. The helpers above
// return lists of problems; an empty list means the built site passed.
class TestStarterSites : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void listNamesEveryStarterWithItsSentence();
    void starterBuildsFromElsewhereIntoSoundSite_data();
    void starterBuildsFromElsewhereIntoSoundSite();
    void newRefusesToWriteOverAnything();
    void newUsageErrors_data();
    void newUsageErrors();
};

// A failure here ends the whole run, so a missing tidy is reported once with a hint and not once
// per page.
void TestStarterSites::initTestCase() {
    QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("tidy")).isEmpty(),
             "tidy is missing: scripts/install-deps installs it");
    // Guards the loops over starterNames(): with a wrong folder they would run zero times and
    // pass.
    QVERIFY(starterNames().size() >= 3);
}

void TestStarterSites::listNamesEveryStarterWithItsSentence() {
    const CliRun run = RunCli({QStringLiteral("new"), QStringLiteral("--list")});
    QCOMPARE(run.exitCode, 0);
    QStringList expected;
    for (const QString& name : starterNames()) {
        const QString description =
            starterSource(name).value(QLatin1String("description")).toString();
        // The list has one line for each starter, so a line break in a description would split its
        // entry in two.
        QVERIFY2(!description.isEmpty() && !description.contains(u'\n'), qPrintable(name));
        expected << name + QStringLiteral("  ") + description;
        // The chooser in the window shows its picture.
        QVERIFY2(
            QFileInfo(QDir(StartersFolder).filePath(name + QStringLiteral("/picture.png"))).size() >
                0,
            qPrintable(name));
    }
    // The output ends in a line break; skipping empty parts drops the empty text after it.
    QCOMPARE(run.out.split(u'\n', Qt::SkipEmptyParts), expected);
}

void TestStarterSites::starterBuildsFromElsewhereIntoSoundSite_data() {
    QTest::addColumn<QString>("starter");
    // Files the site must have: its item pages and its further list pages.
    QTest::addColumn<QStringList>("expectedFiles");
    QTest::newRow("blog") << "blog" << QStringList{"index.html", "index-2.html",
                                                   "about.html", "posts/seed-swap-on-saturday.html",
                                                   "feed.xml",   "atom.xml",
                                                   "sitemap.xml"};
    QTest::newRow("tea-shop") << "tea-shop"
                              << QStringList{"index.html", "index-2.html", "visit.html",
                                             "teas/assam-harmutty.html", "sitemap.xml"};
    QTest::newRow("portfolio") << "portfolio"
                               << QStringList{"index.html", "about.html",
                                              "work/harbour-at-dusk.html", "sitemap.xml"};
    // A starter without a row of its own above still gets one, which asks only for index.html. All
    // the other checks apply to it in full.
    for (const QString& name : starterNames())
        if (name != QLatin1String("blog") && name != QLatin1String("tea-shop") &&
            name != QLatin1String("portfolio"))
            QTest::newRow(qPrintable(name)) << name << QStringList{"index.html"};
}

void TestStarterSites::starterBuildsFromElsewhereIntoSoundSite() {
    QFETCH(QString, starter);
    QFETCH(QStringList, expectedFiles);
    QTemporaryDir dir;
    const QDir top(dir.path());
    QVERIFY(top.mkdir(QStringLiteral("elsewhere")));
    // Both commands run with this folder and not with the site's, so a path wrongly resolved
    // against the current folder would come to light.
    const CliSetting elsewhere{{}, top.filePath(QStringLiteral("elsewhere")), 60000};
    // The folder "mine" is not created here; the command has to make it.
    const QString compilation =
        top.filePath(QStringLiteral("mine/") + starter + QStringLiteral(".vl"));

    CliRun run = RunCli({QStringLiteral("new"), compilation, QStringLiteral("--starter"), starter},
                        elsewhere);
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    const QString out = top.filePath(QStringLiteral("out"));
    run = RunCli({QStringLiteral("build"), compilation, QStringLiteral("--site"), siteName(starter),
                  QStringLiteral("--output-dir"), out},
                 elsewhere);
    QVERIFY2(run.exitCode == 0, qPrintable(run.out + run.err));
    // Exit code 0 is not enough: the output must not report any file as failed or skipped either.
    QVERIFY2(!run.out.contains(QLatin1String("failed  ")) &&
                 !run.out.contains(QLatin1String("skipped")),
             qPrintable(run.out));

    for (const QString& file : expectedFiles)
        QVERIFY2(QFileInfo(QDir(out).filePath(file)).isFile(), qPrintable(file + u'\n' + run.out));
    const QString siteAddress = starterSource(starter)
                                    .value(QLatin1String("sites"))
                                    .toArray()
                                    .first()
                                    .toObject()
                                    .value(QLatin1String("address"))
                                    .toString();
    // Also catches a starter without an address. An empty one would be a prefix of every address
    // in the check that follows.
    QVERIFY(siteAddress.startsWith(QLatin1String("https://")));
    const QStringList unknown = unresolvedSiteAddresses(out, siteAddress);
    QVERIFY2(unknown.isEmpty(), qPrintable(unknown.join(u'\n')));
    const QStringList pages = builtPages(out);
    // Keeps the loop from passing on a site with hardly any pages.
    QVERIFY(pages.size() >= 3);
    for (const QString& page : pages) {
        const QString text = readText(QDir(out).filePath(page));
        // A marker still in the page would mean that the build did not fill in part of the
        // template.
        QVERIFY2(!text.contains(QLatin1String("<!--VLRO:")),
                 qPrintable(page + QStringLiteral(": marker left")));
        const QStringList missing = unresolvedReferences(out, page);
        QVERIFY2(missing.isEmpty(), qPrintable(page + QStringLiteral(": ") + missing.join(u' ')));
        const QStringList findings = tidyFindings(QDir(out).filePath(page));
        QVERIFY2(findings.isEmpty(),
                 qPrintable(page + QStringLiteral(":\n") + findings.join(u'\n')));
    }
}

// The starter brings a static/style.css of its own, and the target already holds one. The command
// must refuse as a whole: it may not write even the files that are in nobody's way.
void TestStarterSites::newRefusesToWriteOverAnything() {
    QTemporaryDir dir;
    const QDir target(dir.filePath(QStringLiteral("site")));
    QVERIFY(QDir().mkpath(target.filePath(QStringLiteral("static"))));
    const QString mine = target.filePath(QStringLiteral("static/style.css"));
    {
        // The block closes the file, so its content is on disk before the command runs.
        QFile file(mine);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("my own style");
    }
    const QString compilation = target.filePath(QStringLiteral("blog.vl"));
    const CliRun run = RunCli(
        {QStringLiteral("new"), compilation, QStringLiteral("--starter"), QStringLiteral("blog")});
    // 1 stands for a command that was understood but could not be done; wrong usage gives 2, as
    // newUsageErrors() checks.
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains(mine), qPrintable(run.err));
    QVERIFY(!QFileInfo::exists(compilation));
    // The listings show that nothing was added beside the user's file, neither the compilation nor
    // part of the starter's static folder.
    QCOMPARE(QDir(target).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
             QStringList{"static"});
    QCOMPARE(QDir(target.filePath(QStringLiteral("static")))
                 .entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
             QStringList{"style.css"});
    QCOMPARE(readText(mine), QStringLiteral("my own style"));
}

// The second column is a word the error message must contain: the missing option or argument, or,
// for an unknown starter, the name of one that exists.
void TestStarterSites::newUsageErrors_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("said");
    QTest::newRow("no starter") << QStringList{"new", "x.vl"} << "--starter";
    QTest::newRow("unknown starter") << QStringList{"new", "x.vl", "--starter", "nope"} << "blog";
    QTest::newRow("no file") << QStringList{"new", "--starter", "blog"} << "FILE";
    QTest::newRow("list with a file") << QStringList{"new", "--list", "x.vl"} << "--list";
}

void TestStarterSites::newUsageErrors() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, said);
    QTemporaryDir dir;
    const CliRun run = RunCli(arguments, {{}, dir.path(), 60000});
    QCOMPARE(run.exitCode, 2);
    QVERIFY2(run.err.contains(said), qPrintable(run.err));
    // The command ran in this folder, so a relative "x.vl" would have landed here. It must still
    // be empty after the refusal.
    QVERIFY(QDir(dir.path()).isEmpty());
}

QTEST_GUILESS_MAIN(TestStarterSites)
#include "tst_starter_sites.moc"
