// Opening a texture pack: the second half of the New command.
#include "untMain.h"

#include "texturepack.h"
#include "untTexturePack.h"

#include <QFileInfo>
#include <QLabel>

// A cancelled file dialog resets everything to an empty project that is neither open nor textured,
// then refreshes the main form.
void TfrmMain::btnOpenTexturePackClick() {
    tProject& p = project_.AnimProject;
    const std::optional<QString> chosen = prompts_.openFile(MainDialogs::OpenTexture);
    if (!chosen) {
        CleanProject();
        NewProject();
        p.IsOpen = false;
        p.TextureLoaded = false;
        CheckMainForm();
        return;
    }
    // The picture path is the chosen file with its extension replaced by ".png", so a pack's
    // picture must sit beside its definition file under the same base name.
    const QString imagePath = replaceExtension(*chosen, QStringLiteral(".png"));
    if (!QFileInfo(imagePath).isFile()) {
        prompts_.message(QStringLiteral("ERROR: Unable to find texture file..."),
                         QStringLiteral("Error..."), PromptButtons::Ok, PromptIcon::Information);
        CleanProject();
        CheckMainForm();
        return;
    }
    // A failed load returns at once, leaving the labels and project info untouched.
    if (!frmTexturePack_->LoadNewTexture(imagePath))
        return;
    showTexturePackSize();
    lblTXTFileName->setText(QFileInfo(*chosen).fileName());
    lblPNGFileName->setText(QFileInfo(imagePath).fileName());
    p.TextureLoaded = true;
    frmTexturePack_->activateWindow();
    frmTexturePack_->raise();
    project_.ProjectInfo.GfxFile = QFileInfo(imagePath).fileName();
    project_.ProjectInfo.DefFile = QFileInfo(*chosen).fileName();
    project_.ProjectInfo.ErrorCode = 0;
    // PackPath keeps a trailing slash because reloading joins it directly with GfxFile.
    project_.ProjectInfo.PackPath = QFileInfo(imagePath).absolutePath() + QLatin1Char('/');
    // A new project has never been saved: modified until its first save.
    history_.reset(false);
    p.IsSaved = false;
}
