#pragma once

#include "taskcontrol.h"

#include <QString>

#include <functional>

class QObject;
class QWidget;

// What a long task does when the program is asked to end while it runs.
enum class OnQuit {
    Cancel, // a read or a publish: stopping loses nothing
    Finish, // a save: the user's work reaches its file first
};

// Runs `work` on a thread of its own while the windows keep painting and
// taking input, with a progress dialog (objectName "dlgTaskProgress") that
// comes up after the busy dialog's delay beside the window, without taking
// the keyboard from it, and has Cancel (Esc in the window or the dialog, and
// its close button too). Meanwhile the user's input that could change the
// project is refused (see LongTaskInput); what only looks (scrolling, the
// zoom, menus whose entries say what stays enabled) goes on. `work` reports
// through its TaskControl; where the amount is known the bar is determinate,
// and once everything counted is done it shows `finishing` as a busy bar.
//
// Returns false when the user cancelled, and at once, without running
// `work`, when another long task is under way: one command at a time. An
// exception of `work` is thrown again here.
bool runLongTask(QWidget* parent, const QString& label, const QString& finishing,
                 const std::function<void(const TaskControl&)>& work,
                 OnQuit onQuit = OnQuit::Cancel);

// What the dialog says a task does to a file: `Opening "hero.bfp"...`.
QString taskLabel(const QString& action, const QString& path);

// True while a long task runs.
bool longTaskRunning();

// The program is about to end: the task under way is cancelled, unless it
// finishes on quit. `then` runs from the event loop once the task is over
// (at once when none runs).
void endLongTaskThen(QObject* context, const std::function<void()>& then);

// Told with true when a long task starts and with false when it is over
// (before runLongTask returns), for as long as `context` lives: the main
// window disables its commands meanwhile.
void onLongTaskRunning(QObject* context, const std::function<void(bool running)>& tell);

// Tests act while a command runs: as long as this is set, a task's work
// waits at each report of its progress until it is cancelled or the hold is
// let go of.
void holdLongTasks(bool hold);

// Which input reaches a widget while a long task runs: the progress dialog,
// a modal dialog opened meanwhile (About), menus, scroll bars, wheel and
// hover everywhere, and the preview panes (ZoomSurface, or inside one).
// Key presses refused here never reach the project; shortcuts of enabled
// menu entries (the zoom) are not key presses and keep working.
namespace LongTaskInput {
bool isAllowed(const QWidget* receiver);
} // namespace LongTaskInput
