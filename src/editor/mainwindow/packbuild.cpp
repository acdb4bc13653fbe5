// File > New Texture Pack from Images...: builds a pack as `framelo pack` does,
// with the same defaults and the same messages, and opens it as New opens one.

#include "mainwindow.h"

#include "formats/texturepack.h"
#include "frameloerror.h"
#include "longtask.h"
#include "pack/packbuilder.h"

#include <QFileInfo>

namespace {

// Where the pack's definition file is proposed: beside the input, named after
// it (a folder "art" gives "art.txt" beside the folder).
FileDialogRequest packSaveRequest(const QStringList& inputs) {
    FileDialogRequest request = MainDialogs::dlgSavePack;
    const QFileInfo first(inputs.constFirst());
    request.folder = first.absolutePath();
    const QString base =
        first.isDir() || inputs.size() == 1 ? first.completeBaseName() : QStringLiteral("pack");
    request.proposedName =
        (base.isEmpty() ? QStringLiteral("pack") : base) + QStringLiteral(".txt");
    return request;
}

} // namespace

void MainWindow::newPackFromImagesCommand() {
    if (refusedWhileBusy())
        return;
    if (document_.isOpen() && !saveBeforeDiscard())
        return;
    const std::optional<QStringList> inputs =
        prompts_.openFilesOrFolder(MainDialogs::dlgPackSources);
    if (!inputs || inputs->isEmpty())
        return;
    std::optional<QString> definition = prompts_.saveFile(packSaveRequest(*inputs));
    if (!definition)
        return;
    if (QFileInfo(*definition).suffix().isEmpty())
        *definition += QStringLiteral(".txt");
    for (const QString& output :
         {*definition, replaceExtension(*definition, QStringLiteral(".png"))})
        for (const QString& input : *inputs)
            if (QFileInfo(input).canonicalFilePath() == QFileInfo(output).canonicalFilePath() &&
                QFileInfo::exists(output))
                throw FrameloError(
                    QStringLiteral("the output would overwrite the input \"%1\"").arg(input));
    if (!buildPackFiles(*inputs, *definition))
        return;
    // The pack is on disk: the old project makes way for it as New does, its
    // save question already answered.
    startNewProject();
    openTexturePack(*definition);
    setSortNames(true);
    updateCaption();
}

bool MainWindow::buildPackFiles(const QStringList& inputs, const QString& definition) {
    const QString name = QFileInfo(definition).fileName();
    return runLongTask(this, QStringLiteral("Building the texture pack \"%1\"...").arg(name),
                       QStringLiteral("Writing the texture pack \"%1\"...").arg(name),
                       [&](const TaskControl& control) {
                           const BuiltPack pack = buildPack(inputs, PackOptions{}, control);
                           writePack(definition, pack, {}, control);
                       });
}
