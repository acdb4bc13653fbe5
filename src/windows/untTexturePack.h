#pragma once

#include "listmodels.h"
#include "model.h"
#include "texturepack.h"

#include <QWidget>

class QFrame;
class QListView;
class QPainter;
class QPushButton;
class QSplitter;
class PaintSurface;
class TfrmMain;

// The sprite explorer: lists the texture pack's sprites, shows the selected
// one, and adds selected sprites as frames of the current animation.
class TfrmTexturePack : public QWidget {
    Q_OBJECT

public:
    explicit TfrmTexturePack(TfrmMain& main);
    ~TfrmTexturePack() override;

    // Texture loading.
    bool LoadNewTexture(const QString& ImagePath);
    bool ReloadNewTexture(const QString& ImagePath);
    void LoadSprites(const QString& FileName);
    // The same with the file read ahead (while the picture decoded).
    void LoadSprites(const QString& FileName, DefinitionRead read);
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
    QFrame* scrollBox = nullptr;
    PaintSurface* SpritePaintBox = nullptr;
    QListView* spriteList = nullptr;
    QPushButton* btnAddFrame = nullptr;
    SpriteListModel* spriteModel = nullptr;
    tSpriteListITEM* CurrentSprite = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void FormClose();
    TfrmMain& main_;
    Project& project_;
};
