// The templates editor and explorer, as opened from the main window.
#include "mainwindow.h"

#include "mainwindow/previewpanel.h"

#include "mainwindow/animationlistpanel.h"
#include "mainwindow/framelistpanel.h"
#include "mainwindow/packbox.h"

#include "templateseditor.h"
#include "templatesexplorer.h"
#include "widgets.h"

// A visible templates editor is only brought to the front; show() is called only while it is
// hidden, so the one window is reused.
void MainWindow::editTemplates() {
    if (frmTemplates_->isVisible())
        bringToFront(frmTemplates_);
    else
        frmTemplates_->show();
}

// Same as editTemplates, for the templates explorer window.
void MainWindow::showTemplatesExplorer() {
    if (frmShowTemplates_->isVisible())
        bringToFront(frmShowTemplates_);
    else
        frmShowTemplates_->show();
}
