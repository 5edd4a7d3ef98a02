// The FTP client script, the reading of the client's output, and one run of the client with
// its private script.
#include "fake_ftp_client.h"
#include "ftp_client_run.h"
#include "ftp_script.h"
#include "ftp_transcript.h"

#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace vellaro;
using namespace vellaro::test;

namespace {

constexpr QFileDevice::Permissions OthersBits = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                                QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                                QFileDevice::WriteOther | QFileDevice::ExeOther;

// A complete set of values that passes FtpScriptProblem(); tests change single fields of it. The
// password must not occur in the other fields, as later tests search the output and the disk for
// it. The local file is merely named and need not exist.
FtpScriptValues sampleValues() {
    FtpScriptValues values;
    values.host = QStringLiteral("ftp.example.org");
    values.port = 21;
    values.user = QStringLiteral("alice");
    values.password = QStringLiteral("s3cret");
    values.localFile = QStringLiteral("/tmp/IMGab12cd.tmp.htm");
    values.remoteFile = QStringLiteral("index.htm");
    return values;
}

} // namespace

class TestFtpScript : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void scriptLines_data();
    void scriptLines();
    void scriptArgumentsAreEscaped_data();
    void scriptArgumentsAreEscaped();
    void emptyUserNameIsRefused();
    void lineBreakInAnyValue_data();
    void lineBreakInAnyValue();
    void scriptBytesEndInLfAndUseSystemEncoding();

    void transcript_data();
    void transcript();
    void errorReplies_data();
    void errorReplies();
    void maskSecret_data();
    void maskSecret();
    void maskClientOutputKeepsReplyCodes_data();
    void maskClientOutputKeepsReplyCodes();

    void scriptGoesThroughAPipeNeverToDisk();
    void outputNeverShowsThePassword();
    void missingClientIsTold();
    void emptyUserNameStartsNoClient();
    void stoppingARunningClientEndsIt();

private:
    std::unique_ptr<QTemporaryDir> work_;
    QString fakeClient_;
    QString release_;
};

void TestFtpScript::init() {
    work_ = std::make_unique<QTemporaryDir>();
    QVERIFY(work_->isValid());
    fakeClient_ = WriteFakeFtpClient(work_->path());
    QVERIFY(!fakeClient_.isEmpty());
    release_ = work_->filePath(QStringLiteral("release"));
    // A child process inherits the environment as it is when started, so this has to be set before
    // a test calls start().
    qputenv("VELLARO_FAKE_FTP_RELEASE", release_.toLocal8Bit());
}

void TestFtpScript::cleanup() {
    qunsetenv("VELLARO_FAKE_FTP_RELEASE");
    work_.reset();
}

void TestFtpScript::scriptLines_data() {
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("port");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QStringList>("expected");

    const QString put = QStringLiteral("put /tmp/IMGab12cd.tmp.htm index.htm");
    const QString close = QStringLiteral("close");
    // Port 0 means that no port was given: the number is left out, but the blank before it stays.
    QTest::newRow("port 0 leaves a trailing blank")
        << "ftp.example.org" << 0 << "alice"
        << "s3cret" << QStringList{"open ftp.example.org ", "user alice s3cret", put, close};
    QTest::newRow("port 21") << "ftp.example.org" << 21 << "alice"
                             << "s3cret"
                             << QStringList{"open ftp.example.org 21", "user alice s3cret", put,
                                            close};
    QTest::newRow("high port") << "10.0.0.5" << 65535 << "alice"
                               << "s3cret"
                               << QStringList{"open 10.0.0.5 65535", "user alice s3cret", put,
                                              close};
    // The client asks for a missing password and reads the answer, an empty line, from the
    // script.
    QTest::newRow("empty user and password")
        << "ftp.example.org" << 21 << ""
        << "" << QStringList{"open ftp.example.org 21", "user  ", "", put, close};
    // The empty line after the user line answers the password prompt. Without it the client would
    // take the put line as the password and nothing would be uploaded.
    QTest::newRow("empty password")
        << "ftp.example.org" << 21 << "alice"
        << "" << QStringList{"open ftp.example.org 21", "user alice ", "", put, close};
    QTest::newRow("blanks and quote characters")
        << "ftp.example.org" << 21 << "an na"
        << "p\"w 'x\\y"
        << QStringList{"open ftp.example.org 21", "user an\\ na p\\\"w\\ \\'x\\\\y", put, close};
    // Host and port are both left out, so the two blanks that would stand before them follow each
    // other.
    QTest::newRow("no location") << "" << 0 << "alice"
                                 << "s3cret"
                                 << QStringList{"open  ", "user alice s3cret", put, close};
    // A value holding "%%" stays as it is; the password keeps its own place.
    QTest::newRow("user holding the placeholder")
        << "ftp.example.org" << 21 << "a%%b"
        << "pw" << QStringList{"open ftp.example.org 21", "user a%%b pw", put, close};
    QTest::newRow("host holding the placeholder")
        << "ftp%%.example.org" << 21 << "alice"
        << "pw" << QStringList{"open ftp%%.example.org 21", "user alice pw", put, close};
}

