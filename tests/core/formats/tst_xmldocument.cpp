#include "formats/xmldocument.h"
#include "frameloerror.h"
#include "platform/largepages.h"

#include <QtTest>

#include <memory>
#include <thread>
#include <vector>

class tst_XmlDocument : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void treeInItsOwnBlockReadsAsOnTheHeap_data();
    void treeInItsOwnBlockReadsAsOnTheHeap();
    void documentsOnSeveralThreads();
    void largeFileCheckedOnThreadsFailsAtTheFirstFault_data();
    void largeFileCheckedOnThreadsFailsAtTheFirstFault();
    void charactersCheckedAtEveryPlace_data();
    void charactersCheckedAtEveryPlace();
};

namespace {

// Lines of a file (from 1) replaced by other text.
using Faults = QList<std::pair<int, QByteArray>>;

// What a reader sees of a tree: every element's name, line, own text and
// attributes, in document order, as the parser left them.
QByteArray describe(const XmlDocument& document, qsizetype& elements) {
    QByteArray out;
    elements = 0;
    const pugi::xml_node root = document.root();
    for (pugi::xml_node node = root; node;) {
        if (node.type() == pugi::node_element) {
            ++elements;
            out += node.name();
            out += '@' + QByteArray::number(document.lineOf(node)) + ' ' + node.value();
            for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute())
                out += QByteArray(" ") + a.name() + '=' + a.value();
            out += '\n';
        }
        if (node.first_child()) {
            node = node.first_child();
            continue;
        }
        while (node != root && !node.next_sibling())
            node = node.parent();
        node = node == root ? pugi::xml_node() : node.next_sibling();
    }
    return out;
}

QByteArray repeated(const QByteArray& part, qsizetype bytes) {
    QByteArray out = "<root>\n";
    while (out.size() < bytes)
        out += part;
    return out + "</root>\n";
}

} // namespace

// As the programs' main() does, before the first document parses.
void tst_XmlDocument::initTestCase() {
    routeXmlMemoryThroughTreeBlocks();
}

void tst_XmlDocument::treeInItsOwnBlockReadsAsOnTheHeap_data() {
    QTest::addColumn<QByteArray>("xml");
    // A project's frames take about three bytes of tree for each byte of file;
    // bare empty elements take far more than the block holds, so the rest of
    // the tree comes from the heap; a small file gets no block at all.
    const qsizetype large = qsizetype(5) << 20;
    QTest::newRow("frames") << repeated(
        "  <FRAME XFLIP=\"0\" YFLIP=\"-1\">walk&amp;run_1</FRAME>\n", large);
    QTest::newRow("more tree than the block holds") << repeated("<a/><b c=''/>", large);
    QTest::newRow("small file") << repeated("<a x=\"1\">t</a>\n", 4096);
}

void tst_XmlDocument::treeInItsOwnBlockReadsAsOnTheHeap() {
    QFETCH(QByteArray, xml);
    const XmlDocument heap(xml, QStringLiteral("heap"), QStringLiteral("a.xml"));
    const XmlDocument block(xml, QStringLiteral("block"), QStringLiteral("a.xml"),
                            XmlTreeMemory::OwnBlock);
    QVERIFY(heap.treeOnHeap());
    QCOMPARE(block.treeOnHeap(), xml.size() < (qsizetype(4) << 20));
    qsizetype heapElements = 0;
    qsizetype blockElements = 0;
    const QByteArray expected = describe(heap, heapElements);
    QVERIFY(heapElements > 100);
    QVERIFY(describe(block, blockElements) == expected);
    QCOMPARE(blockElements, heapElements);
    // A failed parse lets go of its block as well.
    QVERIFY_THROWS_EXCEPTION(FrameloError,
                             XmlDocument(xml.chopped(3), QStringLiteral("broken"),
                                         QStringLiteral("b.xml"), XmlTreeMemory::OwnBlock));
}

void tst_XmlDocument::documentsOnSeveralThreads() {
    // The parser's memory functions serve every thread: documents with and
    // without a block of their own parse side by side and go on another
    // thread than the one that made them.
    const QByteArray large =
        repeated("  <FRAME XFLIP=\"0\" YFLIP=\"0\">idle</FRAME>\n", qsizetype(9) << 19);
    const QByteArray small = repeated("<a x=\"1\"/>\n", 2048);
    std::vector<std::unique_ptr<XmlDocument>> documents(8);
    {
        std::vector<std::thread> threads;
        for (size_t i = 0; i < documents.size(); ++i)
            threads.emplace_back([&, i] {
                documents[i] = std::make_unique<XmlDocument>(
                    i % 2 ? small : large, QStringLiteral("it"), QStringLiteral("a.xml"),
                    i % 4 < 2 ? XmlTreeMemory::OwnBlock : XmlTreeMemory::Heap);
            });
        for (std::thread& thread : threads)
            thread.join();
    }
    qsizetype expected[2] = {0, 0};
    for (size_t i = 0; i < documents.size(); ++i) {
        qsizetype elements = 0;
        describe(*documents[i], elements);
        if (i < 2)
            expected[i] = elements;
        QCOMPARE(elements, expected[i % 2]);
    }
    std::thread([&] { documents.clear(); }).join();
}

