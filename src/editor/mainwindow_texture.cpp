// Opening a texture pack: the second half of the New command.
#include "mainwindow.h"

#include "busy.h"
#include "formats/texturepack.h"
#include "spriteexplorer.h"

#include <QFileInfo>
#include <QLabel>

void MainWindow::btnOpenTexturePackClick() {
    openTexturePack(prompts_.openFile(MainDialogs::OpenTexture));
}

void MainWindow::openTexturePack(const std::optional<QString>& chosen) {
    ProjectState& p = project_.AnimProject;
    if (!chosen) {
        leaveNoProject();
        return;
    }
    const QString imagePath = replaceExtension(*chosen, QStringLiteral(".png"));
    if (!QFileInfo(imagePath).isFile()) {
        prompts_.message(QStringLiteral("ERROR: Unable to find texture file..."),
                         QStringLiteral("Error..."), PromptButtons::Ok, PromptIcon::Information);
        CleanProject();
        CheckMainForm();
        return;
    }
    try {
        const BusyIndicator busy(this, QStringLiteral("Opening"), imagePath);
        if (!frmTexturePack_->LoadNewTexture(imagePath))
            return;
    } catch (...) {
        // Without its pack the new project could be edited but never saved.
        leaveNoProject();
        throw;
    }
    showTexturePackSize();
    lblTXTFileName->setText(QFileInfo(*chosen).fileName());
    lblPNGFileName->setText(QFileInfo(imagePath).fileName());
    p.TextureLoaded = true;
    frmTexturePack_->activateWindow();
    frmTexturePack_->raise();
    project_.ProjectInfo.GfxFile = QFileInfo(imagePath).fileName();
    project_.ProjectInfo.DefFile = QFileInfo(*chosen).fileName();
    project_.ProjectInfo.ErrorCode = 0;
    project_.ProjectInfo.PackPath = QFileInfo(imagePath).absolutePath() + QLatin1Char('/');
    // A new project has never been saved: modified until its first save.
    history_.reset(false);
    p.IsSaved = false;
    followPackOnDisk();
}
