/*
 * Builds a tool window that shows animation templates in a tree filling most of the window, with a
 * hint label below it. When the program shows the window, its stored position and size are
 * restored from the TEMPLATES_EXPLORER section of the settings file, and closing it stores them
 * again. Anchors stretches the tree with the window and keeps the label at the bottom-left. Each
 * handler runs through runGuarded with the main window's prompts.
 */
#include "untShowTemplates.h"

#include "untMain.h"
#include "widgets.h"
#include "windowlayout.h"

#include <QCloseEvent>
#include <QLabel>
#include <QTreeWidget>

TfrmShowTemplates::TfrmShowTemplates(TfrmMain& main)
    : QWidget(&main, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                         Qt::WindowCloseButtonHint),
      main_(main) {
    setObjectName(QStringLiteral("frmShowTemplates"));
    setWindowTitle(QStringLiteral("Animations Templates"));
    setMinimumSize(280, 443);
    resize(280, 443);
    // The design size is 280 x 443. Each added child's rectangle is given in those coordinates and
    // is shifted or stretched by however much the window differs from it.
    auto* anchors = new Anchors(this, QSize(280, 443));
    tree = new QTreeWidget(this);
    tree->setObjectName(QStringLiteral("tree"));
    tree->setHeaderHidden(true);
    tree->setFrameShape(QFrame::NoFrame);
    tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tree->setExpandsOnDoubleClick(false);
    tree->setRootIsDecorated(true);
    tree->setMouseTracking(true);
    tree->setStyleSheet(QStringLiteral("QTreeView { background: white; }"));
    anchors->add(tree, QRect(8, 8, 264, 384),
                 Qt::TopEdge | Qt::LeftEdge | Qt::RightEdge | Qt::BottomEdge);
    Label1 = new QLabel(
        QStringLiteral("Double Click the name of animation to add in animation list."), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setWordWrap(true);
    anchors->add(Label1, QRect(8, 400, 260, 39), Qt::LeftEdge | Qt::BottomEdge);
    connect(tree, &QTreeWidget::itemDoubleClicked, this,
            [this] { runGuarded(main_.prompts(), [&] { treeDblClick(); }); });
}

void TfrmShowTemplates::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Only shows that the program asks for reload the layout. Spontaneous ones sent by the window
    // system keep the current bounds. The base call comes first so the window already counts as
    // visible, which LoadFormInfo requires.
    if (!event->spontaneous())
        runGuarded(main_.prompts(), [&] { FormShow(); });
}

void TfrmShowTemplates::closeEvent(QCloseEvent* event) {
    // The layout is saved before the close is accepted, while the window is still visible, since
    // SaveFormInfo does nothing for a hidden window.
    runGuarded(main_.prompts(), [&] { FormClose(); });
    event->accept();
}

void TfrmShowTemplates::FormShow() {
    LoadFormInfo(main_.settingsPath(), QStringLiteral("TEMPLATES_EXPLORER"), this);
}

void TfrmShowTemplates::treeDblClick() {}

bool TfrmShowTemplates::AddAnim(const QString&) {
    return false;
}

void TfrmShowTemplates::FormClose() {
    SaveFormInfo(main_.settingsPath(), QStringLiteral("TEMPLATES_EXPLORER"), this);
}
