/*
 * Checks remapFrames, which points each frame of each animation at the sprite of the same name,
 * removes frames whose sprite is gone, and renumbers FrameId and the stop frame. Helpers build
 * sprites and frames with stale values and describe frames as strings. Results are held against
 * fixed rows, against a slow plain scan on random data (with a fresh plan from planRemap, a stale
 * one, or none), and against RemapRecord's undo and redo. RowTracker observers on each FrameList
 * check that every notification the remap sends fits the row count at that moment. Two stop-frame
 * formulas are checked by tables.
 */
#include "pack/remap.h"

#include <QtTest>

#include <optional>
#include <vector>

namespace {

// Sprites from "name@x" items: y 10, 16 x 16, SpriteIndex its position.
void fillSprites(SpriteList& sprites, const QStringList& items) {
    // Each item is "name@x". The text after the first '@' goes through toInt, so text that is not
    // a number gives x 0.
    for (const QString& item : items) {
        auto sprite = std::make_unique<Sprite>();
        // The index is the count before the append, so it equals the sprite's position unless a
        // test changes it later.
        sprite->SpriteIndex = sprites.count();
        sprite->SpriteName = item.section(u'@', 0, 0);
        sprite->X = item.section(u'@', 1).toInt();
        sprite->Y = 10;
        sprite->Width = 16;
        sprite->Height = 16;
        // The name is copied before the call because the same call moves the sprite away, and the
        // order in which arguments are evaluated is unspecified.
        const QString text = sprite->SpriteName;
        sprites.append(text, std::move(sprite));
    }
}

// Animations in manual order, one per list of frame names. The frames start
// with stale values (FrameId 100 + position, X -1, index -1).
void fillAnimations(AnimationList& animations, const QList<QStringList>& frameNames,
                    const QList<int>& stops) {
    // Unsorted, animation a stays at position a, matching frameNames.at(a), and is named ANIM<a>.
    animations.setSorted(false);
    for (qsizetype a = 0; a < frameNames.size(); ++a) {
        auto animation = makeAnimation(QStringLiteral("ANIM%1").arg(a), 100);
        // A missing entry in stops means no stop frame (-1).
        animation->StopOnFrame = stops.value(a, -1);
        for (const QString& name : frameNames.at(a)) {
            auto frame = std::make_unique<Frame>();
            frame->SpriteName = name;
            // FrameId 100 + position, X -1 and SpriteIndex -1 are values no sprite here produces,
            // so any frame the remap fails to touch shows up in describe().
            frame->FrameId = 100 + animation->Frames.count();
            frame->X = -1;
            frame->SpriteIndex = -1;
            animation->Frames.append(name, std::move(frame));
        }
        // The name is copied first, since the animation is moved in the same call.
        const QString text = animation->Name;
        animations.add(text, std::move(animation));
    }
}

// Each frame as "name:FrameId:X:SpriteIndex".
QList<QStringList> describe(const AnimationList& animations) {
    // One QStringList per animation and one "name:FrameId:X:SpriteIndex" per frame. Y and size are
    // left out here; the tests that need them compare them directly.
    QList<QStringList> result;
    for (int a = 0; a < animations.count(); ++a) {
        QStringList frames;
        const FrameList& list = animations.object(a)->Frames;
        for (int p = 0; p < list.count(); ++p) {
            const Frame* f = list.object(p);
            frames << QStringLiteral("%1:%2:%3:%4")
                          .arg(f->SpriteName)
                          .arg(f->FrameId)
                          .arg(f->X)
                          .arg(f->SpriteIndex);
        }
        result << frames;
    }
    return result;
}

// The stop frames in animation order, for comparing before and after.
QList<int> stopsOf(const AnimationList& animations) {
    QList<int> stops;
    for (int a = 0; a < animations.count(); ++a)
        stops << animations.object(a)->StopOnFrame;
    return stops;
}

// Follows the notifications of one list and fails on any that does not fit
// the rows the list had at that moment.
class RowTracker : public ListObserver {
public:
    // The starting count must equal the list's row count when the tracker is attached, or later
    // range checks fail.
    explicit RowTracker(int rows) : rows_(rows) {}
    int rows() const { return rows_; }
    bool consistent() const { return consistent_; }
    int changes() const { return changes_; }

