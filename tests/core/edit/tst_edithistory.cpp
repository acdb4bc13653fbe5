#include "edit/animationcommands.h"
#include "edit/framecommands.h"
#include "edit/reloadcommand.h"
#include "formats/projectfile.h"

#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

namespace {

struct SpriteDef {
    QString name;
    int x;
};

std::vector<SpriteList::Entry> makeSprites(const QList<SpriteDef>& defs) {
    std::vector<SpriteList::Entry> entries;
    for (int i = 0; i < defs.size(); ++i) {
        auto sprite = std::make_unique<Sprite>();
        sprite->SpriteIndex = i;
        sprite->SpriteName = defs[i].name;
        sprite->X = defs[i].x;
        sprite->Width = 16;
        sprite->Height = 24;
        entries.push_back({defs[i].name, std::move(sprite)});
    }
    return entries;
}

// A project in manual order: WALK [A B C D] (stop on C, exclude on), RUN [B D]
// (loop off), IDLE without frames; sprites A to D 16 pixels apart.
struct Fixture {
    QTemporaryDir dir;
    Project project;
    EditHistory history{project};

    Fixture() {
        project.Sprites.replaceAll(makeSprites({{"A", 0}, {"B", 16}, {"C", 32}, {"D", 48}}));
        project.Animations.setSorted(false);
        addAnimation("WALK", 100, {0, 1, 2, 3});
        addAnimation("RUN", 80, {1, 3});
        addAnimation("IDLE", 250, {});
        walk()->StopOnFrame = 2;
        walk()->ExcludeStopFrame = true;
        animation("RUN")->Loop = false;
    }
    void addAnimation(const QString& name, int speed, const QList<int>& sprites) {
        auto animation = makeAnimation(name, speed);
        for (int s : sprites)
            animation->Frames.append(
                project.Sprites.text(s),
                makeFrame(*project.Sprites.object(s), project.AnimProject.NextFrameId++));
        project.Animations.add(name, std::move(animation));
    }
    Animation* animation(const QString& name) {
        return project.Animations.object(project.Animations.indexOfText(name));
    }
    Animation* walk() { return animation(QStringLiteral("WALK")); }

