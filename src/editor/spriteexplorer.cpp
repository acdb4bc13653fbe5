/*
 * A tool window that lists the project's texture-pack sprites through a filter, shows the current
 * one in a zoomable pane and adds the selected ones as frames of the main window's current
 * animation. The list view is fed by a SpriteFilterModel over a SpriteListModel of
 * project_.Sprites, so view rows differ from pack positions and are always converted with
 * mapToSource() and mapFromSource(). The shown sprite is kept both as a pointer and by name, so
 * followSprites() can find it again after the pack is swapped. Every handler runs inside
 * runGuarded() with the main window's prompts. The grid mode and thumbnail size are read from the
 * settings file when the window is built and written back when the user changes them.
 */
#include "spriteexplorer.h"

#include "artwork.h"
#include "busy.h"
#include "formats/inifile.h"
#include "formats/texturepack.h"
#include "frameloerror.h"
#include "mainwindow.h"
#include "pack/packsnapshot.h"
#include "playback/preview.h"
#include "playback/previewview.h"
#include "spritefiltermodel.h"
#include "toolwindow.h"
#include "viewwiderowdelegate.h"
#include "widgets.h"
#include "windowlayout.h"
#include "zoomsurface.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QItemSelection>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QSlider>
#include <QStyle>
#include <QStyledItemDelegate>

#include <QSplitter>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>
#include <algorithm>

namespace {

// Settings of the explorer's grid, beside the previews' choices.
const QString gridKey = QStringLiteral("ExplorerGridView");
const QString thumbnailKey = QStringLiteral("ExplorerThumbnailSize");
// Range of the thumbnail slider; a side read from the settings is clamped into it.
constexpr int MinThumbnail = 32;
constexpr int MaxThumbnail = 128;

} // namespace

// A cell of the grid: the sprite's thumbnail (shrunk by averaging, grown by
// whole pixels) over its name, elided in the middle. The view asks only for
// the cells on screen.
class SpriteCellDelegate : public QStyledItemDelegate {
public:
    // Holds references only and reads both at every paint, so a refilter or a new pack shows on
    // the next repaint without updating the delegate.
    SpriteCellDelegate(const SpriteFilterModel& rows, const Project& project, QObject* parent)
        : QStyledItemDelegate(parent), rows_(rows), project_(project) {}
    // Side of the square thumbnail in pixels; the explorer sets it from the slider before the
    // first layout.
    int side = 64;

    // Example: with side 64 and a font 16 pixels high, the cell is 72 by 90: a 4-pixel margin
    // beside the square, 4 above it, a 3-pixel gap and the text line, then the rest below. The
    // index is ignored, so applyViewMode can use this as the fixed grid size.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
        return QSize(side + 8, side + option.fontMetrics.height() + 10);
    }
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        const bool selected = option.state & QStyle::State_Selected;
        painter->save();
        if (selected)
            painter->fillRect(option.rect, option.palette.color(QPalette::Highlight));
        // The view row maps to a pack position; a row outside the filter gives -1, and the square
        // is then drawn only if isValid() accepts that position.
        const int row = rows_.mapToSource(index.row());
        // Centred across the cell, 4 pixels below its top: a 72-wide cell with side 64 puts the
        // square 4 pixels in.
        const QRect square(option.rect.left() + (option.rect.width() - side) / 2,
                           option.rect.top() + 4, side, side);
        if (project_.Sprites.isValid(row)) {
            const Sprite& sprite = *project_.Sprites.object(row);
            // The sprite's rectangle in the pack texture, taken as a frame so the shared thumbnail
            // painter can cut it out.
            Frame frame;
            frame.X = sprite.X;
            frame.Y = sprite.Y;
            frame.Width = sprite.Width;
            frame.Height = sprite.Height;
            paintThumbnail(*painter, square, project_.AnimProject.Texture, frame, nullptr);
        }
        // One text line under the square, inset 2 pixels on each side; the elided name is fitted
        // to this width.
        const QRect text(option.rect.left() + 2, square.bottom() + 3, option.rect.width() - 4,
                         option.fontMetrics.height());
        painter->setPen(
            option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
        painter->drawText(
            text, Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextSingleLine,
            option.fontMetrics.elidedText(index.data().toString(), Qt::ElideMiddle, text.width()));
        // Restores the pen and painter state so the next cell starts clean.
        painter->restore();
    }

