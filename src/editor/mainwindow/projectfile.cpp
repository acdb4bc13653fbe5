// The project file on disk against the editor's project: a second editor on
// the same file, and changes made outside since the file was opened or saved.
#include "mainwindow.h"

#include "longtask.h"

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QFileInfo>

namespace {

enum ChangedChoice { Overwrite, Reload, Cancel };

} // namespace

bool MainWindow::claimProjectFile(const QString& path) {
    // The project open here taken again from disk (Reload) asks nothing.
    if (document_.isOpen() && path == fileGuard_.path())
        return true;
    if (fileGuard_.lock(path))
        return true;
    const QString text =
        QStringLiteral("The project \"%1\" is open in another Brevo Framelo Studio window.\n\n"
                       "Saving it in both loses the changes of one of them.")
            .arg(QDir::toNativeSeparators(path));
    const int answer = prompts_.choose(text, QStringLiteral("Project already open..."),
                                       {QStringLiteral("Open Anyway"), QStringLiteral("Cancel")},
                                       PromptIcon::Warning);
    if (answer != 0)
        return false;
    fileGuard_.lockAnyway(path);
    return true;
}

bool MainWindow::confirmOverwriteOnDisk(const QString& path) {
    // A file deleted meanwhile has nothing to lose.
    if (path != fileGuard_.path() || !fileGuard_.changedOnDisk() || !fileGuard_.current())
        return true;
    const QString text = QStringLiteral("The file \"%1\" changed on disk since it was opened. "
                                        "Overwrite it with the editor's version?")
                             .arg(QDir::toNativeSeparators(path));
    const int answer = prompts_.choose(
        text, QStringLiteral("Project changed on disk..."),
        {QStringLiteral("Overwrite"), QStringLiteral("Reload"), QStringLiteral("Cancel")},
        PromptIcon::Warning);
    if (answer == Overwrite)
        return true;
    fileGuard_.markAsked();
    if (answer == Reload) {
        // The file as it is now is the one to take; a save the save
        // question asks for writes over it without asking again.
        fileGuard_.remember(path);
        openProjectPath(path);
    }
    return false;
}

void MainWindow::checkProjectFileOnDisk() {
    // Asked once a change: a Cancel keeps the editor's version until the
    // next save, which asks again.
    // A long command's own writing is no outside change; its progress
    // dialog coming and going activates the window too.
    if (longTaskRunning() || !document_.isOpen() || !fileGuard_.changedOnDisk() ||
        fileGuard_.alreadyAsked() || !fileGuard_.current())
        return;
    const QString path = fileGuard_.path();
    if (!confirmOverwriteOnDisk(path) || document_.fileName() != path)
        return;
    // Overwrite: the editor's version goes to disk now, without asking again.
    fileGuard_.remember(path);
    guarded([&] { saveCommand(); });
}

void MainWindow::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow() &&
        !QApplication::activeModalWidget())
        QMetaObject::invokeMethod(
            this, [this] { checkProjectFileOnDisk(); }, Qt::QueuedConnection);
}