void TestFtpScript::scriptLines() {
    QFETCH(QString, host);
    QFETCH(int, port);
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(QStringList, expected);
    // The file names stay those of sampleValues(), which is why the put line is the same in every
    // row.
    FtpScriptValues values = sampleValues();
    values.host = host;
    values.port = port;
    values.user = user;
    values.password = password;
    QCOMPARE(FtpScriptLines(values), expected);
}

void TestFtpScript::scriptArgumentsAreEscaped_data() {
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("argument");
    // tnftp splits at blanks and tabs, opens a quoted stretch at '"' and takes the character
    // after a backslash as it is.
    QTest::newRow("plain") << "index.htm"
                           << "index.htm";
    // One backslash goes before each special character and nothing is put in quotes, so "my
    // page.htm" grows by a single character.
    QTest::newRow("blank") << "my page.htm"
                           << "my\\ page.htm";
    QTest::newRow("tab") << "a\tb"
                         << "a\\\tb";
    QTest::newRow("double quote") << "a\"b"
                                  << "a\\\"b";
    QTest::newRow("apostrophe") << "it's"
                                << "it\\'s";
    // Left single, a backslash at the end would take the blank after it as part of the value, and
    // on the user line name and password would run together.
    QTest::newRow("backslash at the end") << "x\\"
                                          << "x\\\\";
    QTest::newRow("placeholder") << "a%%b"
                                 << "a%%b";
    // An empty value gives no characters, not a pair of quotes. This is where the bare blanks in
    // the scriptLines() rows come from.
    QTest::newRow("empty") << ""
                           << "";
}

void TestFtpScript::scriptArgumentsAreEscaped() {
    QFETCH(QString, value);
    QFETCH(QString, argument);
    QCOMPARE(FtpScriptArgument(value), argument);
}

void TestFtpScript::emptyUserNameIsRefused() {
    FtpScriptValues values = sampleValues();
    // An empty text means that there is no problem. An empty password is accepted, as the script
    // answers the prompt for it with an empty line; an empty user name is not.
    QCOMPARE(FtpScriptProblem(values), QString());
    values.password.clear();
    QCOMPARE(FtpScriptProblem(values), QString());
    values.user.clear();
    QCOMPARE(FtpScriptProblem(values),
             QStringLiteral("The site has no FTP user name. Enter one in the site's properties."));
}

void TestFtpScript::lineBreakInAnyValue_data() {
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("refused");

    // The order must match the array of pointers in lineBreakInAnyValue(), since the row carries
    // just the index.
    const char* names[] = {"host", "user", "password", "local file", "remote file"};
    for (int field = 0; field < 5; ++field) {
        // A line break would end the script line early and turn the rest into a command. With
        // "a\nquit" as the host, the client would read "open a" and then "quit 21".
        QTest::addRow("%s with LF", names[field]) << field << "a\nquit" << true;
        QTest::addRow("%s with CR", names[field]) << field << "a\rquit" << true;
        // A break at the very end, with nothing after it, is refused as well.
        QTest::addRow("%s with CR LF", names[field]) << field << "a\r\n" << true;
        // Tab and blank do not end a line; FtpScriptArgument() escapes them, so they are allowed.
        QTest::addRow("%s with tab and blank", names[field]) << field << "a\t b" << false;
    }
}