private:
    const SpriteFilterModel& rows_;
    const Project& project_;
};

SpriteExplorer::SpriteExplorer(MainWindow& main)
    : QWidget(&main, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint), main_(main),
      project_(main.project()) {
    setObjectName(QStringLiteral("frmTexturePack"));
    setWindowTitle(QStringLiteral("Sprite Explorer"));
    setMinimumSize(252, 452);
    resize(252, 452);
    // Design size 252 by 452: widgets are placed at fixed rectangles inside it, and the anchored
    // edges follow the window as it is resized (the splitter on all four edges, the Add button on
    // the left and bottom).
    auto* anchors = new Anchors(this, QSize(252, 452));

    panes_ = new QSplitter(Qt::Vertical, this);
    panes_->setObjectName(QStringLiteral("Panel1"));
    panes_->setHandleWidth(12);
    panes_->setChildrenCollapsible(false);
    anchors->add(panes_, QRect(8, 8, 239, 382),
                 Qt::TopEdge | Qt::LeftEdge | Qt::RightEdge | Qt::BottomEdge);
    // The preview pane is a frameless scroll area holding the zoom surface, so a zoomed sprite
    // larger than the pane can be scrolled.
    auto* pane = new QScrollArea;
    pane->setFrameShape(QFrame::NoFrame);
    scrollBox_ = pane;
    scrollBox_->setObjectName(QStringLiteral("scrollBox"));
    spritePaintBox_ = new ZoomSurface;
    spritePaintBox_->setObjectName(QStringLiteral("SpritePaintBox"));
    spritePaintBox_->setAutoFillBackground(true);
    spritePaintBox_->placeIn(pane);
    // The surface sizes itself by the shown sprite; with no sprite it gets an empty size.
    spritePaintBox_->pictureSize = [this] {
        return currentSprite_ ? QSize(currentSprite_->Width, currentSprite_->Height) : QSize();
    };
    // The preview's choices for this pane are kept in the settings file, and each save goes
    // through runGuarded like the other handlers.
    keepPreviewChoices(
        *spritePaintBox_, main.settingsPath(), PreviewPane::Explorer,
        [this](const std::function<void()>& save) { runGuarded(main_.prompts(), save); });
    panes_->addWidget(scrollBox_);
    // Below the pane: the filter field with its count, above the list.
    auto* listPane = new QWidget;
    auto* listLayout = new QVBoxLayout(listPane);
    listLayout->setContentsMargins(0, 0, 0, 0);
    listLayout->setSpacing(4);
    auto* filterRow = new QHBoxLayout;
    edtSpriteFilter_ = new QLineEdit;
    edtSpriteFilter_->setObjectName(QStringLiteral("edtSpriteFilter"));
    edtSpriteFilter_->setPlaceholderText(QStringLiteral("Filter"));
    edtSpriteFilter_->setClearButtonEnabled(true);
    edtSpriteFilter_->installEventFilter(this);
    lblSpriteCount_ = new QLabel;
    lblSpriteCount_->setObjectName(QStringLiteral("lblSpriteCount"));
    filterRow->addWidget(edtSpriteFilter_, 1);
    filterRow->addWidget(lblSpriteCount_);
    listLayout->addLayout(filterRow);
    // The list of names or a grid of thumbnails, and the thumbnails' size.
    auto* viewRow = new QHBoxLayout;
    btnGridView_ = new QToolButton;
    btnGridView_->setObjectName(QStringLiteral("btnGridView"));
    btnGridView_->setText(QStringLiteral("Grid"));
    btnGridView_->setToolTip(QStringLiteral("Show the sprites as thumbnails"));
    btnGridView_->setCheckable(true);
    sldThumbnailSize_ = new QSlider(Qt::Horizontal);
    sldThumbnailSize_->setObjectName(QStringLiteral("sldThumbnailSize"));
    sldThumbnailSize_->setRange(MinThumbnail, MaxThumbnail);
    sldThumbnailSize_->setToolTip(QStringLiteral("Thumbnail size"));
    viewRow->addWidget(btnGridView_);
    viewRow->addWidget(sldThumbnailSize_, 1);
    listLayout->addLayout(viewRow);
    spriteList_ = new QListView;
    spriteList_->setObjectName(QStringLiteral("spriteList"));
    spriteList_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Long names keep both ends in sight (TileSets/Fant...01 tells which
    // frame it is); the tooltip has the whole name.
    spriteList_->setTextElideMode(Qt::ElideMiddle);
    spriteList_->setItemDelegate(new ViewWideRowDelegate(spriteList_));
    spriteList_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    listLayout->addWidget(spriteList_, 1);
    panes_->addWidget(listPane);
    panes_->setStretchFactor(0, 0);
    panes_->setStretchFactor(1, 1);
    // Fills the anchored 382-pixel height: 169 for the preview, 12 for the handle, 201 for the
    // list. The stretch factors give later growth to the list only.
    panes_->setSizes({169, 382 - 169 - 12});
    panes_->handle(1)->setObjectName(QStringLiteral("Splitter1"));

    btnAddFrame_ = new QPushButton(addFrameIcon(), QStringLiteral("Add to Animation"), this);
    btnAddFrame_->setObjectName(QStringLiteral("btnAddFrame"));
    btnAddFrame_->setIconSize(QSize(32, 32));
    // Stays off until windowActivated() finds at least one animation.
    btnAddFrame_->setEnabled(false);
    anchors->add(btnAddFrame_, QRect(8, 392, 152, 52), Qt::LeftEdge | Qt::BottomEdge);

    // The list model reads project_.Sprites directly; the destructor detaches it again.
    spriteModel_ = new SpriteListModel(this);
    spriteModel_->setList(&project_.Sprites);
    filterModel_ = new SpriteFilterModel(spriteModel_, this);
    spriteList_->setModel(filterModel_);
    // The "N of M" label follows every refilter, whether from a new pattern or from a change in
    // the pack.
    connect(filterModel_, &SpriteFilterModel::refiltered, this, [this] { showSpriteCount(); });
    showSpriteCount();
    connect(edtSpriteFilter_, &QLineEdit::textChanged, this,
            [this](const QString& text) { setFilterText(text); });

    // Saved before the grid delegate exists, so applyViewMode can switch back to the list's own
    // delegate.
    listDelegate_ = spriteList_->itemDelegate();
    cellDelegate_ = new SpriteCellDelegate(*filterModel_, project_, this);
    {
        // The signals are blocked so that setting the stored values calls neither applyViewMode
        // nor saveViewMode; applyViewMode then runs once below. A stored side of 200 becomes 128,
        // and only a stored grid value of 1 turns the grid on.
        const IniFile ini = IniFile::read(main.settingsPath());
        const int side = ini.intValue(PreviewSection, thumbnailKey, 64);
        const QSignalBlocker blockSlider(sldThumbnailSize_);
        sldThumbnailSize_->setValue(std::clamp(side, MinThumbnail, MaxThumbnail));
        // Read back from the slider so the delegate gets the clamped value.
        cellDelegate_->side = sldThumbnailSize_->value();
        const QSignalBlocker blockButton(btnGridView_);
        btnGridView_->setChecked(ini.intValue(PreviewSection, gridKey, 0) == 1);
    }
    applyViewMode();
    // The toggle is saved at once. The slider re-lays the grid at each value but saves only on
    // release, so a drag writes the settings file once.
    connect(btnGridView_, &QToolButton::toggled, this, [this] {
        runGuarded(main_.prompts(), [&] {
            applyViewMode();
            saveViewMode();
        });
    });
    connect(sldThumbnailSize_, &QSlider::valueChanged, this, [this](int side) {
        runGuarded(main_.prompts(), [&] {
            cellDelegate_->side = side;
            applyViewMode();
        });
    });
    connect(sldThumbnailSize_, &QSlider::sliderReleased, this,
            [this] { runGuarded(main_.prompts(), [&] { saveViewMode(); }); });

    spritePaintBox_->onPaint = [this](QPainter& painter) {
        runGuarded(main_.prompts(), [&] { drawSprite(painter); });
    };
    // Both a click and a change of current row show the sprite; a click on the row that is already
    // current changes nothing, so only the clicked signal covers it.
    connect(spriteList_, &QAbstractItemView::clicked, this,
            [this] { runGuarded(main_.prompts(), [&] { showCurrentSprite(); }); });
    // The preview follows the current sprite however it was chosen: a
    // click, the arrow and page keys, typing its first letters.
    connect(spriteList_->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this] { runGuarded(main_.prompts(), [&] { showCurrentSprite(); }); });
    connect(spriteList_, &QAbstractItemView::doubleClicked, this,
            [this] { runGuarded(main_.prompts(), [&] { spriteDoubleClicked(); }); });
    // Add and double-click both go through addSelectedSprites, which checks that there is an
    // animation to add to.
    connect(btnAddFrame_, &QPushButton::clicked, this,
            [this] { runGuarded(main_.prompts(), [&] { addSelectedSprites(); }); });
    // initialize: the pane starts blank.
    spritePaintBox_->update();
}

