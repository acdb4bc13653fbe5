/*
 * Tests findNameSequences, which groups names ending in a number into runs that share the text
 * before that number (the stem). It also tests the two helpers that make animations from runs.
 * sequenceAnimationName turns a stem into an upper-case animation name. proposeAnimations marks a
 * proposal as taken when the project already has that name or an earlier proposal used it.
 * describe renders each run as one line, so a whole result is checked in a single QCOMPARE.
 */
#include "model/namesequences.h"

#include <QtTest>

namespace {

// The runs as "STEM: name name ..." lines, in the order found.
QStringList describe(const QStringList& names) {
    QStringList lines;
    for (const NameSequence& sequence : findNameSequences(names)) {
        QStringList members;
        // members are indices into names, listed in the run's own order, here by number.
        for (int member : sequence.members)
            members << names[member];
        lines << sequence.stem + QStringLiteral(": ") + members.join(QLatin1Char(' '));
    }
    return lines;
}

} // namespace

class tst_NameSequences : public QObject {
    Q_OBJECT
private slots:
    void runs_data();
    void runs();
    void animationNames_data();
    void animationNames();
    void proposalsMarkTakenNames();
};

void tst_NameSequences::runs_data() {
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("runs");
    QTest::newRow("padded") << QStringList{"walk_01", "walk_00", "walk_02"}
                            << QStringList{"walk_: walk_00 walk_01 walk_02"};
    // Numbers order by value, not as text: 01, 2, 009, 10 are 1, 2, 9 and 10.
    QTest::newRow("mixed padding, numbers as numbers")
        << QStringList{"walk_10", "walk_2", "walk_01", "walk_009"}
        << QStringList{"walk_: walk_01 walk_2 walk_009 walk_10"};
    QTest::newRow("past 9 and 99") << QStringList{"run100", "run9", "run10", "run99", "run1"}
                                   << QStringList{"run: run1 run9 run10 run99 run100"};
    // A thirty-digit number still sorts after 2, so the comparison cannot rely on a fixed-width
    // integer.
    QTest::newRow("longer than any integer")
        << QStringList{"x_123456789012345678901234567890", "x_2"}
        << QStringList{"x_: x_2 x_123456789012345678901234567890"};
    QTest::newRow("stems differing by case are two runs")
        << QStringList{"Walk_1", "walk_1", "Walk_2", "walk_2"}
        << QStringList{"Walk_: Walk_1 Walk_2", "walk_: walk_1 walk_2"};
    // "walk2" has the stem "walk", which no other name shares. A single name forms no run.
    QTest::newRow("stems differing by separator are two runs")
        << QStringList{"walk_1", "walk-1", "walk_2", "walk-2", "walk2"}
        << QStringList{"walk_: walk_1 walk_2", "walk-: walk-1 walk-2"};
    // "jump_1" is alone, "12" and "13" have empty stems and form no run, and "tree " keeps its
    // space as part of the stem.
    QTest::newRow("names without numbers, alone, or only a number")
        << QStringList{"idle", "jump_1", "12", "13", "tree 7", "tree 8"}
        << QStringList{"tree : tree 7 tree 8"};
    // The number must end the name, so "a1b" and "a2b" form nothing.
    QTest::newRow("number inside the name") << QStringList{"a1b", "a2b"} << QStringList{};
    // Runs come in the order their first member appears: "run_2" precedes "walk_1".
    QTest::newRow("in order of the first name")
        << QStringList{"run_2", "walk_1", "run_1", "walk_2"}
        << QStringList{"run_: run_1 run_2", "walk_: walk_1 walk_2"};
    // Equal values keep the order they were given in, so "a_01", "a_1", "a_001" stay as listed.
    QTest::newRow("equal numbers keep their order")
        << QStringList{"a_01", "a_1", "a_001"} << QStringList{"a_: a_01 a_1 a_001"};
    // A folder prefix stays part of the stem.
    QTest::newRow("folders") << QStringList{"hero/walk0", "hero/walk1"}
                             << QStringList{"hero/walk: hero/walk0 hero/walk1"};
}

void tst_NameSequences::runs() {
    QFETCH(QStringList, names);
    QFETCH(QStringList, runs);
    QCOMPARE(describe(names), runs);
}

void tst_NameSequences::animationNames_data() {
    QTest::addColumn<QString>("stem");
    QTest::addColumn<QString>("name");
    QTest::newRow("separator dropped") << "walk_"
                                       << "WALK";
    // Every trailing space, "-", "_" and "." is dropped before upper-casing.
    QTest::newRow("all trailing separators") << "walk -_."
                                             << "WALK";
    // A space inside the stem becomes an underscore.
    QTest::newRow("space inside") << "run left_"
                                  << "RUN_LEFT";
    // A stem made only of separators is kept as it is rather than becoming empty.
    QTest::newRow("separators only") << "_"
                                     << "_";
    // Forty letters are cut to the 30-character animation-name limit.
    QTest::newRow("cut to 30") << QString(40, QLatin1Char('a')) + "_"
                               << QString(30, QLatin1Char('A'));
    // Upper-casing "ß" gives "SS", so the name grows by one unit.
    QTest::newRow("upper case grows") << "straße_"
                                      << "STRASSE";
}

void tst_NameSequences::animationNames() {
    QFETCH(QString, stem);
    QFETCH(QString, name);
    QCOMPARE(sequenceAnimationName(stem), name);
}

void tst_NameSequences::proposalsMarkTakenNames() {
    // "walk_" and "Walk-" are two runs that both give "WALK", "run" gives "RUN", and "idle" forms
    // no run, which makes three proposals.
    const QStringList names{"walk_1", "walk_2", "Walk-1", "Walk-2", "run1", "run2", "idle"};
    const auto proposals =
        proposeAnimations(names, [](const QString& name) { return name == QLatin1String("RUN"); });
    QCOMPARE(proposals.size(), size_t(3));
    QCOMPARE(proposals[0].name, QString("WALK"));
    QVERIFY(!proposals[0].taken);
    // The members of a proposal are indices into names: 0 and 1 are "walk_1" and "walk_2".
    QCOMPARE(proposals[0].members, (std::vector<int>{0, 1}));
    // A second WALK: taken by the proposal above it.
    QCOMPARE(proposals[1].name, QString("WALK"));
    QVERIFY(proposals[1].taken);
    QCOMPARE(proposals[1].members, (std::vector<int>{2, 3}));
    // RUN exists in the project.
    QCOMPARE(proposals[2].name, QString("RUN"));
    QVERIFY(proposals[2].taken);
}

QTEST_APPLESS_MAIN(tst_NameSequences)
#include "tst_namesequences.moc"
