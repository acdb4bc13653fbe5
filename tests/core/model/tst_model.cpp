/*
 * Tests the ordering rules of AnimationList and the name helpers of the model. A sorted list
 * compares names without regard to letter case, and rename moves an entry to its new sorted place
 * while keeping the same object. addAll must leave the same names in the same order as adding one
 * by one, under three default locales and with the list sorted or not. The file also checks first
 * and last lookup through SpriteNameIndex. It checks that cutName, and the name makeAnimation
 * stores, stop at MaxAnimNameLength UTF-16 units without splitting a surrogate pair.
 */
#include "model/model.h"

#include <QtTest>

class tst_Model : public QObject {
    Q_OBJECT
private slots:
    void sortedInsertionIsCaseInsensitive();
    void renameMovesToSortedPlace();
    void addAllOrdersAsAddingOneByOne_data();
    void addAllOrdersAsAddingOneByOne();
    void nameIndexFirstAndLast();
    void namesCutWithoutSplittingACharacter_data();
    void namesCutWithoutSplittingACharacter();
};

void tst_Model::sortedInsertionIsCaseInsensitive() {
    AnimationList list;
    for (const char* name : {"WALK", "idle", "RUN", "Jump"})
        list.add(QString::fromLatin1(name), makeAnimation(QString::fromLatin1(name), 100));
    QStringList order;
    for (int i = 0; i < list.count(); ++i)
        order << list.text(i);
    // Upper-case code units come before lower-case ones, yet "idle" comes first and "Jump" second:
    // letter case is ignored when sorting.
    QCOMPARE(order, QStringList({"idle", "Jump", "RUN", "WALK"}));
    QCOMPARE(findAnimation(list, "RUN"), 2);
    // findAnimation matches case exactly even though sorting ignores it, so "run" is not found.
    QCOMPARE(findAnimation(list, "run"), -1);
    list.setSorted(false);
    // With sorting off, add appends and returns the new index: "AAA" lands at 4, after the four
    // names. Turning sorting back on re-sorts the list and brings it to 0.
    QCOMPARE(list.add("AAA", makeAnimation("AAA", 1)), 4);
    list.setSorted(true);
    QCOMPARE(list.text(0), QString("AAA"));
}

void tst_Model::renameMovesToSortedPlace() {
    AnimationList list;
    for (const char* name : {"A", "B", "C", "D"})
        list.add(QString::fromLatin1(name), makeAnimation(QString::fromLatin1(name), 100));
    Animation* a = list.object(0);
    // Renaming "A" to "CC" leaves B, C, D, and "CC" sorts after "C", so its new index is 2. The
    // pointer at that index must be the same object, not a copy.
    QCOMPARE(list.rename(0, "CC"), 2);
    QCOMPARE(list.object(2), a);
    QCOMPARE(list.text(2), QString("CC"));
    // Renaming back returns the entry to index 0. The object's own Name field follows the rename.
    QCOMPARE(list.rename(2, "A"), 0);
    QCOMPARE(a->Name, QString("A"));
}

void tst_Model::addAllOrdersAsAddingOneByOne_data() {
    QTest::addColumn<QString>("locale");
    QTest::addColumn<bool>("sorted");
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QStringList>("added");
    QStringList ties{"walk", "\u200D", "Run", "WALK", "idle", "run", "Walk", "a10", "a9", "", "ÉTÉ",
                     "ete", "b", "B", "walk", "a_b", "A-B", "_", "Z", "ß", "SS", "ǅ", "ǆ", "😀",
                     "\u200D", "Ä", "ä", "a\u0308", "ÿ", "ÿa", "Y", "[", "~",
                     // Alike in their first 16 bytes, which the C locale compares as two
                     // numbers: letter case, length and the 17th byte decide.
                     "animation_walk_left_a", "ANIMATION_WALK_LEFT_B", "Animation_Walk_Left_A",
                     "animation_walk_left_", "animation_walk_left", "animation_walk_le",
                     "animation_walk_l", "animation_walk_l_"};
    // A zero code unit and a control character inside a name.
    const QString a = QStringLiteral("a");
    // A name with a zero unit inside must compare by its full length and not stop at the zero, so
    // "a", "a\0" and "a\0b" stay three different names.
    ties << a + QChar(0) << a << a + QChar(0) + u'b' << QStringLiteral("a\u0001");
    // The C locale compares by folded code units; a language's collation by
    // its own rules (Swedish puts Ä after Z).
    for (const char* locale : {"C", "en_US", "sv_SE"}) {
        // Each locale runs from an empty list, where every name arrives through addAll, and from a
        // list that already has entries the new names must interleave with.
        const QByteArray row(locale);
        QTest::newRow(row + ", sorted, empty list") << locale << true << QStringList{} << ties;
        QTest::newRow(row + ", sorted, entries there")
            << locale << true << QStringList{"RUN", "walk", "zz"} << ties;
    }
    // With sorting off, both paths must simply append in the order given.
    QTest::newRow("manual") << "C" << false << QStringList{"zz", "a"} << ties;
    // An empty addAll must leave the existing entries as they were.
    QTest::newRow("nothing added") << "C" << true << QStringList{"b", "a"} << QStringList{};
}