SpriteExplorer::~SpriteExplorer() {
    // Detaches the list model from the project's sprite list before the widgets are torn down.
    spriteModel_->setList(nullptr);
}

bool SpriteExplorer::isGridView() const {
    return btnGridView_->isChecked();
}

void SpriteExplorer::setThumbnailSize(int side) {
    // This goes through the slider, so a side outside 32 to 128 is bounded by the slider's range,
    // and valueChanged updates the delegate and layout. There is no slider release to trigger the
    // save, so the size is saved here directly.
    sldThumbnailSize_->setValue(side);
    saveViewMode();
}

void SpriteExplorer::applyViewMode() {
    const bool grid = btnGridView_->isChecked();
    sldThumbnailSize_->setEnabled(grid);
    if (grid) {
        spriteList_->setViewMode(QListView::IconMode);
        spriteList_->setItemDelegate(cellDelegate_);
        // A bare option that carries only the list's font metrics, which is all that sizeHint
        // reads.
        QStyleOptionViewItem option;
        option.fontMetrics = spriteList_->fontMetrics();
        spriteList_->setGridSize(cellDelegate_->sizeHint(option, {}));
        spriteList_->setResizeMode(QListView::Adjust);
        spriteList_->setWrapping(true);
    } else {
        spriteList_->setViewMode(QListView::ListMode);
        spriteList_->setItemDelegate(listDelegate_);
        // An empty grid size lets list rows take their natural height again.
        spriteList_->setGridSize(QSize());
        spriteList_->setWrapping(false);
    }
    // The icon mode lets cells be moved about; sprites only leave the list,
    // dragged onto the frame list or an animation's row to become frames
    // there (both modes: setting a view mode resets them).
    spriteList_->setMovement(QListView::Static);
    spriteList_->setDragEnabled(true);
    spriteList_->setDragDropMode(QAbstractItemView::DragOnly);
    spriteList_->setDefaultDropAction(Qt::CopyAction);
    // Each row gets the same size, so the view can lay out thousands of sprites without asking
    // every row for its size.
    spriteList_->setUniformItemSizes(true);
    // Lays the items out at once, so a new grid size or mode shows immediately.
    spriteList_->doItemsLayout();
}

