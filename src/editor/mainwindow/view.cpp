// The View menu: the auxiliary windows can always be brought back.
#include "mainwindow.h"

#include "mainwindow/previewpanel.h"

#include "mainwindow/animationlistpanel.h"
#include "mainwindow/framelistpanel.h"
#include "mainwindow/packbox.h"

#include "formats/inifile.h"
#include "pack/packwatcher.h"
#include "promptservice.h"
#include "spriteexplorer.h"
#include "widgets.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

namespace {

// Options of the editor in the settings file: section "OPTIONS", 1 or 0.
const QString optionsSection = QStringLiteral("OPTIONS");
const QString autoReloadKey = QStringLiteral("AutoReloadTexturePack");

} // namespace

void MainWindow::buildViewMenu() {
    // Before the "?" menu, so that menus added between "File" and "?" come
    // first; entries added later go at the end of the menu.
    mnuView = new QMenu(QStringLiteral("View"), this);
    mnuView->setObjectName(QStringLiteral("mnuView"));
    menuBar()->insertMenu(mnuHelp->menuAction(), mnuView);
    mnuShowExplorer = makeAction(mnuView, "mnuShowExplorer", QStringLiteral("Sprite Explorer"));
    mnuShowTemplatesExplorer = makeAction(mnuView, "mnuShowTemplatesExplorer",
                                          QStringLiteral("Animations Templates Explorer"));
    mnuView->addSeparator();
    mnuAutoReload =
        makeAction(mnuView, "mnuAutoReload", QStringLiteral("Reload Texture Pack Automatically"));
    mnuAutoReload->setCheckable(true);
    // On unless the user switched it off; a settings file that cannot be
    // read gives the default.
    mnuAutoReload->setChecked(
        IniFile::read(settingsPath_).intValue(optionsSection, autoReloadKey, 1) != 0);

    connect(mnuShowExplorer, &QAction::triggered, this,
            [this] { runGuarded(prompts_, [&] { showSpriteExplorer(); }); });
    connect(mnuShowTemplatesExplorer, &QAction::triggered, this,
            [this] { runGuarded(prompts_, [&] { showTemplatesExplorer(); }); });
    connect(mnuAutoReload, &QAction::triggered, this,
            [this] { runGuarded(prompts_, [&] { autoReloadToggled(); }); });
    connect(mnuView, &QMenu::aboutToShow, this,
            [this] { runGuarded(prompts_, [&] { updateViewMenu(); }); });
    updateViewMenu();
}

void MainWindow::updateViewMenu() {
    const ProjectState& p = project_.AnimProject;
    // The explorer lists the loaded pack's sprites; without a pack it has
    // nothing to show.
    mnuShowExplorer->setEnabled(p.IsOpen && !p.Texture.isNull());
    // The templates explorer adds animations to the open project.
    mnuShowTemplatesExplorer->setEnabled(p.IsOpen);
}

void MainWindow::showSpriteExplorer() {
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

void MainWindow::autoReloadToggled() {
    const bool on = mnuAutoReload->isChecked();
    followPackOnDisk();
    // Switched on: the pack may have changed while it was off.
    if (on)
        packWatcher()->check();
    IniFile settings = IniFile::readForUpdate(settingsPath_);
    settings.setValue(optionsSection, autoReloadKey, on ? 1 : 0);
    settings.write(settingsPath_);
}
