// The View menu: the auxiliary windows can always be brought back.
#include "untMain.h"

#include "promptservice.h"
#include "untTexturePack.h"
#include "widgets.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

void TfrmMain::buildViewMenu() {
    // Before the "?" menu, so that menus added between "File" and "?" come
    // first; entries added later go at the end of the menu.
    mnuView = new QMenu(QStringLiteral("View"), this);
    mnuView->setObjectName(QStringLiteral("mnuView"));
    menuBar()->insertMenu(mnuHelp->menuAction(), mnuView);
    mnuShowExplorer = mnuView->addAction(QStringLiteral("Sprite Explorer"));
    mnuShowExplorer->setObjectName(QStringLiteral("mnuShowExplorer"));
    mnuShowTemplatesExplorer = mnuView->addAction(QStringLiteral("Animations Templates Explorer"));
    mnuShowTemplatesExplorer->setObjectName(QStringLiteral("mnuShowTemplatesExplorer"));

    connect(mnuShowExplorer, &QAction::triggered, this,
            [this] { runGuarded(prompts_, [&] { mnuShowExplorerClick(); }); });
    connect(mnuShowTemplatesExplorer, &QAction::triggered, this,
            [this] { runGuarded(prompts_, [&] { mnuShowTemplatesClick(); }); });
    connect(mnuView, &QMenu::aboutToShow, this,
            [this] { runGuarded(prompts_, [&] { updateViewMenu(); }); });
    updateViewMenu();
}

void TfrmMain::updateViewMenu() {
    const tProject& p = project_.AnimProject;
    // The explorer lists the loaded pack's sprites; without a pack it has
    // nothing to show.
    mnuShowExplorer->setEnabled(p.IsOpen && !p.Texture.isNull());
    // The templates explorer adds animations to the open project.
    mnuShowTemplatesExplorer->setEnabled(p.IsOpen);
}

void TfrmMain::mnuShowExplorerClick() {
    updateViewMenu();
    if (!mnuShowExplorer->isEnabled())
        return;
    if (frmTexturePack_->isVisible())
        bringToFront(frmTexturePack_);
    else {
        frmTexturePack_->show();
        frmTexturePack_->raise();
    }
}
