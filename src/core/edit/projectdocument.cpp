#include "edit/projectdocument.h"

#include "formats/texturepack.h"

#include <QFileInfo>

ProjectDocument::ProjectDocument() = default;

ProjectDocument::~ProjectDocument() {
    // The history's commands point into the animations: they go first.
    history_.reset(true);
}

QString ProjectDocument::packImagePath() const {
    const PackLocation& pack = project_.ProjectInfo;
    return pack.GfxFile.isEmpty() ? QString() : pack.PackPath + pack.GfxFile;
}

QString ProjectDocument::packDefinitionPath() const {
    const PackLocation& pack = project_.ProjectInfo;
    return pack.DefFile.isEmpty() ? QString() : pack.PackPath + pack.DefFile;
}

void ProjectDocument::replaceProject(bool open, const std::function<bool()>& fill) {
    emit aboutToReset();
    // The history's commands point at the animations about to go.
    history_.reset(true);
    startNewProject(project_);
    project_.AnimProject.IsOpen = open;
    const bool saved = fill ? fill() : true;
    history_.reset(saved);
    emit reset();
}

void ProjectDocument::close() {
    replaceProject(false);
}

void ProjectDocument::startNew() {
    replaceProject(true);
}

void ProjectDocument::startNewFromPack(TexturePackSnapshot pack, const QString& imagePath,
                                       const QString& definitionPath) {
    replaceProject(true, [&] {
        applyTexturePack(project_, std::move(pack));
        project_.AnimProject.PreviewBitmap = QImage(0, 0, project_.AnimProject.Texture.format());
        PackLocation& location = project_.ProjectInfo;
        location.GfxFile = QFileInfo(imagePath).fileName();
        location.DefFile = QFileInfo(definitionPath).fileName();
        location.ErrorCode = 0;
        location.PackPath = QFileInfo(imagePath).absolutePath() + QLatin1Char('/');
        // Never saved: modified until its first save.
        return false;
    });
}

bool ProjectDocument::open(const QString& path, ProjectLoadHooks& hooks, LoadReport& report) {
    bool found = false;
    try {
        replaceProject(true, [&] {
            // The pack's location stays the last one a load returned, a
            // missing one included.
            project_.ProjectInfo = readProjectFile(path, project_, hooks, &report);
            found = project_.ProjectInfo.ErrorCode == 0;
            if (found) {
                project_.AnimProject.FileName = path;
                project_.AnimProject.TextureLoaded = true;
            }
            // Frames dropped and names cut by the load differ from the file:
            // modified, so that closing asks before the file loses them.
            return !report.changesProject();
        });
    } catch (...) {
        close();
        throw;
    }
    if (!found)
        close();
    return found;
}

bool ProjectDocument::restore(const RecoveryCopy& copy, ProjectLoadHooks& hooks,
                              LoadReport& report) {
    bool found = false;
    try {
        replaceProject(true, [&] {
            project_.ProjectInfo = readRecoveredProject(copy, project_, hooks, &report);
            found = project_.ProjectInfo.ErrorCode == 0;
            if (found) {
                project_.AnimProject.FileName = copy.projectFile;
                project_.AnimProject.TextureLoaded = true;
            }
            return false;
        });
    } catch (...) {
        close();
        throw;
    }
    if (!found)
        close();
    return found;
}

bool ProjectDocument::adoptLoaded(Project& loaded, const QString& fileName, bool saved) {
    if (loaded.ProjectInfo.ErrorCode != 0) {
        project_.ProjectInfo = loaded.ProjectInfo;
        close();
        return false;
    }
    replaceProject(true, [&] {
        // The lists are handed over, not copied: one reset for each view.
        project_.AnimProject = std::move(loaded.AnimProject);
        project_.AnimProject.IsOpen = true;
        project_.AnimProject.TextureLoaded = true;
        project_.AnimProject.FileName = fileName;
        project_.ProjectInfo = loaded.ProjectInfo;
        project_.Sprites.replaceAll(loaded.Sprites.swapEntries({}));
        // Empty here, so the mode is taken over without sorting anything.
        project_.Animations.setSorted(loaded.Animations.isSorted());
        project_.Animations.replaceAll(loaded.Animations.swapEntries({}));
        return saved;
    });
    return true;
}

void ProjectDocument::save(const QString& path) {
    writeFile(path);
    markSaved(path);
}

void ProjectDocument::writeFile(const QString& path, const TaskControl* control) const {
    const PackLocation& pack = project_.ProjectInfo;
    writeProjectFile(path, project_, pack.GfxFile, pack.DefFile, project_.Animations.isSorted(),
                     control);
}

void ProjectDocument::markSaved(const QString& path) {
    project_.AnimProject.FileName = path;
    // The saved state is this point of the history: undoing past it, or
    // redoing past it, shows the project modified again.
    history_.stack().setClean();
}

bool ProjectDocument::push(std::unique_ptr<EditCommand> command) {
    return history_.push(std::move(command));
}
