// The templates editor and explorer, as opened from the main window.
#include "untMain.h"

#include "untShowTemplates.h"
#include "untTemplates.h"
#include "widgets.h"

void TfrmMain::mnuTemplatesClick() {
    if (frmTemplates_->isVisible())
        bringToFront(frmTemplates_);
    else
        frmTemplates_->show();
}

void TfrmMain::mnuShowTemplatesClick() {
    if (frmShowTemplates_->isVisible())
        bringToFront(frmShowTemplates_);
    else
        frmShowTemplates_->show();
}
