#include "platform/largepages.h"

#include <QtTest>

#include <cstring>
#include <vector>

// Built twice: against the core, and with FRAMELO_PORTABLE_MEMORY as on a
// system without large pages, prefetching or glibc's malloc, where every
// trick must fall back to doing nothing.
class tst_LargePages : public QObject {
    Q_OBJECT
private slots:
    void ownMemory_data();
    void ownMemory();
    void adviceKeepsTheBytes_data();
    void adviceKeepsTheBytes();
    void heapWorksAfterTheTuning();
};

void tst_LargePages::ownMemory_data() {
    QTest::addColumn<size_t>("bytes");
    QTest::newRow("nothing") << size_t(0);
    QTest::newRow("one byte") << size_t(1);
    QTest::newRow("a large page and a byte") << LargePageBytes + 1;
    QTest::newRow("three large pages") << 3 * LargePageBytes;
}

// Fresh, zeroed and writable to its last byte, or empty (the callers then
// take the heap): never a block of another size.
void tst_LargePages::ownMemory() {
    QFETCH(size_t, bytes);
    const LargePageMemory memory(bytes);
#ifdef FRAMELO_PORTABLE_MEMORY
    QVERIFY(!memory);
#else
    QCOMPARE(bool(memory), bytes > 0);
#endif
    if (!memory) {
        QCOMPARE(memory.data(), nullptr);
        QCOMPARE(memory.size(), size_t(0));
        return;
    }
    QCOMPARE(memory.size(), bytes);
    const size_t places[] = {0, bytes / 2, bytes - 1};
    for (size_t at : places)
        QCOMPARE(memory.data()[at], '\0');
    for (size_t at : places) {
        prefetchForWrite(memory.data() + at);
        memory.data()[at] = 'x';
    }
    for (size_t at : places) {
        prefetchForRead(memory.data() + at);
        QCOMPARE(memory.data()[at], 'x');
    }
}

void tst_LargePages::adviceKeepsTheBytes_data() {
    QTest::addColumn<size_t>("offset"); // of the buffer in a heap block
    QTest::addColumn<size_t>("size");
    QTest::newRow("smaller than a large page") << size_t(5) << LargePageBytes - 1;
    QTest::newRow("across two large pages") << size_t(7) << 2 * LargePageBytes + 13;
    QTest::newRow("empty") << size_t(0) << size_t(0);
}

// The advice covers whole large pages inside the buffer only: the bytes
// around and inside it, already written, stay as they were.
void tst_LargePages::adviceKeepsTheBytes() {
    QFETCH(size_t, offset);
    QFETCH(size_t, size);
    std::vector<unsigned char> block(size + 2 * offset + 2 * LargePageBytes);
    for (size_t i = 0; i < block.size(); ++i)
        block[i] = static_cast<unsigned char>(i * 131 + 7);
    const std::vector<unsigned char> before = block;
    preferLargePages(block.data() + offset, size);
    QVERIFY(block == before);
}

void tst_LargePages::heapWorksAfterTheTuning() {
    growHeapInLargeSteps();
    std::vector<std::vector<char>> pieces;
    for (int i = 0; i < 20000; ++i)
        pieces.emplace_back(size_t(16 + i % 300), char(i));
    std::vector<char> large(size_t(40) << 20, 'y');
    pieces.resize(100);
    releaseFreeHeap();
    for (size_t i = 0; i < pieces.size(); ++i)
        QCOMPARE(pieces[i].back(), char(i));
    QCOMPARE(large[large.size() - 1], 'y');
}

QTEST_GUILESS_MAIN(tst_LargePages)
#include "tst_largepages.moc"
