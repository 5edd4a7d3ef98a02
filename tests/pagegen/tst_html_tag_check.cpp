// The tag checker: fragments whose tags pair up give nothing; each unclosed, unopened or
// misnested tag is named once, with where it stands.
#include "html_tag_check.h"

#include <QtTest>

using namespace vellaro;

class TestHtmlTagCheck : public QObject {
    Q_OBJECT
private slots:
    void fragments_data();
    void fragments();
    void problemNamesItsPlace();
};

// Offsets count characters from 0. Problems come in the order they are found: a wrong end tag when
// it is met, a start tag left open only after the whole fragment has been read.
void TestHtmlTagCheck::fragments_data() {
    QTest::addColumn<QString>("fragment");
    // kind:tag@offset of each problem, in order
    QTest::addColumn<QStringList>("problems");

    const QStringList none;
    QTest::newRow("plain text") << "Just words & more" << none;
    QTest::newRow("paired and nested")
        << "<p>A <strong>bold <em>move</em></strong> and <a href=\"x\">link</a></p>" << none;
    QTest::newRow("list") << "<ul>\r\n<li>one</li>\r\n<li>two</li>\r\n</ul><ol><li>x</li></ol>"
                          << none;
    QTest::newRow("any letter case") << "<P>x</p><DIV><Span>y</SPAN></div>" << none;
    // A > inside quotes does not end the tag, and a double quote inside single quotes does not
    // open a value.
    QTest::newRow("attributes with > and quotes")
        << "<a href=\"a>b\" title='it\"s'>x</a><div class=x data-y=\">\">y</div>" << none;
    QTest::newRow("self-closing and void tags")
        << "<p>a<br>b<br/><img src=x.png /></p><span/>" << none;
    QTest::newRow("other tags are not checked") << "<h2>Title<table><td>x</b>" << none;
    QTest::newRow("comments and markers") << "<!-- <p> --><!--VLRO:text--><em>x</em>" << none;
    QTest::newRow("a less-than sign as text") << "1 < 2 and a<b, <3" << none;
    // The whole name has to match: "pre" begins like p and "abbr" like a, but neither is checked.
    QTest::newRow("names that only start like checked ones")
        << "<pre>x</pre><abbr>y</abbr><section>z</section>" << none;

    // At 22 the </p> meets a <strong> that is still open, so it is misnested. The <strong> never
    // gets its end and is reported last, though it stands earlier, at 9.
    QTest::newRow("not closed") << "<p>Hello <strong>world</p>"
                                << QStringList{"misnested:p@22", "unclosed:strong@9"};
    // HTML lets a new paragraph end the one before; the checker does not. The only </p> closes the
    // second <p>, so the first is left over.
    QTest::newRow("implied paragraph end is reported")
        << "<p>one<p>two</p>" << QStringList{"unclosed:p@0"};
    // The </li> closes the second item, so </ul> at 23 comes while the first, at 4, is still open.
    QTest::newRow("implied item end is reported")
        << "<ul><li>one<li>two</li></ul>" << QStringList{"misnested:ul@23", "unclosed:li@4"};
    QTest::newRow("end without start") << "text</em> more" << QStringList{"unopened:em@4"};
    // The early </strong> is named, but <em> stays open and its own end then closes it, so the one
    // mistake gives one problem.
    QTest::newRow("misnested once")
        << "<strong><em>x</strong></em>" << QStringList{"misnested:strong@13"};
    // A stray end tag does not disturb the open ones: the <div> still finds its end.
    QTest::newRow("end of another kind") << "<div>x</span></div>" << QStringList{"unopened:span@6"};
    QTest::newRow("unclosed link in capitals") << "<A HREF='x'>x" << QStringList{"unclosed:a@0"};
    // The comment takes up 13 characters, which puts the second </p> at offset 13.
    QTest::newRow("a tag inside a comment is skipped, the one after it is not")
        << "<!-- </p> --></p>" << QStringList{"unopened:p@13"};
}

void TestHtmlTagCheck::fragments() {
    QFETCH(QString, fragment);
    QFETCH(QStringList, problems);
    QStringList got;
    // Each problem is turned into the short form of the expected column, so a failing row shows
    // kind, tag and place at once.
    for (const TagProblem& p : CheckHtmlTags(fragment)) {
        const char* kind = p.kind == TagProblem::NotClosed   ? "unclosed"
                           : p.kind == TagProblem::NotOpened ? "unopened"
                                                             : "misnested";
        got << QStringLiteral("%1:%2@%3").arg(QLatin1String(kind), p.tag).arg(p.offset);
        // The offset and length cover the tag as written.
        QVERIFY(fragment.mid(p.offset, p.length).startsWith(u'<'));
        QVERIFY(fragment.mid(p.offset, p.length).endsWith(u'>'));
        // The reported tag name is in lower case however the fragment spells it, so the text has
        // to be lowered before it is compared.
        QVERIFY(fragment.mid(p.offset, p.length).toLower().contains(p.tag));
    }
    QCOMPARE(got, problems);
}

void TestHtmlTagCheck::problemNamesItsPlace() {
    const QList<TagProblem> problems =
        CheckHtmlTags("<p>one\r\n<em>two\r\n<strong>three</em></strong></p>");
    QCOMPARE(problems.size(), 1);
    const TagProblem& p = problems.first();
    QCOMPARE(p.kind, TagProblem::ClosedTooEarly);
    QCOMPARE(p.line, 3);
    QCOMPARE(p.openTag, QStringLiteral("strong"));
    QCOMPARE(p.text, QStringLiteral("</em> (line 3) comes before the end of the <strong> of line "
                                    "3: the tags are misnested."));
    QCOMPARE(CheckHtmlTags("a\n\n<li>").first().text,
             QStringLiteral("<li> (line 3) is never closed."));
    QCOMPARE(CheckHtmlTags("</ol>").first().text, QStringLiteral("</ol> (line 1) closes no open "
                                                                 "<ol>."));
}

QTEST_GUILESS_MAIN(TestHtmlTagCheck)
#include "tst_html_tag_check.moc"
