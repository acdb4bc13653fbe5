// What helps an artist look at a frame: the colour behind it, the pixel
// grid, the onion skin's frames, the first and last frame at a key, and the
// status bar that tells which frame is shown at what zoom.
#include "mainwindow.h"

#include "mainwindow/framelistpanel.h"
#include "playback/preview.h"
#include "spriteexplorer.h"
#include "widgets.h"

#include <QAction>
#include <QColorDialog>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QMenu>
#include <QSpinBox>
#include <QStatusBar>

namespace {

// View > Onion Skin Settings...: frames before, frames after, opacity.
class OnionSkinDialog : public QDialog {
public:
    OnionSkinDialog(QWidget* parent, const PreviewChoices& choices) : QDialog(parent) {
        setObjectName(QStringLiteral("frmOnionSkin"));
        setWindowTitle(QStringLiteral("Onion Skin Settings"));
        const auto spin = [this](const char* name, int low, int high, int value) {
            auto* box = new QSpinBox(this);
            box->setObjectName(QLatin1String(name));
            box->setRange(low, high);
            box->setValue(value);
            return box;
        };
        previous = spin("edtOnionPrevious", 0, MaxOnionFrames, choices.onionPrevious);
        next = spin("edtOnionNext", 0, MaxOnionFrames, choices.onionNext);
        opacity = spin("edtOnionOpacity", 5, 100, choices.onionOpacity);
        opacity->setSuffix(QStringLiteral(" %"));
        auto* form = new QFormLayout(this);
        form->addRow(QStringLiteral("Frames before:"), previous);
        form->addRow(QStringLiteral("Frames after:"), next);
        form->addRow(QStringLiteral("Opacity of the nearest:"), opacity);
        auto* note = new QLabel(
            QStringLiteral("Frames further away fade. A looping animation wraps round its ends."),
            this);
        note->setWordWrap(true);
        form->addRow(note);
        auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
        connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
        connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
        form->addRow(buttons);
    }
    QSpinBox* previous;
    QSpinBox* next;
    QSpinBox* opacity;
};

} // namespace

void MainWindow::buildPreviewExtras() {
    mnuView->addSeparator();
    mnuPreviewBackground =
        makeAction(mnuView, "mnuPreviewBackground", QStringLiteral("Preview Background..."));
    mnuPixelGrid = makeAction(mnuView, "mnuPixelGrid", QStringLiteral("Pixel Grid"));
    mnuPixelGrid->setCheckable(true);
    mnuOnionSettings =
        makeAction(mnuView, "mnuOnionSettings", QStringLiteral("Onion Skin Settings..."));
    connect(mnuPreviewBackground, &QAction::triggered, this,
            [this] { guarded([&] { choosePreviewBackground(); }); });
    connect(mnuPixelGrid, &QAction::triggered, this,
            [this] { guarded([&] { preview().setPixelGrid(mnuPixelGrid->isChecked()); }); });
    connect(mnuOnionSettings, &QAction::triggered, this,
            [this] { guarded([&] { onionSkinSettings(); }); });

    lblFrameStatus = new QLabel(this);
    lblFrameStatus->setObjectName(QStringLiteral("lblFrameStatus"));
    lblZoomStatus = new QLabel(this);
    lblZoomStatus->setObjectName(QStringLiteral("lblZoomStatus"));
    statusBar()->setObjectName(QStringLiteral("StatusBar"));
    statusBar()->addPermanentWidget(lblFrameStatus);
    statusBar()->addPermanentWidget(lblZoomStatus);

    preview().onJump = [this](bool last) { guarded([&] { jumpToFrame(last); }); };
    const auto shown = [this] { showPreviewStatus(); };
    connect(&preview(), &PreviewSurface::shownChanged, this, shown);
    connect(&preview(), &ZoomSurface::choicesChanged, this, [this] {
        showPreviewStatus();
        mnuPixelGrid->setChecked(preview().pixelGrid());
        shareViewChoices();
    });
    mnuPixelGrid->setChecked(preview().pixelGrid());
    showPreviewStatus();
}

void MainWindow::showPreviewStatus() {
    const int row = preview().row();
    const FrameList* rows = frameModel->list();
    lblFrameStatus->setText(row >= 0 && rows
                                ? QStringLiteral("frame %1 of %2").arg(row + 1).arg(rows->count())
                                : QString());
    const int choice = preview().zoomChoice();
    lblZoomStatus->setText(
        choice == ZoomFit ? QStringLiteral("Zoom Fit (%1)").arg(zoomChoiceText(preview().zoom()))
                          : QStringLiteral("Zoom %1").arg(zoomChoiceText(choice)));
}

void MainWindow::shareViewChoices() {
    // The explorer's pane shows sprites on the same background and grid.
    if (!frmTexturePack_)
        return;
    ZoomSurface* pane = frmTexturePack_->zoomSurface();
    PreviewChoices choices = pane->choices();
    choices.background = preview().choices().background;
    choices.pixelGrid = preview().choices().pixelGrid;
    if (choices != pane->choices())
        pane->setChoices(choices);
}

void MainWindow::jumpToFrame(bool last) {
    Animation* animation = shownAnimation();
    if (!animation || animation->Frames.isEmpty())
        return;
    framePanel_->moveTo(last ? animation->Frames.count() - 1 : 0);
    showCurrentFrame();
}

void MainWindow::choosePreviewBackground() {
    QColorDialog dialog(this);
    dialog.setObjectName(QStringLiteral("dlgPreviewBackground"));
    dialog.setWindowTitle(QStringLiteral("Preview Background"));
    const QString now = preview().choices().background;
    dialog.setCurrentColor(now.isEmpty() ? palette().color(QPalette::Window) : QColor(now));
    if (prompts().execModal(dialog) != QDialog::Accepted)
        return;
    const QColor chosen = dialog.currentColor();
    if (!chosen.isValid())
        return;
    // A colour chosen is shown instead of the checkerboard.
    preview().setBackground(chosen.name(QColor::HexRgb));
    preview().setCheckerboard(false);
}

void MainWindow::onionSkinSettings() {
    OnionSkinDialog dialog(this, preview().choices());
    if (prompts().execModal(dialog) != QDialog::Accepted)
        return;
    preview().setOnionSettings(dialog.previous->value(), dialog.next->value(),
                               dialog.opacity->value());
    // Settings chosen are settings to see.
    preview().setOnionSkin(true);
}
