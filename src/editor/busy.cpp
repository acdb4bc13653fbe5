#include "busy.h"

#include "formats/texturepack.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QProgressDialog>
#include <QWindow>

namespace {

BusyIndicator* outermost = nullptr;
int dialogDelay = 500;

// Decoding speed measured on a 8192 x 8192 pack: about a second.
constexpr qint64 pixelsPerMs = 64 * 1024;

// How long the dialog may take to reach the screen before the work goes on.
constexpr int exposeWaitMs = 250;

} // namespace

BusyIndicator::BusyIndicator(QWidget* owner, const QString& action, const QString& path) {
    if (outermost)
        return;
    outermost = this;
    outermost_ = true;
    owner_ = owner;
    label_ = QStringLiteral("%1 \"%2\"...").arg(action, QFileInfo(path).fileName());
    elapsed_.start();
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

BusyIndicator::~BusyIndicator() {
    if (!outermost_)
        return;
    dialog_.reset();
    QApplication::restoreOverrideCursor();
    outermost = nullptr;
}

int BusyIndicator::dialogDelayMs() {
    return dialogDelay;
}

void BusyIndicator::setDialogDelayMs(int ms) {
    dialogDelay = ms;
}

bool BusyIndicator::active() {
    return outermost != nullptr;
}

QProgressDialog* BusyIndicator::dialog() {
    return outermost ? outermost->dialog_.get() : nullptr;
}

qint64 BusyIndicator::expectedDecodeMs(const QString& imagePath) {
    // Through the core's reader: a pipe in the pack's place must not block
    // the window, nor a broken header cost what it claims.
    const std::optional<QSize> size = peekTextureSize(imagePath);
    if (!size || !size->isValid())
        return 0;
    return qint64(size->width()) * size->height() / pixelsPerMs;
}

void BusyIndicator::step(qint64 expectedMs) {
    if (!outermost || outermost->dialog_)
        return;
    if (outermost->elapsed_.elapsed() + expectedMs >= dialogDelay)
        outermost->showDialog();
}

void BusyIndicator::showDialog() {
    // No cancel button: a load cannot stop half-way.
    dialog_ = std::make_unique<QProgressDialog>(label_, QString(), 0, 0, owner_);
    dialog_->setObjectName(QStringLiteral("busyDialog"));
    dialog_->setWindowTitle(QStringLiteral("Brevo Framelo Studio"));
    dialog_->setWindowModality(Qt::ApplicationModal);
    dialog_->setMinimumDuration(0);
    dialog_->setAutoClose(false);
    dialog_->setAutoReset(false);
    // Wide enough for the title bar to show the program's name whole.
    dialog_->setMinimumWidth(360);
    dialog_->show();
    // Until the window system has shown the dialog, nothing of it is on the
    // screen; the input waits until the work is done.
    const QDeadlineTimer deadline(exposeWaitMs);
    QWindow* window = dialog_->windowHandle();
    while (window && !window->isExposed() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 20);
    dialog_->repaint();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}
