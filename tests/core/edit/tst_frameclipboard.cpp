#include "edit/frameclipboard.h"
#include "edit/framecommands.h"

#include <QtTest>

namespace {

// Sprites A to D; WALK [A B C] with the stop frame on C; RUN [D].
struct Fixture {
    Project project;
    EditHistory history{project};

    Fixture() {
        std::vector<SpriteList::Entry> sprites;
        for (int i = 0; i < 4; ++i) {
            auto sprite = std::make_unique<Sprite>();
            sprite->SpriteIndex = i;
            sprite->SpriteName = QString(QChar(u'A' + i));
            sprite->X = 10 * i;
            sprite->Width = 8;
            sprite->Height = 8;
            sprites.push_back({sprite->SpriteName, std::move(sprite)});
        }
        project.Sprites.replaceAll(std::move(sprites));
        project.Animations.setSorted(false);
        add("WALK", {0, 1, 2});
        add("RUN", {3});
        walk()->StopOnFrame = 2;
    }
    void add(const QString& name, const std::vector<int>& sprites) {
        auto animation = makeAnimation(name, 100);
        for (int s : sprites)
            animation->Frames.append(
                project.Sprites.text(s),
                makeFrame(*project.Sprites.object(s), project.AnimProject.NextFrameId++));
        project.Animations.add(name, std::move(animation));
    }
    Animation* walk() { return project.Animations.object(0); }
    Animation* run() { return project.Animations.object(1); }
};

QString describe(const Animation& animation) {
    QStringList frames;
    for (int i = 0; i < animation.Frames.count(); ++i) {
        const Frame& frame = *animation.Frames.object(i);
        frames << animation.Frames.text(i) + (frame.FlipX ? "x" : "") + (frame.FlipY ? "y" : "") +
                      (i == animation.StopOnFrame ? "!" : "");
    }
    return frames.join(' ');
}

} // namespace

class tst_FrameClipboard : public QObject {
    Q_OBJECT
private slots:
    void ownFormRoundTrip();
    void textForm_data();
    void textForm();
    void cutAndPasteBetweenAnimations();
    void insertKeepsTheStopFrameOnItsFrame_data();
    void insertKeepsTheStopFrameOnItsFrame();
};

void tst_FrameClipboard::ownFormRoundTrip() {
    const std::vector<CopiedFrame> frames{
        {"walk_01", true, false}, {"é/ü 2", false, true}, {"x", true, true}, {"y", false, false}};
    QCOMPARE(decodeCopiedFrames(encodeCopiedFrames(frames)), frames);
    // Lines of other forms are left out.
    QCOMPARE(decodeCopiedFrames("xz\tA\n\tB\n-\t\nnotab\ny\tC\r\n"),
             (std::vector<CopiedFrame>{{"C\r", false, true}}));
}

void tst_FrameClipboard::textForm_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("sprites");
    QTest::addColumn<int>("missing");
    QTest::newRow("one a line") << "A\nC\nA\n" << QStringList{"A", "C", "A"} << 0;
    QTest::newRow("CR LF, spaces, blank lines") << "  B \r\n\r\n\tD\r\n"
                                                << QStringList{"B", "D"} << 0;
    QTest::newRow("unknown names left out") << "A\nwalk\nb\nD" << QStringList{"A", "D"} << 2;
    QTest::newRow("nothing known") << "hello world" << QStringList{} << 1;
}

void tst_FrameClipboard::textForm() {
    QFETCH(QString, text);
    QFETCH(QStringList, sprites);
    QFETCH(int, missing);
    Fixture f;
    int notFound = -1;
    const std::vector<FrameSource> sources =
        resolveCopiedFrames(f.project.Sprites, framesFromText(text), &notFound);
    QStringList names;
    for (const FrameSource& source : sources) {
        QVERIFY(!source.flipX && !source.flipY);
        names << f.project.Sprites.text(source.sprite);
    }
    QCOMPARE(names, sprites);
    QCOMPARE(notFound, missing);
}

// Cut B (flipped) and C from WALK, paste after D in RUN, then undo both.
void tst_FrameClipboard::cutAndPasteBetweenAnimations() {
    Fixture f;
    f.walk()->Frames.object(1)->FlipX = true;
    const QByteArray clip = encodeCopiedFrames(copyFrames(*f.walk(), {1, 2}));
    QVERIFY(f.history.push(std::make_unique<DeleteFramesCommand>(
        f.history, f.walk(), std::vector<int>{1, 2}, QStringLiteral("Cut Frames"))));
    QCOMPARE(describe(*f.walk()), QString("A"));
    const auto sources = resolveCopiedFrames(f.project.Sprites, decodeCopiedFrames(clip));
    auto paste = std::make_unique<InsertFramesCommand>(f.history, f.run(), 1, sources,
                                                       QStringLiteral("Paste Frames"));
    QVERIFY(f.history.push(std::move(paste)));
    QCOMPARE(describe(*f.run()), QString("D Bx C"));
    QCOMPARE(f.history.focus().frameRows, (std::vector<int>{1, 2}));
    // New frames, numbered on from the project's counter.
    QCOMPARE(f.run()->Frames.object(1)->FrameId, 4);
    QCOMPARE(f.run()->Frames.object(2)->FrameId, 5);
    QCOMPARE(f.history.stack().undoText(), QString("Paste Frames"));
    f.history.stack().undo();
    QCOMPARE(describe(*f.run()), QString("D"));
    f.history.stack().undo();
    QCOMPARE(describe(*f.walk()), QString("A Bx C!"));
    f.history.stack().redo();
    f.history.stack().redo();
    QCOMPARE(describe(*f.walk()), QString("A"));
    QCOMPARE(describe(*f.run()), QString("D Bx C"));
}

void tst_FrameClipboard::insertKeepsTheStopFrameOnItsFrame_data() {
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("after");
    QTest::newRow("before it") << 0 << "D D A B C!";
    QTest::newRow("at it") << 2 << "A B D D C!";
    QTest::newRow("after it") << 3 << "A B C! D D";
    QTest::newRow("past the end") << 99 << "A B C! D D";
}

void tst_FrameClipboard::insertKeepsTheStopFrameOnItsFrame() {
    QFETCH(int, position);
    QFETCH(QString, after);
    Fixture f;
    QVERIFY(f.history.push(std::make_unique<InsertFramesCommand>(f.history, f.walk(), position,
                                                                 std::vector<FrameSource>{{3}, {3}},
                                                                 QStringLiteral("Add Frames"))));
    QCOMPARE(describe(*f.walk()), after);
    f.history.stack().undo();
    QCOMPARE(describe(*f.walk()), QString("A B C!"));
}

QTEST_APPLESS_MAIN(tst_FrameClipboard)
#include "tst_frameclipboard.moc"
