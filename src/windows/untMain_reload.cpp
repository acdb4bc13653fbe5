// Reloading the texture pack after it changed on disk.
#include "untMain.h"

#include "busy.h"
#include "untTexturePack.h"
#include "widgets.h"

#include <QFileInfo>
#include <QLabel>
#include <QListView>
#include <QPushButton>

void TfrmMain::btnReloadTextureClick() {
    const QString imagePath = project_.ProjectInfo.PackPath + project_.ProjectInfo.GfxFile;
    if (imagePath.isEmpty() || !QFileInfo(imagePath).isFile())
        return;
    const BusyIndicator busy(this, QStringLiteral("Reloading"), imagePath);
    TfrmTexturePack* explorer = frmTexturePack_;
    const int saved = explorer->spriteListCurrentRow();

    // A definition file that is missing or has a bad line throws from here:
    // the frames are then neither re-mapped nor removed.
    if (explorer->ReloadNewTexture(imagePath)) {
        showTexturePackSize();
        project_.AnimProject.TextureLoaded = true;
        explorer->spriteList->clearSelection();
        const int current = explorer->spriteListCurrentRow();
        explorer->CurrentSprite = project_.Sprites.isValid(current) ? project_.Sprites.object(current)
                                                                    : nullptr;
        explorer->SpritePaintBox->update();
    }
    // Strictly below the last entry: a position on the last entry is not
    // restored, and no position (-1) is restored as none.
    if (saved < project_.Sprites.count() - 1)
        explorer->setSpriteListCurrentRow(saved);
    btnReloadTexture->setFocus();

    // The reload itself brought every frame of every animation up to date:
    // frames left with stale rectangles, or whose sprites are gone, would be
    // shown and published wrongly.
    ClearFramesList();
    activateWindow();
    lstAnimationClick();
}
