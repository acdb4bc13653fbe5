// Scrolling the frame list of a 100,000-frame animation on a 4096 x 4096 pack:
// every row shows a thumbnail cut from the shared texture. Measures showing
// the animation in the list, then the paint of the list at each page while
// scrolling through it, at jumps across it, and the memory held afterwards.
// Goal: every paint well inside one frame of a 60 Hz screen (16.7 ms), the
// work of a paint bound by the rows on screen (never by the frame count),
// and no memory growing with the rows painted.

#include "listmodels.h"
#include "widgets.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QListView>
#include <QPainter>
#include <QRandomGenerator>
#include <QScrollBar>

#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int frameCount = 100000;
constexpr int textureSide = 4096;
constexpr int spriteWidth = 32;
constexpr int spriteHeight = 48;

// Counts the rows painted.
class CountingDelegate : public FrameRowDelegate {
public:
    using FrameRowDelegate::FrameRowDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        ++rows;
        FrameRowDelegate::paint(painter, option, index);
    }
    mutable long rows = 0;
};

size_t heapInUse() {
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

struct Times {
    std::vector<double> ms;
    // The value below which `share` of the paints stay.
    double percentile(double share) {
        std::sort(ms.begin(), ms.end());
        return ms[std::min(ms.size() - 1, size_t(share * double(ms.size())))];
    }
    double worst() const { return *std::max_element(ms.begin(), ms.end()); }
};

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    // A pack as the loader leaves it: RGBA8888, sprites in a grid.
    QImage texture(textureSide, textureSide, QImage::Format_RGBA8888);
    texture.fill(Qt::transparent);
    {
        QPainter painter(&texture);
        QRandomGenerator random(7);
        for (int y = 0; y < textureSide; y += spriteHeight)
            for (int x = 0; x < textureSide; x += spriteWidth)
                painter.fillRect(x + 4, y + 4, spriteWidth - 8, spriteHeight - 8,
                                 QColor::fromRgb(random.generate() | 0xff000000));
    }
    const int columns = textureSide / spriteWidth;
    const int rowsOfSprites = textureSide / spriteHeight;

    Animation animation;
    QRandomGenerator random(11);
    for (int i = 0; i < frameCount; ++i) {
        auto frame = std::make_unique<Frame>();
        const int sprite = int(random.bounded(columns * rowsOfSprites));
        frame->FrameId = i;
        frame->SpriteName = QStringLiteral("sprite_%1").arg(sprite);
        frame->X = sprite % columns * spriteWidth;
        frame->Y = sprite / columns * spriteHeight;
        frame->Width = spriteWidth;
        frame->Height = spriteHeight;
        frame->FlipX = random.bounded(2) == 1;
        frame->FlipY = random.bounded(8) == 0;
        QString name = frame->SpriteName;
        animation.Frames.append(std::move(name), std::move(frame));
    }
    animation.StopOnFrame = frameCount / 2;

    FrameListModel model;
    QListView view;
    view.setUniformItemSizes(true);
    view.setSelectionMode(QAbstractItemView::ExtendedSelection);
    auto* delegate = new CountingDelegate(&texture, &view);
    view.setItemDelegate(delegate);
    view.setModel(&model);
    view.resize(220, 600);
    view.show();
    QImage canvas(view.viewport()->size(), QImage::Format_ARGB32_Premultiplied);

    QElapsedTimer timer;
    timer.start();
    model.setAnimation(&animation);
    view.doItemsLayout();
    const double showMs = timer.nsecsElapsed() / 1e6;

    const auto paint = [&] {
        QElapsedTimer t;
        t.start();
        view.viewport()->render(&canvas);
        return t.nsecsElapsed() / 1e6;
    };
    paint(); // warm up
    const size_t heapBefore = heapInUse();

    QScrollBar* bar = view.verticalScrollBar();
    Times pages;
    delegate->rows = 0;
    long paints = 0;
    for (int value = 0; value <= bar->maximum(); value += bar->pageStep()) {
        bar->setValue(value);
        pages.ms.push_back(paint());
        ++paints;
    }
    const double rowsPerPaint = double(delegate->rows) / paints;

    Times jumps;
    for (int i = 0; i < 2000; ++i) {
        bar->setValue(int(random.bounded(bar->maximum() + 1)));
        jumps.ms.push_back(paint());
    }
    const long heapGrowth = long(heapInUse()) - long(heapBefore);

    std::printf("frames: %d, texture %d x %d, list %d x %d (%d rows on screen)\n", frameCount,
                textureSide, textureSide, view.viewport()->width(), view.viewport()->height(),
                view.viewport()->height() / std::max(1, view.sizeHintForRow(0)));
    std::printf("show the animation in the list:   %8.2f ms\n", showMs);
    std::printf("paint per page (%ld pages):     median %6.3f ms, 99%% %6.3f ms, worst %6.3f ms\n",
                paints, pages.percentile(0.5), pages.percentile(0.99), pages.worst());
    std::printf(
        "paint after a jump (2,000 jumps): median %6.3f ms, 99%% %6.3f ms, worst %6.3f ms\n",
        jumps.percentile(0.5), jumps.percentile(0.99), jumps.worst());
    std::printf("rows painted per paint:           %8.1f\n", rowsPerPaint);
    std::printf("heap growth after all paints:     %8ld bytes\n", heapGrowth);
    return 0;
}
