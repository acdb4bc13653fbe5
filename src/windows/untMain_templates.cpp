// The templates editor and explorer, as opened from the main window.
#include "untMain.h"

#include "untShowTemplates.h"
#include "untTemplates.h"

namespace {

// An open window only comes to the front: showing it again would reload it.
void bringToFront(QWidget* window) {
    if (window->isMinimized())
        window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->raise();
    window->activateWindow();
}

} // namespace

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
