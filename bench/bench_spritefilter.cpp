// Typing into the sprite explorer's filter over a pack of 50,000 sprites:
// each keystroke filters the names afresh, resets the list's rows and lays
// out and paints the list once. Goal: every keystroke within 30 ms.

#include "listmodels.h"
#include "spritefiltermodel.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QListView>
#include <QRandomGenerator>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int spriteCount = 50000;

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    // Names as packs of many characters have them: a folder, an action, a
    // direction and a frame number.
    const QStringList folders{"Heroes", "Monsters", "TileSets/Fantasy", "Effects", "UI"};
    const QStringList actions{"walk", "run", "attack", "idle", "jump", "hurt", "die", "cast"};
    const QStringList sides{"left", "right", "up", "down"};
    SpriteList sprites;
    QRandomGenerator random(5);
    for (int i = 0; i < spriteCount; ++i) {
        const QString name = QStringLiteral("%1/char%2_%3_%4_%5")
                                 .arg(folders[int(random.bounded(qsizetype(folders.size())))])
                                 .arg(i / 400)
                                 .arg(actions[int(random.bounded(qsizetype(actions.size())))])
                                 .arg(sides[int(random.bounded(qsizetype(sides.size())))])
                                 .arg(i % 24, 2, 10, QLatin1Char('0'));
        auto sprite = std::make_unique<Sprite>();
        sprite->SpriteIndex = i;
        sprite->SpriteName = name;
        sprites.append(name, std::move(sprite));
    }

    SpriteListModel source;
    source.setList(&sprites);
    SpriteFilterModel filtered(&source);
    QListView view;
    view.setUniformItemSizes(true);
    view.setSelectionMode(QAbstractItemView::ExtendedSelection);
    view.setModel(&filtered);
    view.resize(240, 400);
    view.show();
    QImage canvas(view.viewport()->size(), QImage::Format_ARGB32_Premultiplied);

    // Typed one character at a time, then taken back the same way.
    const QStringList typed{"attack", "*left*1?", "TILESETS/fant", "zzz", "c?ar1*_r"};
    std::vector<double> ms;
    std::vector<double> matchMs;
    int shownLast = 0;
    for (const QString& text : typed) {
        QStringList steps;
        for (qsizetype n = 1; n <= text.size(); ++n)
            steps << text.left(n);
        for (qsizetype n = text.size() - 1; n >= 0; --n)
            steps << text.left(n);
        for (const QString& pattern : steps) {
            QElapsedTimer match;
            match.start();
            const std::vector<int> rows = matchingRows(sprites, NameFilter(pattern));
            matchMs.push_back(double(match.nsecsElapsed()) / 1e6);
            QElapsedTimer timer;
            timer.start();
            filtered.setPattern(pattern);
            view.doItemsLayout();
            view.viewport()->render(&canvas);
            ms.push_back(double(timer.nsecsElapsed()) / 1e6);
            shownLast = filtered.rowCount();
        }
    }
    std::sort(ms.begin(), ms.end());
    std::sort(matchMs.begin(), matchMs.end());
    std::printf("sprites: %d, keystrokes: %zu\n", spriteCount, ms.size());
    std::printf("per keystroke: median %6.2f ms, 90%% %6.2f ms, worst %6.2f ms (goal 30 ms)\n",
                ms[ms.size() / 2], ms[ms.size() * 9 / 10], ms.back());
    std::printf("of which matching the names: median %6.2f ms, worst %6.2f ms\n",
                matchMs[matchMs.size() / 2], matchMs.back());
    std::printf("rows shown at the end: %d\n", shownLast);
    return ms.back() <= 30.0 ? 0 : 1;
}