    // The removed range must lie within the current rows, and the count then shrinks by its
    // length. For example, removing rows 2..4 of 6 leaves 3.
    void beginRemove(int first, int last) override {
        check(first >= 0 && first <= last && last < rows_);
        rows_ -= last - first + 1;
    }
    void beginInsert(int first, int last) override {
        // An insert may start at rows_ (an append) but no further. The count then grows by the
        // range's length.
        check(first >= 0 && first <= last && first <= rows_);
        rows_ += last - first + 1;
    }
    // A move leaves the count as it is. `from` must be an existing row and `to` must be below the
    // count.
    void beginMove(int from, int to) override { check(from >= 0 && from < rows_ && to < rows_); }
    // Any reset marks the tracker as inconsistent, so the remap must report changes row by row.
    void beginReset() override { check(false); }
    // The range must be existing rows. changes_ counts notifications, not rows.
    void changed(int first, int last) override {
        check(first >= 0 && first <= last && last < rows_);
        ++changes_;
    }

private:
    // Once a check fails, consistent_ stays false.
    void check(bool ok) { consistent_ = consistent_ && ok; }
    int rows_;
    int changes_ = 0;
    bool consistent_ = true;
};

// The re-mapping in its plainest form, with a scan of the sprite list per
// frame, to hold the indexed one against.
struct PlainFrame {
    // Mirrors the Frame fields the remap sets; `id` stands for FrameId.
    QString name;
    int id, x, y, w, h, index;
};
struct PlainAnimation {
    std::vector<PlainFrame> frames;
    int stop;
};

// Walks frames from last to first, so erasing at p never shifts a frame still to be visited. The
// sprite scan also runs from the end, so when two sprites share a name the later one wins. A kept
// frame gets id p, its position before the frames ahead of it are removed. For example, A, B, C
// with B gone leaves C with id 2, not 1.
void plainRemap(std::vector<PlainAnimation>& animations, const SpriteList& sprites) {
    for (auto a = animations.rbegin(); a != animations.rend(); ++a) {
        for (int p = int(a->frames.size()) - 1; p >= 0; --p) {
            PlainFrame& f = a->frames[size_t(p)];
            int hit = -1;
            for (int s = sprites.count() - 1; s >= 0 && hit < 0; --s)
                if (sprites.object(s)->SpriteName == f.name)
                    hit = s;
            if (hit >= 0) {
                const Sprite& s = *sprites.object(hit);
                f = {f.name, p, s.X, s.Y, s.Width, s.Height, s.SpriteIndex};
                continue;
            }
            // A stop on the removed frame is cleared, and a stop after it moves down one. For
            // example, stop 2 with frame 1 removed becomes 1.
            if (a->stop == p)
                a->stop = -1;
            else if (a->stop > p)
                --a->stop;
            a->frames.erase(a->frames.begin() + p);
        }
    }
}

} // namespace

class tst_Remap : public QObject {
    Q_OBJECT
private slots:
    void remap_data();
    void remap();
    void keepsNamesFlipsAndEntries();
    void changedOnlyWhenSomethingDiffers();
    void manyRemovalsMatchPlainScan_data();
    void manyRemovalsMatchPlainScan();
    void recordTakesBackAndRedoes_data();
    void recordTakesBackAndRedoes();
    void stopAfterRemoval_data();
    void stopAfterRemoval();
    void stopAfterMove_data();
    void stopAfterMove();
};

