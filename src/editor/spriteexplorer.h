#pragma once

#include "listmodels.h"
#include "model/model.h"
#include "pack/packsnapshot.h"

#include <QImage>
#include <QWidget>

class QFrame;
class QListView;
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

    // Texture loading.
    bool LoadNewTexture(const QString& ImagePath);
    // The second half of LoadNewTexture: empties the project and shows the
    // pack read.
    void showNewTexture(TexturePackSnapshot pack);
    void LoadSprites(const QString& FileName);
    // After the sprite list was filled: the first sprite selected and shown,
    // TextureLoaded set when there is one, the main window's commands
    // brought up to date.
    void showLoadedSprites();
    void ClearSpriteList();
    void FreeSpriteExplorer();
    int GetTextureWidth() const;
    int GetTextureHeight() const;

    // Handlers.
    void spriteListClick();
    void spriteListDblClick();
    void spritePaintBoxPaint(QPainter& painter);
    void btnAddFrameClick();
    void FormActivate();

    int previewPaneHeight() const;
    void setPreviewPaneHeight(int height);
    // The sprite list's current position (its focused entry), -1 for none.
    int spriteListCurrentRow() const;
    void setSpriteListCurrentRow(int row);

    QSplitter* Panel1 = nullptr;
    QFrame* scrollBox = nullptr; // the pane: a scroll area around SpritePaintBox
    ZoomSurface* SpritePaintBox = nullptr;
    QListView* spriteList = nullptr;
    QPushButton* btnAddFrame = nullptr;
    SpriteListModel* spriteModel = nullptr;
    Sprite* CurrentSprite = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void FormClose();
    // The sprite cut out for the preview, reused from paint to paint.
    QImage spriteScratch_;
    MainWindow& main_;
    Project& project_;
};
