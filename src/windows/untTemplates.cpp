/*
 * Builds a fixed-size window with a plain text editor inside a titled group box, plus Ok and
 * Cancel buttons at set coordinates. When the program shows the window, its stored position is
 * restored from the TEMPLATES section of the settings file. Every close, whether from a button or
 * the title bar, passes through closeEvent, which stores the position again while the window is
 * still visible. Button and event handlers run through runGuarded with the main window's prompts.
 */
#include "untTemplates.h"

#include "untMain.h"
#include "windowlayout.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfrmTemplates::TfrmTemplates(TfrmMain& main)
    : QWidget(&main, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                         Qt::WindowCloseButtonHint),
      main_(main) {
    setObjectName(QStringLiteral("frmTemplates"));
    setWindowTitle(QStringLiteral("Animations Naming Templates Manager"));
    // Because the size is fixed, the children need no anchors: the geometries set below hold for
    // the window's whole life.
    setFixedSize(387, 383);
    GroupBox1 = new QGroupBox(QStringLiteral(" Animations Templates Names "), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    GroupBox1->setGeometry(16, 8, 353, 329);
    auto* layout = new QVBoxLayout(GroupBox1);
    // The larger top margin keeps the editor below the group box's title.
    layout->setContentsMargins(2, 18, 2, 2);
    edtTemplates = new QPlainTextEdit;
    edtTemplates->setObjectName(QStringLiteral("edtTemplates"));
    edtTemplates->setFrameShape(QFrame::NoFrame);
    layout->addWidget(edtTemplates);
    btnOk = new QPushButton(QStringLiteral("&Ok"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setGeometry(16, 344, 75, 30);
    btnOk->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setGeometry(283, 344, 86, 30);
    connect(btnOk, &QPushButton::clicked, this,
            [this] { runGuarded(main_.prompts(), [&] { btnOkClick(); }); });
    connect(btnCancel, &QPushButton::clicked, this,
            [this] { runGuarded(main_.prompts(), [&] { btnCancelClick(); }); });
}

void TfrmTemplates::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Spontaneous shows come from the window system and leave the bounds alone; only shows the
    // program asks for reload them.
    if (!event->spontaneous())
        runGuarded(main_.prompts(), [&] { FormShow(); });
}

void TfrmTemplates::closeEvent(QCloseEvent* event) {
    runGuarded(main_.prompts(), [&] { FormClose(); });
    event->accept();
}

void TfrmTemplates::FormShow() {
    LoadFormInfo(main_.settingsPath(), QStringLiteral("TEMPLATES"), this);
}

void TfrmTemplates::btnOkClick() {
    // Closing triggers closeEvent, and that event is what saves the layout.
    close();
}

void TfrmTemplates::btnCancelClick() {
    close();
}

void TfrmTemplates::FormClose() {
    SaveFormInfo(main_.settingsPath(), QStringLiteral("TEMPLATES"), this);
}