// Columns: sprites as "name@x", frame names per animation, stop frames, the expected describe()
// strings and the expected stops.
void tst_Remap::remap_data() {
    QTest::addColumn<QStringList>("sprites");
    QTest::addColumn<QList<QStringList>>("frames");
    QTest::addColumn<QList<int>>("stops");
    QTest::addColumn<QList<QStringList>>("expected");
    QTest::addColumn<QList<int>>("expectedStops");

    // Both animations follow the sprites' new x. Each frame's id is its position, and SpriteIndex
    // is the sprite's position in the list.
    QTest::newRow("moved sprite, every animation")
        << QStringList{"walk_1@40", "walk_2@26"}
        << QList<QStringList>{{"walk_1", "walk_2", "walk_1"}, {"walk_1"}} << QList<int>{-1, 0}
        << QList<QStringList>{{"walk_1:0:40:0", "walk_2:1:26:1", "walk_1:2:40:0"},
                              {"walk_1:0:40:0"}}
        << QList<int>{-1, 0};
    // C keeps id 2 and its own SpriteIndex 1; ids are positions from before the removal.
    QTest::newRow("B gone, stop frame on it")
        << QStringList{"A@0", "C@2"} << QList<QStringList>{{"A", "B", "C"}} << QList<int>{1}
        << QList<QStringList>{{"A:0:0:0", "C:2:2:1"}} << QList<int>{-1};
    QTest::newRow("B gone, stop frame after it")
        << QStringList{"A@0", "C@2"} << QList<QStringList>{{"A", "B", "C"}} << QList<int>{2}
        << QList<QStringList>{{"A:0:0:0", "C:2:2:1"}} << QList<int>{1};
    QTest::newRow("B gone, stop frame before it")
        << QStringList{"A@0", "C@2"} << QList<QStringList>{{"A", "B", "C"}} << QList<int>{0}
        << QList<QStringList>{{"A:0:0:0", "C:2:2:1"}} << QList<int>{0};
    // B at 1 and 5 and D at 3 are removed. Only 1 and 3 lie before the stop on E at 4, so the stop
    // becomes 2.
    QTest::newRow("several gone, stop frame follows")
        << QStringList{"A@0", "C@2", "E@4"} << QList<QStringList>{{"A", "B", "C", "D", "E", "B"}}
        << QList<int>{4} << QList<QStringList>{{"A:0:0:0", "C:2:2:1", "E:4:4:2"}} << QList<int>{2};
    // Names must match exactly: "b" differs in case and "C " has a trailing space, so only A keeps
    // its frame.
    QTest::newRow("renamed sprite counts as removed")
        << QStringList{"A@0", "b@1", "C @2"} << QList<QStringList>{{"A", "B", "C"}}
        << QList<int>{-1} << QList<QStringList>{{"A:0:0:0"}} << QList<int>{-1};
    // Sprites 0 and 2 are both named A, and both frames take the later one: x 7, index 2.
    QTest::newRow("two lines of one name: the later")
        << QStringList{"A@3", "X@0", "A@7"} << QList<QStringList>{{"A", "A"}} << QList<int>{-1}
        << QList<QStringList>{{"A:0:7:2", "A:1:7:2"}} << QList<int>{-1};
    // With no sprites every frame goes, and each stop falls to -1.
    QTest::newRow("every frame gone")
        << QStringList{} << QList<QStringList>{{"A", "B"}, {"C"}} << QList<int>{1, 0}
        << QList<QStringList>{{}, {}} << QList<int>{-1, -1};
    QTest::newRow("animation without frames")
        << QStringList{"A@5"} << QList<QStringList>{{}, {"A"}, {}} << QList<int>{-1, -1, -1}
        << QList<QStringList>{{}, {"A:0:5:0"}, {}} << QList<int>{-1, -1, -1};
    QTest::newRow("no animations") << QStringList{"A@5"} << QList<QStringList>{} << QList<int>{}
                                   << QList<QStringList>{} << QList<int>{};
}

void tst_Remap::remap() {
    QFETCH(QStringList, sprites);
    QFETCH(QList<QStringList>, frames);
    QFETCH(QList<int>, stops);
    QFETCH(QList<QStringList>, expected);
    QFETCH(QList<int>, expectedStops);

    SpriteList spriteList;
    fillSprites(spriteList, sprites);
    std::vector<std::unique_ptr<RowTracker>> trackers; // outlives the lists it watches
    AnimationList animations;
    fillAnimations(animations, frames, stops);
    for (int a = 0; a < animations.count(); ++a) {
        FrameList& list = animations.object(a)->Frames;
        trackers.push_back(std::make_unique<RowTracker>(list.count()));
        list.addObserver(trackers.back().get());
    }

    // Every frame starts with stale values, so the first pass must report a change whenever any
    // frame exists.
    const bool anyFrames = std::any_of(frames.begin(), frames.end(),
                                       [](const QStringList& f) { return !f.isEmpty(); });
    QCOMPARE(remapFrames(animations, spriteList), anyFrames);
    QCOMPARE(describe(animations), expected);
    QCOMPARE(stopsOf(animations), expectedStops);
    for (int a = 0; a < animations.count(); ++a) {
        QVERIFY(trackers[size_t(a)]->consistent());
        QCOMPARE(trackers[size_t(a)]->rows(), animations.object(a)->Frames.count());
    }

    // A second reload without changes: identifiers become the positions.
    remapFrames(animations, spriteList);
    for (int a = 0; a < animations.count(); ++a) {
        const FrameList& list = animations.object(a)->Frames;
        for (int p = 0; p < list.count(); ++p)
            QCOMPARE(list.object(p)->FrameId, p);
    }
    // A third pass finds nothing that differs and returns false.
    QVERIFY(!remapFrames(animations, spriteList));
}