// Adding a whole list at once (a project load) gives the order adding the
// entries one by one gives, equal names in the order they came.
void tst_Model::addAllOrdersAsAddingOneByOne() {
    QFETCH(QString, locale);
    QFETCH(bool, sorted);
    QFETCH(QStringList, before);
    QFETCH(QStringList, added);
    // A default-constructed QLocale holds the current default. The scope guard puts it back even
    // when a failed QCOMPARE returns early, so later tests are not run under another locale.
    const QLocale previous;
    QLocale::setDefault(QLocale(locale));
    const auto restore = qScopeGuard([&] { QLocale::setDefault(previous); });
    AnimationList one, all;
    one.setSorted(sorted);
    all.setSorted(sorted);
    for (const QString& name : before) {
        one.add(name, makeAnimation(name, 1));
        all.add(name, makeAnimation(name, 1));
    }
    std::vector<AnimationList::Entry> entries;
    for (int i = 0; i < added.size(); ++i) {
        // Both copies of the i-th name get the same second argument. Comparing Speed below then
        // tells apart entries of equal name, which checks that equal names kept the order they
        // came in.
        one.add(added[i], makeAnimation(added[i], i));
        entries.push_back({added[i], makeAnimation(added[i], i)});
    }
    // entries is moved in, so it must not be used after this call.
    all.addAll(std::move(entries));
    QCOMPARE(all.count(), one.count());
    for (int i = 0; i < one.count(); ++i) {
        QCOMPARE(all.text(i), one.text(i));
        QCOMPARE(all.object(i)->Speed, one.object(i)->Speed);
    }
}

void tst_Model::nameIndexFirstAndLast() {
    SpriteList sprites;
    for (int i = 0; i < 4; ++i) {
        auto s = std::make_unique<Sprite>();
        s->SpriteIndex = i;
        const QString name = i % 2 ? "odd" : "even";
        s->SpriteName = name;
        sprites.append(name, std::move(s));
    }
    // The names alternate "even", "odd", so "odd" sits at 1 and 3. First must give the lowest
    // index, Last the highest, and an absent name gives -1 either way.
    QCOMPARE(SpriteNameIndex(sprites, SpriteNameIndex::Match::First).find("odd"), 1);
    QCOMPARE(SpriteNameIndex(sprites, SpriteNameIndex::Match::Last).find("odd"), 3);
    QCOMPARE(SpriteNameIndex(sprites, SpriteNameIndex::Match::Last).find("none"), -1);
}

void tst_Model::namesCutWithoutSplittingACharacter_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("cut");
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80"); // two UTF-16 units
    // MaxAnimNameLength is 30 here, as the rows show: 29 letters plus a two-unit pair make 31
    // units.
    const QString a29(29, u'A');
    QTest::newRow("short") << QStringLiteral("WALK") << QStringLiteral("WALK");
    QTest::newRow("exactly 30") << QString(30, u'A') << QString(30, u'A');
    QTest::newRow("31 cut to 30") << QString(31, u'A') << QString(30, u'A');
    QTest::newRow("pair ends at 30") << QString(28, u'A') + emoji << QString(28, u'A') + emoji;
    // The pair would occupy units 30 and 31. Keeping only its high half would exceed nothing but
    // leave half a character, so the whole pair is dropped and 29 units remain.
    QTest::newRow("pair across the cut") << a29 + emoji << a29;
    QTest::newRow("pair across the cut, more after") << a29 + emoji + QStringLiteral("BC") << a29;
    QTest::newRow("pair before the cut")
        << QString(28, u'A') + emoji + QStringLiteral("B") << QString(28, u'A') + emoji;
    // Twenty pairs are 40 units, and 30 units hold exactly 15 whole pairs.
    QTest::newRow("all pairs") << emoji.repeated(20) << emoji.repeated(15);
    // "É" is one UTF-16 unit but two UTF-8 bytes, so the limit counts units: 31 become 30, not 15.
    QTest::newRow("accented letters count once")
        << QString::fromUtf8("\xC3\x89").repeated(31) << QString::fromUtf8("\xC3\x89").repeated(30);
}

// A half character left at the end could never be written to a file again.
void tst_Model::namesCutWithoutSplittingACharacter() {
    QFETCH(QString, name);
    QFETCH(QString, cut);
    QCOMPARE(cutName(name, MaxAnimNameLength), cut);
    // makeAnimation must apply the same cut to the name it stores.
    QCOMPARE(makeAnimation(name, 100)->Name, cut);
    QVERIFY(!cut.isEmpty() && !cut.back().isHighSurrogate());
}

QTEST_GUILESS_MAIN(tst_Model)
#include "tst_model.moc"