    // What Save As writes.
    QByteArray saved() {
        const QString path = dir.filePath(QStringLiteral("p.bfp"));
        SaveProject(path, project, QStringLiteral("pack.png"), QStringLiteral("pack.txt"),
                    project.Animations.isSorted());
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
};

// Everything an edit can change, the frames' rectangles included (the file
// does not hold them).
QString summary(const Project& project) {
    QStringList parts{project.Animations.isSorted() ? QStringLiteral("sorted")
                                                    : QStringLiteral("manual")};
    const AnimationList& list = project.Animations;
    for (int a = 0; a < list.count(); ++a) {
        const Animation& anim = *list.object(a);
        QStringList frames;
        for (int f = 0; f < anim.Frames.count(); ++f) {
            const Frame& frame = *anim.Frames.object(f);
            frames << QStringLiteral("%1@%2%3%4")
                          .arg(anim.Frames.text(f))
                          .arg(frame.X)
                          .arg(frame.FlipX ? "x" : "")
                          .arg(frame.FlipY ? "y" : "");
        }
        parts << QStringLiteral("%1(%2,%3,%4,%5)[%6]")
                     .arg(list.text(a))
                     .arg(anim.Speed)
                     .arg(anim.Loop ? "L" : "-")
                     .arg(anim.StopOnFrame)
                     .arg(anim.ExcludeStopFrame ? "X" : "-")
                     .arg(frames.join(QLatin1Char(' ')));
    }
    return parts.join(QLatin1Char(' '));
}

using Edit = std::function<void(Fixture&)>;

void push(Fixture& f, QUndoCommand* command) {
    f.history.push(command);
}

} // namespace

Q_DECLARE_METATYPE(Edit)

class tst_EditHistory : public QObject {
    Q_OBJECT
private slots:
    void eachEdit_data();
    void eachEdit();
    void speedChangesMerge();
    void reloadReportsRemovedFrames();
    void reloadOfTheSamePackIsNoStep();
    void savedStateFollowsHistory();
    void randomEdits();
};

void tst_EditHistory::eachEdit_data() {
    QTest::addColumn<Edit>("edit");
    QTest::addColumn<QString>("undoText");
    QTest::addColumn<QString>("expected");

    const QString walk = QStringLiteral("WALK(100,L,2,X)[A@0 B@16 C@32 D@48]");
    const QString run = QStringLiteral("RUN(80,-,-1,-)[B@16 D@48]");
    const QString idle = QStringLiteral("IDLE(250,L,-1,-)[]");
    const auto manual = [](const QStringList& parts) {
        return QStringLiteral("manual ") + parts.join(QLatin1Char(' '));
    };

    QTest::newRow("add blank animation")
        << Edit([](Fixture& f) { push(f, new AddAnimationCommand(f.history, "JUMP", 120)); })
        << "Add Animation" << manual({walk, run, idle, "JUMP(120,L,-1,-)[]"});
    QTest::newRow("rename") << Edit([](Fixture& f) {
        push(f, new RenameAnimationCommand(f.history, f.animation("RUN"), "SPRINT"));
    }) << "Rename Animation" << manual({walk, "SPRINT(80,-,-1,-)[B@16 D@48]", idle});
    QTest::newRow("duplicate") << Edit([](Fixture& f) {
        push(f, new DuplicateAnimationCommand(f.history, *f.walk(), "WALK_COPY"));
    }) << "Duplicate Animation"
                               << manual({walk, run, idle,
                                          "WALK_COPY(100,L,2,X)[A@0 B@16 C@32 D@48]"});
    QTest::newRow("delete animation") << Edit([](Fixture& f) {
        push(f, new DeleteAnimationCommand(f.history, f.animation("RUN")));
    }) << "Delete Animation" << manual({walk, idle});
    QTest::newRow("move animation") << Edit([](Fixture& f) {
        push(f, new MoveAnimationCommand(f.history, f.animation("IDLE"), 0));
    }) << "Move Animation" << manual({idle, walk, run});
    QTest::newRow("sort names") << Edit([](Fixture& f) {
        push(f, new SortAnimationsCommand(f.history, true));
    }) << "Sort Animations Names"
                                << QStringList{"sorted", idle, run, walk}.join(' ');
    QTest::newRow("add frames") << Edit([](Fixture& f) {
        push(f, new AddFramesCommand(f.history, f.animation("IDLE"), {2, 0}));
    }) << "Add Frames" << manual({walk, run, "IDLE(250,L,-1,-)[C@32 A@0]"});
    QTest::newRow("delete frames before the stop frame") << Edit([](Fixture& f) {
        push(f, new DeleteFramesCommand(f.history, f.walk(), {0, 1}, "Delete Frames"));
    }) << "Delete Frames" << manual({"WALK(100,L,0,X)[C@32 D@48]", run, idle});
    QTest::newRow("delete the stop frame") << Edit([](Fixture& f) {
        push(f, new DeleteFramesCommand(f.history, f.walk(), {2}, "Delete Frames"));
    }) << "Delete Frames" << manual({"WALK(100,L,-1,X)[A@0 B@16 D@48]", run, idle});
    QTest::newRow("delete all frames") << Edit([](Fixture& f) {
        push(f, new DeleteFramesCommand(f.history, f.walk(), {0, 1, 2, 3}, "Delete all Frames"));
    }) << "Delete all Frames" << manual({"WALK(100,L,-1,X)[]", run, idle});
    QTest::newRow("drag a frame past the stop frame")
        << Edit([](Fixture& f) { push(f, new MoveFrameCommand(f.history, f.walk(), 0, 3)); })
        << "Move Frame" << manual({"WALK(100,L,1,X)[B@16 C@32 D@48 A@0]", run, idle});
    QTest::newRow("flip x") << Edit([](Fixture& f) {
        push(f, new FlipFramesCommand(f.history, f.walk(), {1, 3}, true, false, "Flip X"));
    }) << "Flip X" << manual({"WALK(100,L,2,X)[A@0 B@16x C@32 D@48x]", run, idle});
    QTest::newRow("flip y") << Edit([](Fixture& f) {
        push(f, new FlipFramesCommand(f.history, f.walk(), {0}, false, true, "Flip Y"));
    }) << "Flip Y" << manual({"WALK(100,L,2,X)[A@0y B@16 C@32 D@48]", run, idle});
    QTest::newRow("stop frame") << Edit([](Fixture& f) {
        push(f, new SetStopFrameCommand(f.history, f.walk(), 0));
    }) << "Stop Frame" << manual({"WALK(100,L,0,X)[A@0 B@16 C@32 D@48]", run, idle});
    QTest::newRow("exclude from animation") << Edit([](Fixture& f) {
        push(f, new SetExcludeStopFrameCommand(f.history, f.walk(), false));
    }) << "Exclude from Animation" << manual({"WALK(100,L,2,-)[A@0 B@16 C@32 D@48]", run, idle});
    QTest::newRow("loop") << Edit([](Fixture& f) {
        push(f, new SetLoopCommand(f.history, f.animation("RUN"), true));
    }) << "Loop" << manual({walk, "RUN(80,L,-1,-)[B@16 D@48]", idle});
    QTest::newRow("speed") << Edit([](Fixture& f) {
        push(f, new SetSpeedCommand(f.history, f.walk(), 300));
    }) << "Speed" << manual({"WALK(300,L,2,X)[A@0 B@16 C@32 D@48]", run, idle});
    QTest::newRow("animations from a template")
        << Edit([](Fixture& f) {
               f.history.stack().beginMacro(QStringLiteral("Add Animations from Template"));
               push(f, new AddAnimationCommand(f.history, "HIT", 250));
               push(f, new AddAnimationCommand(f.history, "DIE", 250));
               f.history.stack().endMacro();
           })
        << "Add Animations from Template"
        << manual({walk, run, idle, "HIT(250,L,-1,-)[]", "DIE(250,L,-1,-)[]"});
    QTest::newRow("update texture pack") << Edit([](Fixture& f) {
        // A moved, C gone, a new sprite E.
        push(f, new ReloadTexturePackCommand(
                    f.history,
                    {QImage(), makeSprites({{"A", 100}, {"B", 16}, {"D", 48}, {"E", 64}})}));
    }) << "Reload Texture Pack" << manual({"WALK(100,L,-1,X)[A@100 B@16 D@48]", run, idle});
}

void tst_EditHistory::eachEdit() {
    QFETCH(Edit, edit);
    QFETCH(QString, undoText);
    QFETCH(QString, expected);

    Fixture f;
    const QByteArray before = f.saved();
    const QString beforeSummary = summary(f.project);
    edit(f);
    QCOMPARE(f.history.stack().count(), 1);
    QCOMPARE(f.history.stack().undoText(), undoText);
    QCOMPARE(summary(f.project), expected);
    const QByteArray after = f.saved();

    // Twice, so that a redo that is not the first run is undone as well.
    for (int round = 0; round < 2; ++round) {
        f.history.stack().undo();
        QCOMPARE(summary(f.project), beforeSummary);
        QCOMPARE(f.saved(), before);
        f.history.stack().redo();
        QCOMPARE(summary(f.project), expected);
        QCOMPARE(f.saved(), after);
    }
}

void tst_EditHistory::speedChangesMerge() {
    Fixture f;
    for (int speed : {110, 120, 130})
        f.history.push(new SetSpeedCommand(f.history, f.walk(), speed));
    QCOMPARE(f.history.stack().count(), 1);
    QCOMPARE(f.walk()->Speed, 130);
    f.history.stack().undo();
    QCOMPARE(f.walk()->Speed, 100);
    f.history.stack().redo();

    // Another animation's speed is a step of its own; back to where it
    // started, a step leaves nothing in the history.
    f.history.push(new SetSpeedCommand(f.history, f.animation("RUN"), 90));
    QCOMPARE(f.history.stack().count(), 2);
    f.history.push(new SetSpeedCommand(f.history, f.animation("RUN"), 80));
    QCOMPARE(f.history.stack().count(), 1);
    QCOMPARE(f.animation("RUN")->Speed, 80);

    // A value equal to the stored one is no step at all.
    f.history.push(new SetSpeedCommand(f.history, f.walk(), 130));
    QCOMPARE(f.history.stack().count(), 1);
}

void tst_EditHistory::reloadReportsRemovedFrames() {
    Fixture f;
    auto* reload = new ReloadTexturePackCommand(
        f.history, {QImage(4, 4, QImage::Format_ARGB32), makeSprites({{"A", 0}, {"C", 32}})});
    f.history.push(reload);
    const RemovedFramesReport& removed = reload->report();
    QCOMPARE(removed.frameCount(), 4);
    QCOMPARE(removed.animations(), (std::vector<std::pair<QString, int>>{{"WALK", 2}, {"RUN", 2}}));
    QCOMPARE(removed.missingSprites(), (QStringList{"B", "D"}));
    QCOMPARE(f.project.AnimProject.Texture.width(), 4);
    QCOMPARE(f.project.Sprites.count(), 2);
    // FrameId is the position the frame had when it was examined.
    QCOMPARE(f.walk()->Frames.object(1)->FrameId, 2);

    f.history.stack().undo();
    QVERIFY(f.project.AnimProject.Texture.isNull());
    QCOMPARE(f.project.Sprites.count(), 4);
    QCOMPARE(f.walk()->Frames.object(2)->FrameId, 2);
    QCOMPARE(f.walk()->Frames.object(1)->FrameId, 1);
}

void tst_EditHistory::reloadOfTheSamePackIsNoStep() {
    Fixture f;
    const auto samePack = [&] {
        return TexturePackSnapshot{f.project.AnimProject.Texture,
                                   makeSprites({{"A", 0}, {"B", 16}, {"C", 32}, {"D", 48}})};
    };
    // The frames' identifiers count from the project's counter: the first
    // reload numbers them by position, and is a step.
    f.history.push(new ReloadTexturePackCommand(f.history, samePack()));
    QCOMPARE(f.history.stack().count(), 1);
    f.history.push(new ReloadTexturePackCommand(f.history, samePack()));
    QCOMPARE(f.history.stack().count(), 1);
    // One pixel differs: a step, although no frame changes.
    TexturePackSnapshot repainted = samePack();
    repainted.texture = QImage(2, 2, QImage::Format_RGBA8888);
    repainted.texture.fill(Qt::red);
    f.history.push(new ReloadTexturePackCommand(f.history, std::move(repainted)));
    QCOMPARE(f.history.stack().count(), 2);
    QCOMPARE(f.project.AnimProject.Texture.pixelColor(1, 1), QColor(Qt::red));
    f.history.stack().undo();
    QVERIFY(f.project.AnimProject.Texture.isNull());
}

void tst_EditHistory::savedStateFollowsHistory() {
    Fixture f;
    QVERIFY(!f.history.isModified());
    f.history.push(new SetLoopCommand(f.history, f.walk(), false));
    QVERIFY(f.history.isModified());
    f.history.stack().setClean();
    f.history.push(new SetLoopCommand(f.history, f.walk(), true));
    QVERIFY(f.history.isModified());
    f.history.stack().undo();
    QVERIFY(!f.history.isModified());
    f.history.stack().undo();
    QVERIFY(f.history.isModified());

    // A project that was never saved stays modified, whatever is undone.
    f.history.reset(false);
    QVERIFY(f.history.isModified());
    QCOMPARE(f.history.stack().count(), 0);
}

void tst_EditHistory::randomEdits() {
    Fixture f;
    QRandomGenerator random(20261215);
    const auto pick = [&](int n) { return int(random.bounded(n)); };
    const QStringList names{"A", "B", "C", "D", "E"};
    const QByteArray first = f.saved();
    const QString firstSummary = summary(f.project);

    for (int step = 0; step < 3000; ++step) {
        AnimationList& list = f.project.Animations;
        Animation* anim = list.isEmpty() ? nullptr : list.object(pick(list.count()));
        const int frames = anim ? anim->Frames.count() : 0;
        const auto someRows = [&] {
            std::vector<int> rows;
            for (int r = 0; r < frames; ++r)
                if (pick(3) == 0)
                    rows.push_back(r);
            return rows;
        };
        EditHistory& h = f.history;
        switch (pick(18)) {
        case 0:
            h.push(new AddAnimationCommand(h, QStringLiteral("N%1").arg(pick(50)), 10 + pick(500)));
            break;
        case 1:
            if (anim)
                h.push(new RenameAnimationCommand(h, anim, QStringLiteral("R%1").arg(pick(20))));
            break;
        case 2:
            if (anim)
                h.push(new DuplicateAnimationCommand(h, *anim, QStringLiteral("C%1").arg(step)));
            break;
        case 3:
            if (anim && pick(2) == 0)
                h.push(new DeleteAnimationCommand(h, anim));
            break;
        case 4:
            if (anim && !list.isSorted())
                h.push(new MoveAnimationCommand(h, anim, pick(list.count())));
            break;
        case 5:
            h.push(new SortAnimationsCommand(h, !list.isSorted()));
            break;
        case 6:
            if (anim) {
                std::vector<int> sprites;
                for (int s = 0, n = 1 + pick(3); s < n; ++s)
                    sprites.push_back(pick(f.project.Sprites.count()));
                std::sort(sprites.begin(), sprites.end());
                h.push(new AddFramesCommand(h, anim, sprites));
            }
            break;
        case 7:
            if (anim)
                h.push(
                    new DeleteFramesCommand(h, anim, someRows(), QStringLiteral("Delete Frames")));
            break;
        case 8:
            if (frames > 0)
                h.push(new MoveFrameCommand(h, anim, pick(frames), pick(frames)));
            break;
        case 9:
        case 10:
            if (anim)
                h.push(new FlipFramesCommand(h, anim, someRows(), pick(2), pick(2),
                                             QStringLiteral("Flip X")));
            break;
        case 11:
            if (anim)
                h.push(new SetStopFrameCommand(h, anim, frames > 0 ? pick(frames + 1) - 1 : -1));
            break;
        case 12:
            if (anim)
                h.push(new SetExcludeStopFrameCommand(h, anim, pick(2)));
            break;
        case 13:
            if (anim)
                h.push(new SetLoopCommand(h, anim, pick(2)));
            break;
        case 14:
            if (anim)
                h.push(new SetSpeedCommand(h, anim, 10 + pick(100)));
            break;
        case 15: {
            QList<SpriteDef> defs;
            for (const QString& name : names)
                if (pick(5) > 0)
                    defs.push_back({name, pick(200)});
            h.push(new ReloadTexturePackCommand(h, {QImage(), makeSprites(defs)}));
            break;
        }
        case 16:
            for (int n = pick(4); n > 0 && h.stack().canUndo(); --n)
                h.stack().undo();
            break;
        case 17:
            for (int n = pick(4); n > 0 && h.stack().canRedo(); --n)
                h.stack().redo();
            break;
        }
        for (const auto& entry : list.entries()) {
            const Animation& a = *entry.object;
            QVERIFY(a.StopOnFrame >= -1 && a.StopOnFrame < a.Frames.count());
        }
    }
    // What the last step left, with nothing left to redo.
    while (f.history.stack().canRedo())
        f.history.stack().redo();
    const QByteArray last = f.saved();
    const QString lastSummary = summary(f.project);
    QVERIFY(f.history.stack().count() > 1000);

    while (f.history.stack().canUndo())
        f.history.stack().undo();
    QCOMPARE(summary(f.project), firstSummary);
    QCOMPARE(f.saved(), first);
    while (f.history.stack().canRedo())
        f.history.stack().redo();
    QCOMPARE(summary(f.project), lastSummary);
    QCOMPARE(f.saved(), last);
}

QTEST_GUILESS_MAIN(tst_EditHistory)
#include "tst_edithistory.moc"
