#include "longtask.h"

#include "busy.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QProgressDialog>
#include <QScrollBar>
#include <QShortcut>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <climits>
#include <exception>
#include <memory>
#include <vector>

namespace {

// The task under way: what Quit needs to reach it.
struct RunningTask {
    std::atomic_bool* cancel = nullptr;
    OnQuit onQuit = OnQuit::Cancel;
    std::vector<std::pair<QPointer<QObject>, std::function<void()>>> afterwards;
};
RunningTask* running = nullptr;
std::atomic_bool holding = false;

struct Listener {
    QPointer<QObject> context;
    std::function<void(bool)> tell;
};
std::vector<Listener>& listeners() {
    static std::vector<Listener> all;
    return all;
}

void tellListeners(bool runningNow) {
    auto& all = listeners();
    all.erase(std::remove_if(all.begin(), all.end(), [](const Listener& l) { return !l.context; }),
              all.end());
    // A copy: a listener may add another.
    const std::vector<Listener> now = all;
    for (const Listener& listener : now)
        if (listener.context)
            listener.tell(runningNow);
}

// Refuses the input that could change the project while a task runs.
class InputGuard : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop:
        case QEvent::ContextMenu:
        case QEvent::InputMethod:
            break;
        default:
            return false;
        }
        const auto* widget = qobject_cast<const QWidget*>(watched);
        return widget && !LongTaskInput::isAllowed(widget);
    }
};

} // namespace

bool LongTaskInput::isAllowed(const QWidget* receiver) {
    const QWidget* modal = QApplication::activeModalWidget();
    if (modal && (receiver->window() == modal || modal->isAncestorOf(receiver)))
        return true;
    for (const QWidget* w = receiver; w; w = w->parentWidget()) {
        if (w->objectName() == QLatin1String("dlgTaskProgress"))
            return true;
        if (qobject_cast<const QScrollBar*>(w) || qobject_cast<const QMenu*>(w) ||
            qobject_cast<const QMenuBar*>(w))
            return true;
        // The preview and the explorer's picture: zoom and pan only.
        if (w->inherits("ZoomSurface"))
            return true;
        if (w->isWindow())
            break;
    }
    return false;
}

QString taskLabel(const QString& action, const QString& path) {
    return QStringLiteral("%1 \"%2\"...").arg(action, QFileInfo(path).fileName());
}

bool longTaskRunning() {
    return running != nullptr;
}

void endLongTaskThen(QObject* context, const std::function<void()>& then) {
    if (!running) {
        then();
        return;
    }
    if (running->onQuit == OnQuit::Cancel)
        *running->cancel = true;
    running->afterwards.emplace_back(context, then);
}

void holdLongTasks(bool hold) {
    holding = hold;
}

void onLongTaskRunning(QObject* context, const std::function<void(bool)>& tell) {
    listeners().push_back(Listener{context, tell});
}

bool runLongTask(QWidget* parent, const QString& label, const QString& finishing,
                 const std::function<void(const TaskControl&)>& work, OnQuit onQuit) {
    if (running) {
        // One command at a time; the one under way shows what it does.
        QApplication::beep();
        return false;
    }
    // While the work runs the project must not change under it: the pack's
    // automatic reload waits and the main window does not close.
    const BusyIndicator busy(parent, label, QString());
    // The window goes on working: the arrow stays, with the busy sign.
    QApplication::changeOverrideCursor(Qt::BusyCursor);
    std::atomic_bool cancel = false;
    std::atomic<qint64> done = 0;
    std::atomic<qint64> total = 0;
    std::exception_ptr failure;
    TaskControl control;
    control.cancel = &cancel;
    control.progress = [&](qint64 now, qint64 all) {
        done = now;
        total = all;
        while (holding && !cancel)
            QThread::msleep(1);
    };
    RunningTask task;
    task.cancel = &cancel;
    task.onQuit = onQuit;
    running = &task;

    std::unique_ptr<QThread> worker(QThread::create([&] {
        try {
            work(control);
        } catch (...) {
            failure = std::current_exception();
        }
    }));
    QProgressDialog dialog(label, QStringLiteral("Cancel"), 0, 0, parent);
    dialog.setObjectName(QStringLiteral("dlgTaskProgress"));
    dialog.setWindowTitle(QStringLiteral("Brevo Framelo Studio"));
    // Beside the window, not over it: zoom, scrolling and the View menu go
    // on, and the keys stay with the window the user typed in.
    dialog.setWindowModality(Qt::NonModal);
    dialog.setAttribute(Qt::WA_ShowWithoutActivating);
    dialog.setMinimumDuration(BusyIndicator::dialogDelayMs());
    dialog.setAutoClose(false);
    dialog.setAutoReset(false);
    dialog.setMinimumWidth(420);
    QObject::connect(&dialog, &QProgressDialog::canceled, &dialog, [&] { cancel = true; });
    // Esc cancels from the window as well as from the dialog.
    std::unique_ptr<QShortcut> escape;
    if (parent) {
        escape = std::make_unique<QShortcut>(QKeySequence(Qt::Key_Escape), parent->window());
        QObject::connect(escape.get(), &QShortcut::activated, &dialog, [&] { cancel = true; });
    }
    // Without a delay (the tests), even quick work shows its dialog.
    if (BusyIndicator::dialogDelayMs() == 0)
        dialog.show();
    InputGuard guard;
    qApp->installEventFilter(&guard);
    tellListeners(true);

    worker->start();
    bool shown = false;
    while (!worker->wait(QDeadlineTimer(0))) {
        // Cancel, Esc and the close button: whichever way the dialog went.
        shown = shown || dialog.isVisible();
        if (dialog.wasCanceled() || (shown && !dialog.isVisible()))
            cancel = true;
        if (cancel) {
            dialog.setLabelText(QStringLiteral("Cancelling..."));
        } else if (total > 0 && done < total) {
            dialog.setMaximum(int(std::min<qint64>(total, INT_MAX)));
            dialog.setValue(int(std::min<qint64>(done, INT_MAX)));
        } else if (total > 0 && dialog.maximum() != 0) {
            // Everything counted is done; what follows (a layout, an
            // image's encoding) tells nothing of its length in advance.
            dialog.setRange(0, 0);
            dialog.setLabelText(finishing);
        }
        // Everything the user does goes on (the guard refuses what would
        // change the project); the loop comes back at least every 20 ms to
        // follow the work.
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        worker->wait(QDeadlineTimer(10));
    }
    qApp->removeEventFilter(&guard);
    escape.reset();
    dialog.hide();
    running = nullptr;
    tellListeners(false);
    for (auto& [context, then] : task.afterwards)
        if (context)
            QTimer::singleShot(0, context.data(), then);
    if (cancel)
        return false;
    if (failure)
        std::rethrow_exception(failure);
    return true;
}
