#include "edit/reloadcommand.h"

ReloadTexturePackCommand::ReloadTexturePackCommand(EditHistory& history, TexturePackSnapshot pack)
    : EditCommand(history, QStringLiteral("Reload Texture Pack")), pack_(std::move(pack)) {}

bool ReloadTexturePackCommand::changesAnything() const {
    if (!pack_)
        return true;
    if (!changes_)
        changes_ = texturePackDiffers(history_.project(), *pack_);
    return *changes_;
}

void ReloadTexturePackCommand::refused() {
    if (!numbered_)
        numberFramesByPosition(project().Animations);
}

void ReloadTexturePackCommand::redo() {
    if (pack_) {
        change_ = applyTexturePack(project(), std::move(*pack_));
        pack_.reset();
    } else {
        change_.redo(project());
    }
    keepSelection();
}

void ReloadTexturePackCommand::undo() {
    change_.undo(project());
    keepSelection();
}