void SpriteExplorer::saveViewMode() {
    // Read for update and written back whole, so other settings in the file are kept; both values
    // are written on every save.
    IniFile ini = IniFile::readForUpdate(main_.settingsPath());
    ini.setValue(PreviewSection, gridKey, btnGridView_->isChecked() ? 1 : 0);
    ini.setValue(PreviewSection, thumbnailKey, sldThumbnailSize_->value());
    ini.write(main_.settingsPath());
}

int SpriteExplorer::previewPaneHeight() const {
    return scrollBox_->height();
}

void SpriteExplorer::setPreviewPaneHeight(int height) {
    // The two panes share their current total. Example: sizes 169 and 201 (total 370) with height
    // 250 give 250 and 120; height 400 gives 400 and 0. If the splitter does not have exactly two
    // panes, nothing happens.
    QList<int> sizes = panes_->sizes();
    if (sizes.size() != 2)
        return;
    const int total = sizes[0] + sizes[1];
    sizes[0] = height;
    sizes[1] = std::max(0, total - height);
    panes_->setSizes(sizes);
}

int SpriteExplorer::spriteListCurrentRow() const {
    // The view's current row, or -1 when there is none, mapped to a pack position.
    return filterModel_->mapToSource(currentRow(*spriteList_));
}

void SpriteExplorer::setSpriteListCurrentRow(int row) {
    // Moves only the current row and leaves the selection alone; a sprite the filter hides maps to
    // -1.
    setCurrentRow(*spriteList_, filterModel_->mapFromSource(row), QItemSelectionModel::NoUpdate);
}

