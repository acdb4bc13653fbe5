// Opening a texture pack: the second half of the New command.
#include "mainwindow.h"

#include "mainwindow/previewpanel.h"

#include "mainwindow/animationlistpanel.h"
#include "mainwindow/framelistpanel.h"
#include "mainwindow/packbox.h"

#include "formats/texturepack.h"
#include "longtask.h"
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
    bool finished = false;
    try {
        // Both files are read before the project is emptied.
        finished = runLongTask(this, taskLabel(QStringLiteral("Opening"), imagePath),
                               QStringLiteral("Opening..."), [&](const TaskControl& control) {
                                   pack = readTexturePack(imagePath);
                                   control.report(1, 1);
                               });
    } catch (...) {
        // Without its pack the new project could be edited but never saved.
        closeProject();
        throw;
    }
    // Cancelled as the pack's dialog can be: no project.
    if (!finished) {
        closeProject();
        return;
    }
    document_.startNewFromPack(std::move(*pack), imagePath, *chosen);
    frmTexturePack_->showNewPack();
    frmTexturePack_->activateWindow();
    frmTexturePack_->raise();
}