void TestFtpScript::lineBreakInAnyValue() {
    QFETCH(int, field);
    QFETCH(QString, text);
    QFETCH(bool, refused);
    FtpScriptValues values = sampleValues();
    // Points into the local values, so that one test body can change whichever field the row
    // names.
    QString* fields[] = {&values.host, &values.user, &values.password, &values.localFile,
                         &values.remoteFile};
    *fields[field] = text;
    QCOMPARE(FtpValuesHaveLineBreak(values), refused);
}

void TestFtpScript::scriptBytesEndInLfAndUseSystemEncoding() {
    FtpScriptValues values = sampleValues();
    // One letter takes two bytes in UTF-8 (c3 a4) and the euro sign three (e2 82 ac). The expected
    // bytes assume that UTF-8 is the system encoding.
    values.password = QStringLiteral("p\u00e4ss\u20ac");
    const QByteArray bytes = FtpScriptBytes(FtpScriptLines(values));
    // The last line ends in LF too; without it the client could be left waiting for the end of
    // "close".
    QCOMPARE(bytes, QByteArray("open ftp.example.org 21\n"
                               "user alice p\xc3\xa4ss\xe2\x82\xac\n"
                               "put /tmp/IMGab12cd.tmp.htm index.htm\n"
                               "close\n"));
    QVERIFY(!bytes.contains('\r'));
}

void TestFtpScript::transcript_data() {
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<bool>("confirmed");
    QTest::addColumn<QString>("firstError");

    // Output of tnftp 20210827 with -v against pyftpdlib.
    QTest::newRow("upload confirmed") << QStringList{"Connected to 127.0.0.1.",
                                                     "220 pyftpdlib 1.5.7 ready.",
                                                     "331 Username ok, send password.",
                                                     "230 Login successful.",
                                                     "Remote system type is UNIX.",
                                                     "Using binary mode to transfer files.",
                                                     "local: /tmp/a.htm remote: up.htm",
                                                     "229 Entering extended passive mode "
                                                     "(|||49551|).",
                                                     "125 Data connection already open. Transfer "
                                                     "starting.",
                                                     "226 Transfer complete.",
                                                     "6 bytes sent in 00:00 (20.27 KiB/s)",
                                                     "221 Goodbye."}
                                      << true << "";
    // The later 530 and the "ftp:" line follow from the failed login. Keeping the first error and
    // ignoring the later ones lets the user see the cause.
    QTest::newRow("wrong password: the login failure, not what follows from it")
        << QStringList{"Connected to 127.0.0.1.",
                       "220 pyftpdlib 1.5.7 ready.",
                       "331 Username ok, send password.",
                       "530 Authentication failed.",
                       "Login failed.",
                       "local: /tmp/a.htm remote: up2.htm",
                       "530 Log in with USER and PASS first.",
                       "ftp: Can't bind for data connection: Address already in use",
                       "221 Goodbye."}
        << false << "530 Authentication failed.";
    // With no server there are no reply codes, so a line of the client's own that starts with
    // "ftp:" has to count as an error.
    QTest::newRow("no server")
        << QStringList{"ftp: Can't connect to `127.0.0.1:21': Connection refused",
                       "ftp: Can't connect to `127.0.0.1:ftp'", "Not connected.", "Not connected.",
                       "Not connected."}
        << false << "ftp: Can't connect to `127.0.0.1:21': Connection refused";
    QTest::newRow("refused by the server")
        << QStringList{"230 Login successful.", "local: /tmp/a.htm remote: x/up.htm",
                       "550 No such file or directory.", "221 Goodbye."}
        << false << "550 No such file or directory.";
    // The client writes its prompt without a line end, so the next message lands on the same line.
    // "(to) " has to go before the line is judged and quoted.
    QTest::newRow("no location: prompt taken off")
        << QStringList{"(to) usage: open host-name [port]", "Not connected.", "Not connected."}
        << false << "usage: open host-name [port]";
    // The reply sits behind "Password: ", so a look at the first three characters of the line
    // would miss the 530.
    QTest::newRow("empty password: prompt taken off")
        << QStringList{"331 Username ok, send password.", "Password: 530 Authentication failed.",
                       "Login failed.", "221 Goodbye."}
        << false << "530 Authentication failed.";
    // Both 226 and 250 confirm a store. The 150 before it just announces the data connection and
    // proves nothing.
    QTest::newRow("store answered with 250")
        << QStringList{"230 Login successful.", "local: /tmp/a.htm remote: up.htm",
                       "150 Opening data connection.", "250 Transfer complete."}
        << true << "";
    // A confirming code counts once the "local:" line has shown that a put began. This 226 comes
    // without one, and as it is no error either, the error text stays empty.
    QTest::newRow("226 before any put does not count")
        << QStringList{"226 Closing data connection.", "221 Goodbye."} << false << "";
    // A hyphen after the code opens a reply of several lines. Its first line is the one that is
    // kept, hyphen included.
    QTest::newRow("multi-line error reply")
        << QStringList{"local: /tmp/a.htm remote: up.htm", "452-Quota exceeded",
                       "452 Requested action not taken."}
        << false << "452-Quota exceeded";
    // Without any output the transfer is unconfirmed and yet there is no error line, so a caller
    // has to be ready for a failure with an empty text.
    QTest::newRow("nothing at all") << QStringList{} << false << "";
}

