// Reloading the texture pack after it changed on disk.
#include "untMain.h"

#include "untTexturePack.h"

void TfrmMain::btnReloadTextureClick() {}
