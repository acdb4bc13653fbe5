// File > Export Animations...: the editor's side of `framelo export`, the same
// core routine with the choices of a small dialog.

#include "mainwindow.h"

#include "export/export.h"
#include "exportdialog.h"
#include "longtask.h"

#include <QFileInfo>

namespace {

FileDialogRequest exportTarget(ExportFormat format, const QString& projectFile,
                               const QString& baseName) {
    FileDialogRequest request;
    request.folder = projectFile.isEmpty() ? QString() : QFileInfo(projectFile).absolutePath();
    if (exportsToFolder(format)) {
        request.title = QStringLiteral("Choose the folder for the exported animations");
        return request;
    }
    const bool json = format == ExportFormat::Json;
    request.title = QStringLiteral("Export Animations as");
    request.filter = json ? QStringLiteral("JSON atlas (*.json)|*.json")
                          : QStringLiteral("Godot SpriteFrames (*.tres)|*.tres");
    request.defaultSuffix = json ? QStringLiteral(".json") : QStringLiteral(".tres");
    request.proposedName = baseName + request.defaultSuffix;
    return request;
}

} // namespace

void MainWindow::exportCommand() {
    if (refusedWhileBusy())
        return;
    const int row = currentAnimationIndex();
    const QString selected = row >= 0 ? project_.Animations.text(row) : QString();
    ExportDialog dialog(this, selected);
    if (prompts_.execModal(dialog) != QDialog::Accepted)
        return;
    ExportRequest request;
    request.format = dialog.format();
    request.godot3 = dialog.godot3();
    request.drawing.scale = dialog.scale();
    request.drawing.alignByOffsets = mnuAlignByOffsets->isChecked();
    if (dialog.selectedOnly() && !selected.isEmpty())
        request.animations = QStringList{selected};
    const QString projectFile = document_.fileName();
    const QString base = dialog.selectedOnly() && !selected.isEmpty()
                             ? selected
                             : (projectFile.isEmpty() ? QStringLiteral("animations")
                                                      : QFileInfo(projectFile).completeBaseName());
    const FileDialogRequest target = exportTarget(request.format, projectFile, base);
    const std::optional<QString> chosen =
        exportsToFolder(request.format) ? prompts_.chooseFolder(target) : prompts_.saveFile(target);
    if (!chosen || chosen->isEmpty())
        return;
    request.output = *chosen;
    if (!exportsToFolder(request.format) && QFileInfo(request.output).suffix().isEmpty())
        request.output += target.defaultSuffix;
    stopPlayback();
    ExportResult result;
    const bool finished = runLongTask(
        this, QStringLiteral("Exporting the animations..."),
        QStringLiteral("Writing the exported files..."),
        [&](const TaskControl& control) { result = exportAnimations(project_, request, control); });
    if (finished && !result.notes.isEmpty())
        prompts_.message(result.notes.join(QLatin1Char('\n')), QStringLiteral("Export Animations"),
                         PromptButtons::Ok, PromptIcon::Information);
}