void TestFtpScript::transcript() {
    QFETCH(QStringList, lines);
    QFETCH(bool, confirmed);
    QFETCH(QString, firstError);
    FtpTranscript transcript;
    // The lines go in one at a time and in order, because what a line means depends on those
    // before it: a 226 counts after a put, and the first error wins.
    for (const QString& line : lines)
        transcript.addLine(line);
    QCOMPARE(transcript.transferConfirmed(), confirmed);
    QCOMPARE(transcript.firstErrorLine(), firstError);
}

void TestFtpScript::errorReplies_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("error");
    QTest::newRow("data connection open")
        << "125 Data connection already open. Transfer starting." << false;
    QTest::newRow("transfer complete") << "226 Transfer complete." << false;
    QTest::newRow("login refused") << "530 Authentication failed." << true;
    // In FTP, codes from 400 report a passing failure and codes from 500 a lasting one; both count
    // as errors here.
    QTest::newRow("too many") << "421 Too many connections." << true;
    QTest::newRow("multi-line start") << "550-Cannot store:" << true;
    // Starts with a 5 but has a fourth digit where a reply has a blank or a hyphen, so it is not a
    // reply code.
    QTest::newRow("a number in words") << "5000 bytes sent" << false;
    QTest::newRow("text") << "Lost connection" << false;
}

// Which replies of the server say what went wrong, and are quoted when a publish fails.
void TestFtpScript::errorReplies() {
    QFETCH(QString, line);
    QFETCH(bool, error);
    QCOMPARE(IsFtpErrorReply(line), error);
}