void tst_XmlDocument::largeFileCheckedOnThreadsFailsAtTheFirstFault_data() {
    QTest::addColumn<Faults>("faults");
    QTest::addColumn<int>("expectedLine");
    const QByteArray twice = "  <FRAME XFLIP=\"0\" YFLIP=\"0\" XFLIP=\"-1\">idle</FRAME>";
    const QByteArray entity = "  <FRAME XFLIP=\"0\" YFLIP=\"0\">idle&nope;</FRAME>";
    const QByteArray cdataEnd = "  <FRAME XFLIP=\"0\" YFLIP=\"0\">idle]]>run</FRAME>";
    // Faults of the tree, checked in runs: the first and the last run, both
    // ends of the file, the middle.
    for (const auto& [name, fault] : {std::pair{"duplicate attribute", twice},
                                      {"unresolved entity", entity},
                                      {"end of a CDATA section in text", cdataEnd}}) {
        QTest::addRow("%s in the last frame", name) << Faults{{120001, fault}} << 120001;
        QTest::addRow("%s in the first and the last frame", name)
            << Faults{{2, fault}, {120001, fault}} << 2;
        QTest::addRow("%s on both sides of the middle", name)
            << Faults{{59000, fault}, {61000, fault}} << 59000;
    }
    // Faults of the bytes, checked on a copy beside the parser: told before
    // a fault of the parse, also where the parser stops earlier.
    const QByteArray control = "  <FRAME XFLIP=\"0\" YFLIP=\"0\">id\x01le</FRAME>";
    const QByteArray notUtf8 = "  <FRAME XFLIP=\"0\" YFLIP=\"0\">id\xC3le</FRAME>";
    const QByteArray unclosed = "  <FRAME XFLIP=\"0\" YFLIP=\"0\">idle</FRAM>";
    QTest::newRow("control character near the end") << Faults{{100000, control}} << 100000;
    QTest::newRow("invalid UTF-8 near the end") << Faults{{100000, notUtf8}} << 100000;
    QTest::newRow("parse error, then a control character")
        << Faults{{50, unclosed}, {100000, control}} << 100000;
    QTest::newRow("parse error alone") << Faults{{50, unclosed}} << 50;
}

void tst_XmlDocument::largeFileCheckedOnThreadsFailsAtTheFirstFault() {
    // A large file is checked on several threads; what it reports is what
    // one pass from the start reports: the first fault.
    QFETCH(Faults, faults);
    QFETCH(int, expectedLine);
    QByteArrayList lines{"<root>"};
    for (int i = 0; i < 120000; ++i)
        lines << "  <FRAME XFLIP=\"0\" YFLIP=\"0\">idle_" + QByteArray::number(i) + "</FRAME>";
    for (const auto& [line, text] : faults)
        lines[line - 1] = text;
    const QByteArray xml = lines.join('\n') + "\n</root>\n";
    QVERIFY(xml.size() > (qsizetype(4) << 20));
    const auto failure = [&](int threads) {
        try {
            XmlDocument(xml, QStringLiteral("it"), QStringLiteral("a.xml"), XmlTreeMemory::OwnBlock,
                        threads);
        } catch (const FrameloError& error) {
            return std::pair{error.text(), error.line()};
        }
        return std::pair{QString(), 0};
    };
    const auto alone = failure(1);
    QCOMPARE(alone.second, expectedLine);
    QCOMPARE(failure(2), alone);
    QCOMPARE(failure(4), alone);
}

void tst_XmlDocument::charactersCheckedAtEveryPlace_data() {
    QTest::addColumn<QByteArray>("sequence");
    QTest::addColumn<bool>("allowed");
    QTest::newRow("U+0001") << QByteArray("\x01") << false;
    QTest::newRow("U+001F") << QByteArray("\x1F") << false;
    QTest::newRow("U+FFFE") << QByteArray("\xEF\xBF\xBE") << false;
    QTest::newRow("U+FFFF") << QByteArray("\xEF\xBF\xBF") << false;
    QTest::newRow("tab") << QByteArray("\t") << true;
    QTest::newRow("U+007F") << QByteArray("\x7F") << true;
    QTest::newRow("U+FFFD") << QByteArray("\xEF\xBF\xBD") << true;
    QTest::newRow("U+FEFF") << QByteArray("\xEF\xBB\xBF") << true;
    QTest::newRow("U+00EF") << QByteArray("\xC3\xAF") << true;
}

// The scan for characters XML does not allow passes over plain bytes eight at
// a time: a character at any place of a word is found, and its line and
// column told, after lines ended by LF, CR LF and CR.
void tst_XmlDocument::charactersCheckedAtEveryPlace() {
    QFETCH(QByteArray, sequence);
    QFETCH(bool, allowed);
    for (int before = 0; before < 20; ++before) {
        const QByteArray xml = "<r>\r\n<a/>\r<b/>\n<t>" + QByteArray(before, 'x') + sequence +
                               QByteArray(before % 9, 'y') + "</t></r>";
        try {
            const XmlDocument document(xml, QStringLiteral("it"), QStringLiteral("a.xml"));
            QVERIFY2(allowed, qPrintable(QString::number(before)));
        } catch (const FrameloError& error) {
            QVERIFY2(!allowed, qPrintable(error.text()));
            QCOMPARE(error.text(),
                     QStringLiteral("it is not a valid XML file: a character XML does not allow "
                                    "(line 4, column %1)")
                         .arg(before + 4));
        }
    }
}

QTEST_APPLESS_MAIN(tst_XmlDocument)
#include "tst_xmldocument.moc"