// The remap rewrites only the fields that come from the sprite. Flips, the row's text, the
// animation's own fields and the Frame object itself must survive.
void tst_Remap::keepsNamesFlipsAndEntries() {
    SpriteList sprites;
    fillSprites(sprites, {"A@4"});
    AnimationList animations;
    fillAnimations(animations, {{"A", "B"}}, {-1});
    animations.object(0)->ExcludeStopFrame = true;
    FrameList& frames = animations.object(0)->Frames;
    Frame* kept = frames.object(0);
    kept->FlipX = true;
    kept->FlipY = true;
    // The row text now differs from SpriteName, and the remap still matches by SpriteName "A" and
    // leaves the text as set.
    frames.setText(0, QStringLiteral("A (shown)"));

    QVERIFY(remapFrames(animations, sprites));
    QCOMPARE(frames.count(), 1);
    QCOMPARE(frames.object(0), kept);
    QCOMPARE(frames.text(0), QString("A (shown)"));
    QCOMPARE(kept->SpriteName, QString("A"));
    QVERIFY(kept->FlipX && kept->FlipY);
    // Taken from sprite "A@4": x 4, y 10, 16 x 16.
    QCOMPARE(QRect(kept->X, kept->Y, kept->Width, kept->Height), QRect(4, 10, 16, 16));
    QVERIFY(animations.object(0)->ExcludeStopFrame);
    QCOMPARE(animations.object(0)->Name, QString("ANIM0"));
}

// Alters each field the remap derives (size, SpriteIndex, FrameId) in turn. Each time it expects
// true and one change notification, and false on the pass that follows.
void tst_Remap::changedOnlyWhenSomethingDiffers() {
    SpriteList sprites;
    fillSprites(sprites, {"A@4", "B@8"});
    // Its 2 rows match the two frames; it is attached only after the first passes have settled
    // them.
    RowTracker tracker(2); // outlives the list it watches
    AnimationList animations;
    fillAnimations(animations, {{"A", "B"}}, {-1});
    QVERIFY(remapFrames(animations, sprites));
    QVERIFY(!remapFrames(animations, sprites));

    FrameList& frames = animations.object(0)->Frames;
    frames.addObserver(&tracker);
    // Only frame 1 shows sprite B, so one change notification is expected.
    sprites.object(1)->Height = 17;
    QVERIFY(remapFrames(animations, sprites));
    QCOMPARE(tracker.changes(), 1);
    QVERIFY(!remapFrames(animations, sprites));

    // The index alone differing is enough for a change, even though the rectangle is the same.
    sprites.object(0)->SpriteIndex = 9;
    QVERIFY(remapFrames(animations, sprites));
    QCOMPARE(frames.object(0)->SpriteIndex, 9);

    // The stale id 42 is put back to the position 1. The three notifications so far are for
    // height, index and id.
    frames.object(1)->FrameId = 42;
    QVERIFY(remapFrames(animations, sprites));
    QCOMPARE(frames.object(1)->FrameId, 1);
    QCOMPARE(tracker.changes(), 3);
    QVERIFY(tracker.consistent());
}

// Three sizes times three plan modes. With 1000 sprites drawn from 200 names few names lack a
// sprite; with 100 sprites from 250 names most frames lose theirs.
void tst_Remap::manyRemovalsMatchPlainScan_data() {
    QTest::addColumn<int>("frameCount");
    QTest::addColumn<int>("nameRange");
    QTest::addColumn<int>("spriteCount");
    // Planned beforehand (a reload read on a worker thread), the frames the
    // plan names are the only ones visited; a plan that no longer fits the
    // frames (one taken out after planning) is not used.
    QTest::addColumn<QString>("plan");
    for (const QString& plan : {QString("none"), QString("planned"), QString("stale")}) {
        const QString suffix = plan == "none" ? QString() : " (" + plan + ")";
        QTest::newRow(qPrintable("few removals" + suffix)) << 400 << 200 << 1000 << plan;
        QTest::newRow(qPrintable("most frames removed" + suffix)) << 3000 << 250 << 100 << plan;
        QTest::newRow(qPrintable("short animations" + suffix)) << 5 << 20 << 15 << plan;
    }
}