void TestFtpScript::maskSecret_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("secret");
    QTest::addColumn<QString>("expected");
    // The mask is eight asterisks whatever the length of the password, so a log does not give the
    // length away: three characters here and five in the last row give the same mask.
    QTest::newRow("every occurrence") << "user bob pw1 and pw1"
                                      << "pw1"
                                      << "user bob ******** and ********";
    // An empty text is found at every position, so it has to be left out of the search, or the
    // line would fill with asterisks.
    QTest::newRow("no secret") << "user bob "
                               << ""
                               << "user bob ";
    QTest::newRow("not there") << "230 Login successful."
                               << "xyz"
                               << "230 Login successful.";
    // Inside a longer number or word it is not the secret, and masking it there would make the
    // log unreadable.
    QTest::newRow("inside a reply code") << "226 Transfer complete."
                                         << "2"
                                         << "226 Transfer complete.";
    QTest::newRow("inside a word") << "Password: pw1x"
                                   << "pw1"
                                   << "Password: pw1x";
    QTest::newRow("on its own") << "226"
                                << "226"
                                << "********";
    QTest::newRow("between quotes") << "user 'pw1'"
                                    << "pw1"
                                    << "user '********'";
    // The neighbours matter only at an edge that is a letter or digit. "!x" starts with "!", so
    // the "a" before it does not prevent masking, while its "x" is followed by a blank.
    QTest::newRow("edge that is no word character") << "a!x b"
                                                    << "!x"
                                                    << "a******** b";
    QTest::newRow("blanks inside") << "user bob pa ss end"
                                   << "pa ss"
                                   << "user bob ******** end";
}

void TestFtpScript::maskClientOutputKeepsReplyCodes_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("secrets");
    QTest::addColumn<QString>("expected");
    // A password that looks like a reply code. At the start of a line, or right after the
    // "Password: " prompt, 226 is the server's code and stays; in "226 ok 226" the second one is
    // masked. Masking the first would hide whether the upload worked.
    QTest::newRow("password 226") << "331 Username ok.\nPassword: 226 Transfer complete.\n"
                                     "226 ok 226\nlocal: 226 remote: x\n"
                                  << QStringList{"226"}
                                  << "331 Username ok.\nPassword: 226 Transfer complete.\n"
                                     "226 ok ********\nlocal: ******** remote: x\n";
    // The client may show the password as the script holds it, with backslashes, or as plain text.
    // Neither form contains the other, so both are passed in.
    QTest::newRow("as given and as escaped")
        << "user a\\ b\nsaw a b\n"
        << QStringList{"a b", "a\\ b"} << "user ********\nsaw ********\n";
}

void TestFtpScript::maskClientOutputKeepsReplyCodes() {
    QFETCH(QString, text);
    QFETCH(QStringList, secrets);
    QFETCH(QString, expected);
    QCOMPARE(MaskClientOutput(text, secrets), expected);
}

void TestFtpScript::maskSecret() {
    QFETCH(QString, text);
    QFETCH(QString, secret);
    QFETCH(QString, expected);
    QCOMPARE(MaskSecret(text, secret), expected);
}

// The password never reaches the disk: the script goes to the client's standard input, so a
// killed program or client leaves nothing to find. The client runs in a session of its own,
// without a terminal it could ask on.
void TestFtpScript::scriptGoesThroughAPipeNeverToDisk() {
    const QString temp = work_->filePath(QStringLiteral("tmp"));
    QVERIFY(QDir().mkpath(temp));
    // Puts temporary files inside the work folder, so that anything written there during the run
    // is found by the checks below.
    qputenv("TMPDIR", temp.toLocal8Bit());
    FtpClientRun run;
    // Connected before start(), as a run that cannot start reports its end from within that call.
    QSignalSpy ended(&run, &FtpClientRun::ended);
    QString shown;
    connect(&run, &FtpClientRun::outputArrived, this,
            [&shown](const QString& text) { shown += text; });
    QVERIFY(run.start(fakeClient_, sampleValues()));
    QCOMPARE(run.state(), FtpClientRun::State::Running);
    QTRY_VERIFY_WITH_TIMEOUT(shown.contains(QStringLiteral("close\n")), 20000);
    QCOMPARE(FilesHolding(work_->path(), "s3cret"), QStringList());
    QVERIFY(QDir(temp).isEmpty());

    // Creating the file is the signal; nothing needs to be written to it.
    QFile(release_).open(QIODevice::WriteOnly);
    QTRY_COMPARE_WITH_TIMEOUT(ended.size(), 1, 20000);
    qunsetenv("TMPDIR");
    QCOMPARE(run.state(), FtpClientRun::State::Ended);
    QCOMPARE(shown, QString::fromUtf8(FtpScriptBytes(FtpScriptLines(sampleValues())))
                        .replace(QStringLiteral("s3cret"), QStringLiteral("********")));
    const FakeFtpRun recorded = FakeFtpRuns(work_->path()).value(0);
    // The option -n stops the client from logging in by itself, which leaves the login to the
    // script's user line; -v makes it print the server's replies, which the transcript reads.
    QCOMPARE(recorded.arguments, (QStringList{QStringLiteral("-n"), QStringLiteral("-v")}));
    QVERIFY(recorded.pid > 0);
    // A process that leads its own session has a session id equal to its process id.
    QCOMPARE(recorded.session, recorded.pid);
}