std::vector<int> SpriteExplorer::selectedSpriteRows() const {
    std::vector<int> rows = selectedRowsAscending(*spriteList_->selectionModel());
    // The filter keeps pack order, so the mapped rows stay ascending.
    for (int& row : rows)
        row = filterModel_->mapToSource(row);
    // Drops any row that mapped to -1 because it lies outside the filter's rows.
    rows.erase(std::remove(rows.begin(), rows.end(), -1), rows.end());
    return rows;
}

void SpriteExplorer::setFilterText(const QString& text) {
    // Setting the field re-enters here with the same text and applies the pattern there, so the
    // outer call then stops at the pattern check below.
    if (edtSpriteFilter_->text() != text)
        edtSpriteFilter_->setText(text); // comes back here through textChanged
    if (text == filterModel_->pattern())
        return;
    // Captured as pack positions before setPattern, because the model reset clears the view's
    // selection and current row.
    const std::vector<int> selected = selectedSpriteRows();
    const int current = spriteListCurrentRow();
    filterModel_->setPattern(text);
    filterChanged(selected, current);
}

// Example: pack rows 3, 4, 5 and 9 selected before, shown now at view rows 0, 1, 2 and 5, give the
// ranges 0 to 2 and 5 to 5; a sprite now hidden is skipped.
void SpriteExplorer::filterChanged(const std::vector<int>& selectedBefore, int currentBefore) {
    QItemSelection selection;
    // Runs of neighbouring rows as one range each: a selection of thousands
    // of sprites is a handful of ranges, not thousands.
    int first = -1;
    int last = -1;
    const auto close = [&] {
        if (first >= 0)
            selection.select(filterModel_->index(first), filterModel_->index(last));
    };
    for (int sprite : selectedBefore) {
        const int row = filterModel_->mapFromSource(sprite);
        if (row < 0)
            continue;
        // The first < 0 test is needed because last starts at -1, so a first surviving view row 0
        // would otherwise look like a continuation.
        if (row != last + 1 || first < 0) {
            close();
            first = row;
        }
        last = row;
    }
    close();
    QItemSelectionModel* model = spriteList_->selectionModel();
    int current = filterModel_->mapFromSource(currentBefore);
    // If no selected sprite survived and the list still has rows, the previous current sprite is
    // selected if it is still shown, otherwise the first row.
    if (selection.isEmpty() && filterModel_->rowCount() > 0) {
        current = current >= 0 ? current : 0;
        selection.select(filterModel_->index(current), filterModel_->index(current));
    }
    model->select(selection, QItemSelectionModel::ClearAndSelect);
    // If the current sprite is hidden, the top of the first selected range becomes current.
    if (current < 0 && !selection.isEmpty())
        current = selection.first().top();
    // Setting the current index fires currentChanged, which shows that sprite; with no row at all,
    // the pane is cleared instead.
    if (current >= 0)
        model->setCurrentIndex(filterModel_->index(current), QItemSelectionModel::NoUpdate);
    else
        showSprite(nullptr);
}

