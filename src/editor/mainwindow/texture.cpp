// Opening a texture pack: the second half of the New command.
#include "mainwindow.h"

#include "mainwindow/previewpanel.h"

#include "mainwindow/animationlistpanel.h"
#include "mainwindow/framelistpanel.h"
#include "mainwindow/packbox.h"

#include "busy.h"
#include "formats/texturepack.h"
#include "spriteexplorer.h"

#include <QFileInfo>
#include <QLabel>

#include <optional>

void MainWindow::chooseTexturePack() {
    openTexturePack(prompts_.openFile(MainDialogs::OpenTexture));
}

void MainWindow::openTexturePack(const std::optional<QString>& chosen) {
    if (!chosen) {
        closeProject();
        return;
    }
    const QString imagePath = replaceExtension(*chosen, QStringLiteral(".png"));
    if (!QFileInfo(imagePath).isFile()) {
        prompts_.message(QStringLiteral("ERROR: Unable to find texture file..."),
                         QStringLiteral("Error..."), PromptButtons::Ok, PromptIcon::Information);
        document_.close();
        return;
    }
    std::optional<TexturePackSnapshot> pack;
    try {
        const BusyIndicator busy(this, QStringLiteral("Opening"), imagePath);
        BusyIndicator::step(BusyIndicator::expectedDecodeMs(imagePath));
        // Both files are read before the project is emptied.
        pack = readTexturePack(imagePath);
    } catch (...) {
        // Without its pack the new project could be edited but never saved.
        closeProject();
        throw;
    }
    document_.startNewFromPack(std::move(*pack), imagePath, *chosen);
    frmTexturePack_->showNewPack();
    frmTexturePack_->activateWindow();
    frmTexturePack_->raise();
}
