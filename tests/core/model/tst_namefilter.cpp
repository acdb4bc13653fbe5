/*
 * Tests NameFilter, whose patterns ignore letter case, take "*" for any run of characters and "?"
 * for exactly one, and match anywhere inside a name. Parts split by stars must appear in the name
 * in their pattern order. matchingRows turns a filter into the indices of the matching names in a
 * SpriteList. Given the rows an earlier pattern matched, it searches only those, which is only
 * right when narrows holds between the two patterns.
 */
#include "model/namefilter.h"

#include <QtTest>

class tst_NameFilter : public QObject {
    Q_OBJECT
private slots:
    void matches_data();
    void matches();
    void rowsOfASpriteList();
    void typingOnNarrows_data();
    void typingOnNarrows();
};

void tst_NameFilter::matches_data() {
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("matches");
    // An empty pattern matches every name.
    QTest::newRow("empty pattern") << ""
                                   << "walk_00" << true;
    // A lone star matches even an empty name.
    QTest::newRow("star alone") << "*"
                                << "" << true;
    QTest::newRow("substring anywhere") << "lk_0"
                                        << "hero/walk_01" << true;
    QTest::newRow("letter case ignored") << "WALK"
                                         << "Hero/walk_01" << true;
    // Case is folded beyond ASCII too: "ÉTÉ" finds "été".
    QTest::newRow("non-ASCII case") << "ÉTÉ"
                                    << "été_3" << true;
    QTest::newRow("not contained") << "run"
                                   << "walk_01" << false;
    QTest::newRow("star between parts") << "walk*1"
                                        << "walk_left_01" << true;
    // Both parts occur in "walk_01", but "01" comes after "walk", so the match fails.
    QTest::newRow("parts in order only") << "01*walk"
                                         << "walk_01" << false;
    QTest::newRow("question mark is one character") << "walk_?1"
                                                    << "walk_01" << true;
    // "?" needs a character to stand for: "walk_0" has none after the "0".
    QTest::newRow("question mark needs a character") << "walk_0?"
                                                     << "walk_0" << false;
    QTest::newRow("question marks at the end") << "k_??"
                                               << "walk_12" << true;
    // The first place a part fits may not be the one that works out: the
    // earliest place is the one that leaves the rest the most room.
    QTest::newRow("repeated part") << "a*ab"
                                   << "aab" << true;
    // A try from index 0 fails at the third unit, where "a" meets "b". The search must restart at
    // index 1 to find "aab", not go on past the failure.
    QTest::newRow("overlapping tries") << "aab"
                                       << "aaab" << true;
    QTest::newRow("longer than the name") << "walking"
                                          << "walk" << false;
    QTest::newRow("star at both ends") << "*_0*"
                                       << "walk_01" << true;
}

void tst_NameFilter::matches() {
    QFETCH(QString, pattern);
    QFETCH(QString, name);
    QFETCH(bool, matches);
    QCOMPARE(NameFilter(pattern).matches(name), matches);
}

void tst_NameFilter::rowsOfASpriteList() {
    SpriteList sprites;
    for (const char* name : {"walk_00", "idle", "Walk_01", "run_00", "walk_10"})
        sprites.append(QString::fromLatin1(name), std::make_unique<Sprite>());
    // Rows 0, 2 and 4 match; row 2 matches despite its capital "W".
    QCOMPARE(matchingRows(sprites, NameFilter(QStringLiteral("walk"))),
             (std::vector<int>{0, 2, 4}));
    // "_?0" needs an underscore, any unit, then "0": "walk_00", "run_00" and "walk_10" match,
    // while "walk_01" has "1" in that place.
    QCOMPARE(matchingRows(sprites, NameFilter(QStringLiteral("_?0"))), (std::vector<int>{0, 3, 4}));
    // A default-constructed filter matches every row.
    QCOMPARE(matchingRows(sprites, NameFilter()), (std::vector<int>{0, 1, 2, 3, 4}));
    QVERIFY(matchingRows(sprites, NameFilter(QStringLiteral("jump"))).empty());
}

// Typing on only ever narrows what matched: filtering the rows that matched
// the shorter pattern gives what a full pass gives.
void tst_NameFilter::typingOnNarrows_data() {
    QTest::addColumn<QString>("shorter");
    QTest::addColumn<QString>("longer");
    QTest::newRow("a letter") << "wa"
                              << "wal";
    QTest::newRow("a star") << "wa"
                            << "wa*";
    QTest::newRow("a part after a star") << "wa*"
                                         << "wa*1";
    QTest::newRow("a question mark") << "k_"
                                     << "k_?";
    QTest::newRow("from a lone star") << "*"
                                      << "*0";
}

void tst_NameFilter::typingOnNarrows() {
    QFETCH(QString, shorter);
    QFETCH(QString, longer);
    // narrows must hold from the shorter pattern to the longer one and not the other way.
    QVERIFY(narrows(shorter, longer));
    QVERIFY(!narrows(longer, shorter));
    SpriteList sprites;
    // "wa", "wal" and "w*a" match some shorter patterns but not the longer ones, so a wrong
    // narrowing would keep or lose them. "w*a" holds a literal star.
    for (const char* name : {"walk_00", "wa", "Walk_1", "wal", "k_1", "walk_x0", "w*a", "idle"})
        sprites.append(QString::fromLatin1(name), std::make_unique<Sprite>());
    const std::vector<int> before = matchingRows(sprites, NameFilter(shorter));
    // Searching only the rows the shorter pattern matched must give the same rows as a full pass
    // over the list.
    QCOMPARE(matchingRows(sprites, NameFilter(longer), &before),
             matchingRows(sprites, NameFilter(longer)));
}

QTEST_APPLESS_MAIN(tst_NameFilter)
#include "tst_namefilter.moc"
