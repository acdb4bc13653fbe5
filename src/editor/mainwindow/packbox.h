#pragma once

#include <QGroupBox>

class ProjectDocument;
class QLabel;
class QPushButton;

// The "Active Texture Pack" box at the top of the main window: the pack's two
// file names, the picture's size and the sprite count, and the button that
// reloads the pack.
class PackBox : public QGroupBox {
    Q_OBJECT

public:
    explicit PackBox(QWidget* parent = nullptr);

    // The pack of `document`, or "..." in every value without a pack.
    void showPack(const ProjectDocument& document);
    void setReloadEnabled(bool enabled);
    // After a reload by the button the focus goes back to it.
    void focusReload();

signals:
    void reloadClicked();

private:
    QLabel* lblGfxFile_ = nullptr;
    QLabel* lblDefFile_ = nullptr;
    QLabel* lblTxtSize_ = nullptr;
    QLabel* lblSpritesDef_ = nullptr;
    QLabel* lblPNGFileName_ = nullptr;
    QLabel* lblTXTFileName_ = nullptr;
    QLabel* lblTextureSize_ = nullptr;
    QLabel* lblSprites_ = nullptr;
    QPushButton* btnReloadTexture_ = nullptr;
};
