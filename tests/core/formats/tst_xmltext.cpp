/*
 * Checks the XML escaping helpers and the check for text that XML cannot hold. The first table
 * pairs raw strings with their expected attribute-value and element-text encodings. The second
 * table lists strings that must be accepted or refused. escaping appends to a buffer that already
 * holds a byte, so the helpers must append rather than replace. safety checks that the boolean
 * check and the throwing check agree, and that the thrown message leaves the offending text out.
 */
#include "formats/xmltext.h"
#include "frameloerror.h"

#include <QtTest>

class tst_XmlText : public QObject {
    Q_OBJECT
private slots:
    void escaping_data();
    void escaping();
    void safety_data();
    void safety();
};

void tst_XmlText::escaping_data() {
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("attribute");
    QTest::addColumn<QString>("text");

    QTest::newRow("plain") << "WALK_01"
                           << "WALK_01"
                           << "WALK_01";
    // Both forms escape the ampersand and both angle brackets, so "a&b <c>" grows to "a&amp;b
    // &lt;c&gt;".
    QTest::newRow("markup") << "a&b <c>"
                            << "a&amp;b &lt;c&gt;"
                            << "a&amp;b &lt;c&gt;";
    // Attribute-value normalisation would turn tab and LF into spaces, and any
    // reader turns CR into LF: only references bring them back.
    QTest::newRow("quotes and white space") << "say \"hi\"\tthen\nbye\r'x'"
                                            << "say &quot;hi&quot;&#9;then&#10;bye&#13;'x'"
                                            << "say \"hi\"\tthen\nbye&#13;'x'";
    // Letters beyond Latin-1 and a character needing a surrogate pair pass through unchanged as
    // UTF-8. Only the ampersand is escaped.
    QTest::newRow("beyond Latin-1") << QString::fromUtf8("héros \xF0\x9F\x98\x80 &")
                                    << QString::fromUtf8("héros \xF0\x9F\x98\x80 &amp;")
                                    << QString::fromUtf8("héros \xF0\x9F\x98\x80 &amp;");
    // A null string encodes to nothing in either form.
    QTest::newRow("empty") << QString() << QString() << QString();
}

void tst_XmlText::escaping() {
    QFETCH(QString, value);
    QFETCH(QString, attribute);
    QFETCH(QString, text);
    // A buffer that already holds "<" fails any helper that replaces the buffer instead of
    // appending to it.
    QByteArray out = "<";
    appendXmlAttribute(out, value);
    QCOMPARE(out, "<" + attribute.toUtf8());
    out = ">";
    appendXmlText(out, value);
    QCOMPARE(out, ">" + text.toUtf8());
}

void tst_XmlText::safety_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("safe");

    // Tab, LF and CR are the only control characters XML allows, so all three must count as safe.
    QTest::newRow("white space controls") << "a\tb\nc\rd" << true;
    QTest::newRow("surrogate pair") << QString::fromUtf8("\xF0\x9F\x98\x80") << true;
    QTest::newRow("NUL") << QString(QChar(0)) << false;
    QTest::newRow("escape") << "a\x1b"
                               "b"
                            << false;
    // UTF-16 units that pair with nothing, and the two noncharacters U+FFFE and U+FFFF, must all
    // be refused.
    QTest::newRow("lone high surrogate") << QString(QChar(0xD800)) << false;
    QTest::newRow("lone low surrogate") << QString(QChar(0xDC00)) + "x" << false;
    QTest::newRow("U+FFFE") << QString(QChar(0xFFFE)) << false;
    QTest::newRow("U+FFFF") << QString(QChar(0xFFFF)) << false;
}

void tst_XmlText::safety() {
    QFETCH(QString, text);
    QFETCH(bool, safe);
    QCOMPARE(isXmlSafe(text), safe);
    // requireXmlSafe must throw FrameloError exactly when isXmlSafe returned false, and return
    // quietly otherwise.
    try {
        requireXmlSafe(text);
        QVERIFY(safe);
    } catch (const FrameloError& error) {
        QVERIFY(!safe);
        QVERIFY2(error.text().contains("cannot be written to an XML file"),
                 qPrintable(error.text()));
        // The message must not carry the rejected text itself.
        QVERIFY(!error.text().contains(text));
    }
}

QTEST_GUILESS_MAIN(tst_XmlText)
#include "tst_xmltext.moc"
