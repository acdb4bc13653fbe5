#pragma once

#include "edit/edithistory.h"
#include "edit/recovery.h"
#include "formats/projectfile.h"
#include "model/model.h"
#include "pack/packsnapshot.h"

#include <QObject>

#include <functional>
#include <memory>

// One open project and everything that belongs to it: the animations and the
// pack (Project), where the pack lives, the edit history, the file name, and
// what can happen to the project as a whole: start, open, save, close, and
// bringing its pack up to date. Windows read it and send it commands; nobody
// else writes its state.
//
// "Modified" is the history's clean state and nothing else: a save marks the
// history clean, New and Open start a new history, and every edit is a step.
class ProjectDocument : public QObject {
    Q_OBJECT

public:
    ProjectDocument();
    ~ProjectDocument() override;

    Project& project() { return project_; }
    const Project& project() const { return project_; }
    EditHistory& history() { return history_; }
    const EditHistory& history() const { return history_; }

    bool isOpen() const { return project_.AnimProject.IsOpen; }
    bool hasPack() const { return project_.AnimProject.TextureLoaded; }
    bool isModified() const { return history_.isModified(); }
    // The project file the project was opened from or saved to; empty for a
    // project never saved.
    const QString& fileName() const { return project_.AnimProject.FileName; }
    // The pack's two files as the project names them, and their folder; kept
    // by New and Close (the last pack opened, or looked for by an Open).
    const PackLocation& packLocation() const { return project_.ProjectInfo; }
    // The pack's image and definition file; empty while there is no pack.
    QString packImagePath() const;
    QString packDefinitionPath() const;

    // The two ways to let go of a project. Both tell aboutToReset() first, so
    // that whatever shows an animation lets go of it, and reset() after.
    // close(): no project at all. startNew(): an open project without
    // animations, sprites or pack, not modified.
    void close();
    void startNew();

    // A new project on the pack read from `imagePath` and `definitionPath`:
    // modified, as it has never been saved.
    void startNewFromPack(TexturePackSnapshot pack, const QString& imagePath,
                          const QString& definitionPath);

    // Opens the project file `path` in place of the current project, with
    // the caller's part of the load in `hooks`. False (and no project) when
    // the pack is not beside the file; a load that throws leaves no project
    // either, since what was read before the failure could never be saved.
    // What the load changed is in `report`; when frames were dropped or
    // names cut (still whole in the file) the project opens modified.
    bool open(const QString& path, ProjectLoadHooks& hooks, LoadReport& report);

    // Opens the recovery copy `copy` in place of the current project, as
    // open() opens a project file: bound to the project file the copy
    // belongs to (none for a project never saved), its pack read from the
    // copy's pack folder, and modified, since what it holds was never saved.
    bool restore(const RecoveryCopy& copy, ProjectLoadHooks& hooks, LoadReport& report);

    // Puts a project read elsewhere (on a worker thread, by readProjectFile
    // or readRecoveredProject into `loaded`, which is left empty) in place of
    // the current one in one step, bound to `fileName` (empty: never saved)
    // and saved or not as `saved` says. False (and no project) when its pack
    // was not found; the pack's location stays the one the load returned.
    bool adoptLoaded(Project& loaded, const QString& fileName, bool saved);

    // Writes the project to `path` with the pack's names and the animations'
    // order; the file name becomes `path` and the history is clean. A write
    // that fails throws and changes nothing.
    void save(const QString& path);
    // save() in two halves: the write, which changes nothing and may run on
    // a worker thread while the project stays as it is (`control` counts it
    // and may cancel it, leaving the old file intact), and then, on the
    // thread that owns the document, the file name and the clean history.
    void writeFile(const QString& path, const TaskControl* control = nullptr) const;
    void markSaved(const QString& path);

    // Runs `command` as one step of the history. A command that would change
    // nothing is refused (false). A step that leaves what a save writes as it
    // was (a pack reload that removes no frame) keeps a saved project saved.
    bool push(std::unique_ptr<EditCommand> command);

signals:
    void aboutToReset();
    void reset();

private:
    // The one way a project is replaced: told to the views (aboutToReset),
    // emptied, left open or not, filled by `fill` (when given), which says
    // whether what it put in counts as saved, then told again (reset) with a
    // new history.
    void replaceProject(bool open, const std::function<bool()>& fill = {});

    Project project_;
    EditHistory history_{project_};
};