void SpriteExplorer::showSpriteCount() {
    // Shown rows against all sprites in the pack, e.g. "12 of 340".
    lblSpriteCount_->setText(
        QStringLiteral("%1 of %2").arg(filterModel_->rowCount()).arg(filterModel_->sourceCount()));
}

bool SpriteExplorer::eventFilter(QObject* watched, QEvent* event) {
    if (watched == edtSpriteFilter_ && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Escape clears the filter only while the field has text; on an empty field the key passes
        // on.
        if (key->key() == Qt::Key_Escape && !edtSpriteFilter_->text().isEmpty()) {
            setFilterText(QString());
            return true;
        }
        // Down from the field goes on into the list.
        if (key->key() == Qt::Key_Down && filterModel_->rowCount() > 0) {
            spriteList_->setFocus();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void SpriteExplorer::showEvent(QShowEvent* event) {
    // Tied to the main window, the explorer would be minimised with it and
    // take it along when minimised itself: without a task bar the program
    // seems gone. Untied before the system maps it (which comes after this
    // event), then tied to all of the program's windows once shown.
    if (QWindow* window = windowHandle())
        window->setTransientParent(nullptr);
    // Runs from the event loop after the window is shown, so it is tied once the system has mapped
    // the window.
    QTimer::singleShot(0, this, [this] { tieToProgramWindows(*this); });
    QWidget::showEvent(event);
    // The saved layout is restored only when the program shows the window; a show that comes from
    // the system leaves the window where it is.
    if (!event->spontaneous())
        runGuarded(main_.prompts(), [&] {
            restoreWindowLayout(main_.settingsPath(), QStringLiteral("EXPLORER"), this);
        });
}

void SpriteExplorer::windowClosing() {
    saveWindowLayout(main_.settingsPath(), QStringLiteral("EXPLORER"), this);
}

void SpriteExplorer::closeEvent(QCloseEvent* event) {
    runGuarded(main_.prompts(), [&] { windowClosing(); });
    // Accepted whatever the save did, so a failing settings write never keeps the window open.
    event->accept();
}

void SpriteExplorer::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // Runs only when the window becomes active, not when it loses activation.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        runGuarded(main_.prompts(), [&] { windowActivated(); });
}

void SpriteExplorer::windowActivated() {
    // Rechecked at each activation because animations can be added or removed in the main window
    // while this one is inactive.
    btnAddFrame_->setEnabled(project_.Animations.count() > 0);
}

int SpriteExplorer::textureWidth() const {
    return project_.AnimProject.Texture.width();
}

int SpriteExplorer::textureHeight() const {
    return project_.AnimProject.Texture.height();
}

void SpriteExplorer::letGoOfSprites() {
    showSprite(nullptr);
    btnAddFrame_->setEnabled(false);
}

void SpriteExplorer::showLoadedSprites() {
    // Clears the previous pack's sprite first. The first row is then made current and selected,
    // and shown by a direct call as well as by the currentChanged handler.
    showSprite(nullptr);
    if (filterModel_->rowCount() > 0) {
        spriteList_->setFocus();
        spriteList_->selectionModel()->setCurrentIndex(filterModel_->index(0),
                                                       QItemSelectionModel::ClearAndSelect);
        showCurrentSprite();
    }
    spritePaintBox_->update();
    main_.updateCommandStates();
}

void SpriteExplorer::showNewPack() {
    // Raised if already open, shown otherwise; either way the first sprite is then selected.
    if (isVisible())
        raise();
    else
        show();
    showLoadedSprites();
}

void SpriteExplorer::showReloadedPack(int previousRow) {
    showLoadedSprites();
    // The selection is cleared but row 0 stays current, so the pane shows that sprite. Example
    // with 10 sprites: a previous row of 8 is made current again, 9 is not, and -1 maps to no row.
    spriteList_->clearSelection();
    const int current = spriteListCurrentRow();
    showSprite(project_.Sprites.isValid(current) ? project_.Sprites.object(current) : nullptr);
    // Strictly below the last entry: a position on the last entry is not
    // restored, and no position (-1) is restored as none.
    if (previousRow < project_.Sprites.count() - 1)
        setSpriteListCurrentRow(previousRow);
}

void SpriteExplorer::followSprites() {
    // Nothing to do while nothing is shown or while the shown pointer is still in the pack's list.
    if (!currentSprite_ || project_.Sprites.indexOfObject(currentSprite_) >= 0)
        return;
    // The pack was swapped (a reload, its undo or redo): the sprite of the
    // same name in the pack now is the one the user was looking at.
    int row = project_.Sprites.indexOfText(currentSpriteName_);
    // If a sprite has the same name, it becomes the list's current row, but only if the filter
    // shows it. The sprite is shown by its pack row either way. Without such a sprite, the one at
    // the list's current position is shown instead.
    if (row >= 0)
        setSpriteListCurrentRow(row);
    else
        row = spriteListCurrentRow();
    showSprite(project_.Sprites.isValid(row) ? project_.Sprites.object(row) : nullptr);
}

void SpriteExplorer::showSprite(Sprite* sprite) {
    currentSprite_ = sprite;
    // Kept apart from the sprite, which may go with the pack it belongs to.
    currentSpriteName_ = sprite ? sprite->SpriteName : QString();
    spritePaintBox_->update();
}

void SpriteExplorer::showCurrentSprite() {
    // With no valid current row, the previous sprite stays shown.
    const int row = spriteListCurrentRow();
    if (project_.Sprites.isEmpty() || !project_.Sprites.isValid(row))
        return;
    showSprite(project_.Sprites.object(row));
}

void SpriteExplorer::spriteDoubleClicked() {
    addSelectedSprites();
}

void SpriteExplorer::drawSprite(QPainter& painter) {
    const QImage& texture = project_.AnimProject.Texture;
    if (!currentSprite_ || texture.isNull())
        return; // the box's background brush shows
    // The sprite as a frame that is never mirrored, drawn as the main
    // window's preview draws frames.
    Frame frame;
    frame.X = currentSprite_->X;
    frame.Y = currentSprite_->Y;
    frame.Width = currentSprite_->Width;
    frame.Height = currentSprite_->Height;
    PreviewOptions options;
    options.zoom = spritePaintBox_->zoom();
    options.checkerboard = spritePaintBox_->checkerboard();
    // The routine's second image output is not used here; spriteScratch_ keeps the cut-out between
    // paints.
    QImage unused;
    paintPreview(painter, spritePaintBox_->size(), texture, &frame, nullptr, options,
                 spriteScratch_, unused);
    // The grid lines follow the preview area at the zoom actually used, limited to the visible
    // part of the surface.
    if (spritePaintBox_->pixelGrid())
        paintPixelGrid(painter, previewArea(spritePaintBox_->size(), &frame, nullptr, options.zoom),
                       usableZoom(frame, options.zoom),
                       spritePaintBox_->visibleRegion().boundingRect());
}

void SpriteExplorer::addSelectedSprites() {
    Animation* animation = main_.currentAnimation();
    // Needs at least one animation, at least one sprite and a current animation; the main window's
    // commands are refreshed whether or not anything was added.
    if (!project_.Animations.isEmpty() && !project_.Sprites.isEmpty() && animation) {
        // List order, not the order in which the sprites were selected.
        main_.addFramesToCurrentAnimation(selectedSpriteRows());
    }
    main_.updateCommandStates();
}
