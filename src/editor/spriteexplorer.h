#pragma once

#include "listmodels.h"
#include "model/model.h"

#include <QImage>
#include <QWidget>

class QFrame;
class QLabel;
class QSlider;
class QToolButton;
class QLineEdit;
class QListView;
class SpriteFilterModel;
class QPainter;
class QPushButton;
class QSplitter;
class ZoomSurface;
class MainWindow;

// The sprite explorer: lists the texture pack's sprites, shows the selected
// one, and adds selected sprites as frames of the current animation.
class SpriteExplorer : public QWidget {
    Q_OBJECT

public:
    explicit SpriteExplorer(MainWindow& main);
    ~SpriteExplorer() override;

    // The pack the project document just took: the window comes up (or to
    // the front) with the first sprite selected and shown.
    void showNewPack();
    // The pack the project document reloaded: nothing selected, the current
    // position kept where it still names a sprite (strictly before the last
    // one; -1 for none).
    void showReloadedPack(int previousRow);
    // The sprites are about to go: nothing shown, nothing to add.
    void letGoOfSprites();
    // After an edit: a shown sprite that left the pack makes way for the one
    // at the current position.
    void followSprites();
    int textureWidth() const;
    int textureHeight() const;

    // Handlers.
    void showCurrentSprite();
    void spriteDoubleClicked();
    void drawSprite(QPainter& painter);
    void addSelectedSprites();
    void windowActivated();

    // The pane that the main window's Zoom In, Zoom Out and Actual Size act
    // on while this window is active.
    ZoomSurface* zoomSurface() const { return spritePaintBox_; }
    // The sprite the pane shows (none while the pack has none selected).
    Sprite* currentSprite() const { return currentSprite_; }

    int previewPaneHeight() const;
    void setPreviewPaneHeight(int height);
    // The sprite list's current position (its focused entry) as a position
    // in the pack's sprite list, -1 for none; a sprite the filter hides
    // cannot be made current.
    int spriteListCurrentRow() const;
    void setSpriteListCurrentRow(int row);
    // The sprites as a grid of thumbnails (`side` pixels, 32 to 128) instead
    // of a list of names; kept in the settings file.
    bool isGridView() const;
    void setThumbnailSize(int side);
    // The filter field's text: the list shows only the sprites it matches.
    void setFilterText(const QString& text);
    // The selected sprites, shown by the filter, as positions in the pack's
    // sprite list, ascending.
    std::vector<int> selectedSpriteRows() const;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void windowClosing();
    // The first sprite selected and shown, the main window's commands
    // brought up to date.
    void showLoadedSprites();
    // The pane shows `sprite` (nullptr: none).
    void showSprite(Sprite* sprite);
    // After the filter changed: the selected sprites still shown stay
    // selected; with none of them left, the first match is.
    void filterChanged(const std::vector<int>& selectedBefore, int currentBefore);
    void showSpriteCount();
    bool eventFilter(QObject* watched, QEvent* event) override;
    QSplitter* panes_ = nullptr;
    QFrame* scrollBox_ = nullptr; // the pane: a scroll area around spritePaintBox_
    ZoomSurface* spritePaintBox_ = nullptr;
    QListView* spriteList_ = nullptr;
    QPushButton* btnAddFrame_ = nullptr;
    SpriteListModel* spriteModel_ = nullptr;
    SpriteFilterModel* filterModel_ = nullptr;
    QLineEdit* edtSpriteFilter_ = nullptr;
    QLabel* lblSpriteCount_ = nullptr;
    QToolButton* btnGridView_ = nullptr;
    QSlider* sldThumbnailSize_ = nullptr;
    class SpriteCellDelegate* cellDelegate_ = nullptr;
    // The list's own delegate, for the list view.
    class QAbstractItemDelegate* listDelegate_ = nullptr;
    void applyViewMode();
    void saveViewMode();
    Sprite* currentSprite_ = nullptr;
    QString currentSpriteName_;
    // The sprite cut out for the preview, reused from paint to paint.
    QImage spriteScratch_;
    MainWindow& main_;
    Project& project_;
};
