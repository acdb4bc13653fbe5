// The templates editor and explorer, as opened from the main window.
#include "untMain.h"

#include "untShowTemplates.h"
#include "untTemplates.h"

void TfrmMain::mnuTemplatesClick() {}
void TfrmMain::mnuShowTemplatesClick() {}
