// Opening a texture pack: the second half of the New command.
#include "untMain.h"

#include "untTexturePack.h"

void TfrmMain::btnOpenTexturePackClick() {}