void tst_Remap::manyRemovalsMatchPlainScan() {
    QFETCH(int, frameCount);
    QFETCH(int, nameRange);
    QFETCH(int, spriteCount);
    QFETCH(QString, plan);
    // The seed comes from the row's own numbers, so each run of a row sees the same data.
    QRandomGenerator random(frameCount * 7919 + nameRange);
    const auto name = [&] { return QStringLiteral("s%1").arg(random.bounded(nameRange)); };

    SpriteList sprites;
    for (int i = 0; i < spriteCount; ++i)
        fillSprites(sprites, {QStringLiteral("%1@%2").arg(name()).arg(i)});
    QList<QStringList> frames;
    QList<int> stops;
    for (int a = 0; a < 6; ++a) {
        QStringList names;
        const int length = random.bounded(frameCount + 1);
        for (int p = 0; p < length; ++p)
            names << name();
        frames << names;
        // Each length lies in 0..frameCount. bounded's upper end is exclusive, so the stop lies in
        // -1..length-1.
        stops << (length ? random.bounded(-1, length) : -1);
    }
    std::vector<std::unique_ptr<RowTracker>> trackers; // outlives the lists it watches
    AnimationList animations;
    fillAnimations(animations, frames, stops);
    std::optional<RemapPlan> planned;
    if (plan != "none")
        planned = planRemap(animations, sprites);
    if (plan == "stale") {
        // Another frame before the first one: every planned position is off.
        for (int a = 0; a < animations.count(); ++a) {
            FrameList& list = animations.object(a)->Frames;
            if (!list.isEmpty()) {
                // A copy of the first frame goes in at position 0 of the first non-empty
                // animation, shifting every later frame by one.
                list.insert(0, list.text(0), std::make_unique<Frame>(*list.object(0)));
                break;
            }
        }
    }
    // The plain copy and the trackers are taken after any stale insert, so both see exactly the
    // rows remapFrames will see.
    std::vector<PlainAnimation> plain;
    for (int a = 0; a < animations.count(); ++a) {
        Animation* animation = animations.object(a);
        PlainAnimation copy{{}, animation->StopOnFrame};
        for (int p = 0; p < animation->Frames.count(); ++p) {
            const Frame* f = animation->Frames.object(p);
            copy.frames.push_back(
                {f->SpriteName, f->FrameId, f->X, f->Y, f->Width, f->Height, f->SpriteIndex});
        }
        plain.push_back(std::move(copy));
        trackers.push_back(std::make_unique<RowTracker>(animation->Frames.count()));
        animation->Frames.addObserver(trackers.back().get());
    }

    // No record is kept here. The plan is passed only for the planned and stale rows.
    remapFrames(animations, sprites, nullptr, planned ? &*planned : nullptr);
    plainRemap(plain, sprites);

    for (int a = 0; a < animations.count(); ++a) {
        const Animation* animation = animations.object(a);
        const PlainAnimation& want = plain[size_t(a)];
        QCOMPARE(animation->StopOnFrame, want.stop);
        QCOMPARE(animation->Frames.count(), int(want.frames.size()));
        QVERIFY(trackers[size_t(a)]->consistent());
        QCOMPARE(trackers[size_t(a)]->rows(), animation->Frames.count());
        for (int p = 0; p < animation->Frames.count(); ++p) {
            const Frame* f = animation->Frames.object(p);
            const PlainFrame& w = want.frames[size_t(p)];
            // The row text is the name fillAnimations gave it, so a match here also shows that the
            // right rows were removed.
            QCOMPARE(animation->Frames.text(p), w.name);
            QCOMPARE(f->SpriteName, w.name);
            QCOMPARE(f->FrameId, w.id);
            QCOMPARE(QRect(f->X, f->Y, f->Width, f->Height), QRect(w.x, w.y, w.w, w.h));
            QCOMPARE(f->SpriteIndex, w.index);
        }
    }
}

void tst_Remap::recordTakesBackAndRedoes_data() {
    QTest::addColumn<int>("frameCount");
    // keepEvery 0 keeps no frame.
    QTest::addColumn<int>("keepEvery"); // one frame in keepEvery keeps its sprite
    QTest::newRow("few frames, one kept in two") << 7 << 2;
    QTest::newRow("long animation, most removed") << 3000 << 7;
    QTest::newRow("long animation, one kept in two") << 2000 << 2;
    QTest::newRow("every frame removed") << 500 << 0;
}

