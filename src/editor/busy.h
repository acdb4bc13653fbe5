#pragma once

#include <QElapsedTimer>
#include <QPointer>
#include <QString>

#include <memory>

class QProgressDialog;
class QWidget;

// Feedback while a command reads or writes a file. Loading runs on the
// user-interface thread, so the window cannot repaint while a step runs:
// from construction to destruction the busy cursor shows, and a progress
// dialog naming the file comes up before a step that is expected to take
// longer than half a second, or once the work has already run that long.
//
// Nothing is re-entered while the work runs: the dialog is application
// modal, and the only events processed (to get the dialog on the screen, at
// the points a command marks as safe with `step`) exclude the user's input.
// The main window refuses to close while a scope is active.
//
// Scopes nest: an inner one (the pack loaded by a project) changes nothing,
// and its steps count toward the outer one's dialog.
class BusyIndicator {
public:
    // `action` says what happens to the file ("Opening", "Saving", ...);
    // the dialog shows it with the file's name.
    BusyIndicator(QWidget* owner, const QString& action, const QString& path);
    ~BusyIndicator();
    BusyIndicator(const BusyIndicator&) = delete;
    BusyIndicator& operator=(const BusyIndicator&) = delete;

    // How long the work runs before the dialog shows: half a second, unless
    // set otherwise (tests set 0 to see the dialog of quick work).
    static int dialogDelayMs();
    static void setDialogDelayMs(int ms);

    // Marks a point where the project is consistent, before a step expected
    // to take `expectedMs`: the dialog comes up when the work has run past
    // the delay, or will by the end of the step. Does nothing outside a scope.
    static void step(qint64 expectedMs = 0);
    // How long decoding an image is expected to take, from its header.
    static qint64 expectedDecodeMs(const QString& imagePath);

    // True while a scope is active.
    static bool active();
    // The dialog of the active scope once it is shown, else nullptr.
    static QProgressDialog* dialog();

private:
    void showDialog();

    bool outermost_ = false;
    QPointer<QWidget> owner_;
    QString label_;
    QElapsedTimer elapsed_;
    std::unique_ptr<QProgressDialog> dialog_;
};