void TestFtpScript::outputNeverShowsThePassword() {
    QFile(release_).open(QIODevice::WriteOnly);
    FtpClientRun run;
    QSignalSpy ended(&run, &FtpClientRun::ended);
    QString shown;
    connect(&run, &FtpClientRun::outputArrived, this,
            [&shown](const QString& text) { shown += text; });
    // The stand-in echoes its script, so the password does reach its output.
    QVERIFY(run.start(fakeClient_, sampleValues()));
    QTRY_COMPARE_WITH_TIMEOUT(ended.size(), 1, 20000);
    QVERIFY(shown.contains(QStringLiteral("user alice ********\n")));
    QVERIFY(shown.contains(QStringLiteral("put /tmp/IMGab12cd.tmp.htm index.htm\n")));
    QVERIFY(!shown.contains(QStringLiteral("s3cret")));
    // The echo holds a put command but no reply of a server, so a run that ends normally is still
    // not a confirmed upload.
    QVERIFY(!run.transcript().transferConfirmed());
}

void TestFtpScript::missingClientIsTold() {
    FtpClientRun run;
    QSignalSpy ended(&run, &FtpClientRun::ended);
    const QString missing = work_->filePath(QStringLiteral("no-such-ftp"));
    QVERIFY(!run.start(missing, sampleValues()));
    QCOMPARE(run.state(), FtpClientRun::State::NotStarted);
    // The end is already reported when start() returns false, so a caller can rely on ended()
    // whether or not the client started.
    QCOMPARE(ended.size(), 1);
    // The message names the path that was tried, so the user can tell which program is missing.
    QVERIFY(run.errorText().contains(missing));
    // Nothing more is reported later.
    QTest::qWait(100);
    QCOMPARE(ended.size(), 1);
}

// Without a user name the client would ask for one and take the next script line as the answer.
void TestFtpScript::emptyUserNameStartsNoClient() {
    FtpClientRun run;
    QSignalSpy ended(&run, &FtpClientRun::ended);
    FtpScriptValues values = sampleValues();
    values.user.clear();
    QVERIFY(!run.start(fakeClient_, values));
    QCOMPARE(run.state(), FtpClientRun::State::NotStarted);
    QCOMPARE(ended.size(), 1);
    // The run passes on the text of FtpScriptProblem() unchanged, so the reason reads the same
    // wherever it is shown.
    QCOMPARE(run.errorText(), FtpScriptProblem(values));
    // No record means that the client was not launched at all, rather than launched and then
    // stopped.
    QVERIFY(FakeFtpRuns(work_->path()).isEmpty());
}

void TestFtpScript::stoppingARunningClientEndsIt() {
    qint64 pid = 0;
    {
        // The inner block ends the life of the run while its client is still working. The release
        // file is not created, so the client has no cue to end by itself.
        FtpClientRun run;
        QVERIFY(run.start(fakeClient_, sampleValues()));
        QTRY_VERIFY_WITH_TIMEOUT(!FakeFtpRuns(work_->path()).isEmpty(), 20000);
        pid = FakeFtpRuns(work_->path()).first().pid;
        QVERIFY(ProcessIsRunning(pid));
    }
    // Checked at once, without a waiting loop: the destructor of the run has to return only after
    // the client has ended.
    QVERIFY(!ProcessIsRunning(pid));
}

QTEST_GUILESS_MAIN(TestFtpScript)
#include "tst_ftp_script.moc"