void tst_Remap::recordTakesBackAndRedoes() {
    QFETCH(int, frameCount);
    QFETCH(int, keepEvery);
    // Frame p shows sprite "k<p>" when it is kept, "gone<p>" otherwise; the
    // stop frame is near the end.
    QStringList names;
    QStringList kept;
    for (int p = 0; p < frameCount; ++p) {
        // For example, 7 frames with keepEvery 2 give k0, gone1, k2, gone3, k4, gone5 and k6, with
        // sprites for k0, k2, k4 and k6 at x 1000 + p.
        const bool keep = keepEvery > 0 && p % keepEvery == 0;
        names << (keep ? QStringLiteral("k%1").arg(p) : QStringLiteral("gone%1").arg(p));
        if (keep)
            kept << QStringLiteral("k%1@%2").arg(p).arg(p + 1000);
    }
    SpriteList sprites;
    fillSprites(sprites, kept);
    RowTracker tracker(frameCount); // outlives the list it watches
    AnimationList animations;
    // The second animation holds gone1 and k0 with its stop on frame 0. The first animation's
    // stop, frameCount - 2, is always a frame that is removed when keepEvery is 2.
    fillAnimations(animations, {names, {"gone1", "k0"}}, {frameCount - 2, 0});
    FrameList& frames = animations.object(0)->Frames;
    frames.addObserver(&tracker);
    // Pointers are kept to check that undo puts back the same Frame objects, not copies of them.
    std::vector<const Frame*> objects;
    for (int p = 0; p < frames.count(); ++p)
        objects.push_back(frames.object(p));
    const QList<QStringList> before = describe(animations);
    const QList<int> stopsBefore = stopsOf(animations);

    RemapRecord record;
    QVERIFY(remapFrames(animations, sprites, &record));
    const QList<QStringList> after = describe(animations);
    const QList<int> stopsAfter = stopsOf(animations);
    QCOMPARE(frames.count(), int(kept.size()));
    // The second animation loses "gone1", and "k0" too when no frame is kept.
    QCOMPARE(record.report().frameCount(), frameCount - int(kept.size()) + (keepEvery > 0 ? 1 : 2));

    // Two rounds show that undo still works after a redo.
    for (int round = 0; round < 2; ++round) {
        record.undo();
        QCOMPARE(describe(animations), before);
        QCOMPARE(stopsOf(animations), stopsBefore);
        // The same frame objects, back in their places.
        for (int p = 0; p < frames.count(); ++p)
            QCOMPARE(frames.object(p), objects[size_t(p)]);
        record.redo();
        QCOMPARE(describe(animations), after);
        QCOMPARE(stopsOf(animations), stopsAfter);
    }
    QVERIFY(tracker.consistent());
    QCOMPARE(tracker.rows(), frames.count());
}

// The stop frame, the position removed, and the result, following the same rule plainRemap uses.
void tst_Remap::stopAfterRemoval_data() {
    QTest::addColumn<int>("stop");
    QTest::addColumn<int>("removed");
    QTest::addColumn<int>("expected");
    QTest::newRow("none") << -1 << 0 << -1;
    QTest::newRow("the stop frame") << 2 << 2 << -1;
    QTest::newRow("before it") << 2 << 1 << 1;
    QTest::newRow("after it") << 2 << 3 << 2;
    QTest::newRow("first removed, stop first") << 0 << 0 << -1;
}

void tst_Remap::stopAfterRemoval() {
    QFETCH(int, stop);
    QFETCH(int, removed);
    QTEST(stopFrameAfterRemoval(stop, removed), "expected");
}

// The stop follows its own frame as one frame moves from `from` to `to`. For example, in A, B, C,
// D, moving A to 3 shifts C from 2 to 1; moving D from 3 onto place 1 pushes the stop there to 2.
void tst_Remap::stopAfterMove_data() {
    QTest::addColumn<int>("stop");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<int>("expected");
    QTest::newRow("A onto D, stop on C") << 2 << 0 << 3 << 1;
    QTest::newRow("stop frame itself moves") << 2 << 2 << 0 << 0;
    QTest::newRow("moved down past it") << 1 << 0 << 1 << 0;
    QTest::newRow("moved up past it") << 1 << 3 << 0 << 2;
    QTest::newRow("moved up onto its place") << 1 << 3 << 1 << 2;
    QTest::newRow("move behind it") << 1 << 2 << 3 << 1;
    QTest::newRow("moved among the frames before it") << 3 << 0 << 2 << 3;
    QTest::newRow("in place") << 2 << 1 << 1 << 2;
    QTest::newRow("no stop frame") << -1 << 2 << 0 << -1;
}

void tst_Remap::stopAfterMove() {
    QFETCH(int, stop);
    QFETCH(int, from);
    QFETCH(int, to);
    QTEST(stopFrameAfterMove(stop, from, to), "expected");
}

QTEST_GUILESS_MAIN(tst_Remap)
#include "tst_remap.moc"
