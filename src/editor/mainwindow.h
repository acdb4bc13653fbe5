#pragma once

#include "edit/edithistory.h"
#include "edit/frameclipboard.h"
#include "edit/projectdocument.h"
#include "edit/projectfileguard.h"
#include "framepreview.h"
#include "listmodels.h"
#include "model/model.h"
#include "promptservice.h"

#include <QMainWindow>
#include <QPoint>
#include <QPointer>

#include <memory>
#include <optional>
#include <vector>

class QCheckBox;
class QKeyEvent;
class QGroupBox;
class QLabel;
class QMenu;
class QAction;
class QPainter;
class QPushButton;
class QScrollArea;
class QSpinBox;
class QSplitter;
class QListView;
class QWidget;

class AnimationListView;
class DropDownButton;
class PackBox;
class PackChangedBar;
class PreviewPanel;
class FrameListPanel;
class AnimationListPanel;
class FrameListView;
class PlaybackTimer;
class RecentFiles;
class RecoveryKeeper;
struct RecoveryCopy;
class RemovedFramesReport;
struct LoadReport;
class TexturePackWatcher;
struct TexturePackSnapshot;
class AboutBox;
class NameInputDialog;
class TemplatesExplorer;
class TemplatesEditor;
class SpriteExplorer;

// Texts of the main window that several commands show.
namespace MainTexts {
inline const QString captionSaved = QStringLiteral("- Brevo Framelo Studio v1.1  [project saved]");
inline const QString captionModified =
    QStringLiteral("- Brevo Framelo Studio v1.1 [project modified not saved]");
inline const QString captionNew =
    QStringLiteral("- Brevo Framelo Studio v1.1  [new project not saved]");
inline const QString captionClosed = QStringLiteral("- Brevo Framelo Studio v1.1 ");
inline const QString banner =
    QStringLiteral("- Brevo Framelo Studio v1.1  - sprite animations made with care by the "
                   "Brevo Framelo team");
} // namespace MainTexts

// The file dialogs of the main window.
namespace MainDialogs {
inline const FileDialogRequest OpenTexture{QStringLiteral("Open Texture Pack file..."),
                                           QStringLiteral("Texture Pack File (*.txt)|*.txt"),
                                           QStringLiteral(".txt"),
                                           {},
                                           {}};
inline const FileDialogRequest dlgOpenProject{
    {}, QStringLiteral("Brevo Framelo Project File (*.bfp)|*.bfp"), QStringLiteral(".bfp"), {}, {}};
inline const FileDialogRequest dlgSaveProject{
    QStringLiteral("Save animation project as"),
    QStringLiteral("Brevo Framelo Project File (*.bfp)|*.bfp"),
    QStringLiteral(".bfp"),
    {},
    {}};
inline const FileDialogRequest dlgExport{QStringLiteral("Export Framelo Project"),
                                         QStringLiteral("Brevo Framelo File (*.bfa)|*.bfa"),
                                         QStringLiteral(".bfa"),
                                         {},
                                         {}};
// File > New Texture Pack from Images...: the images or atlases, then where
// the pack goes.
inline const FileDialogRequest dlgPackSources{
    QStringLiteral("Choose images, an atlas or a folder"),
    QStringLiteral("Images and atlases (*.png *.json *.xml *.atlas *.plist *.txt)|*.png;*.json;"
                   "*.xml;*.atlas;*.plist;*.txt"),
    {},
    {},
    {}};
inline const FileDialogRequest dlgSavePack{QStringLiteral("Save the new texture pack as"),
                                           QStringLiteral("Texture Pack File (*.txt)|*.txt"),
                                           QStringLiteral(".txt"),
                                           {},
                                           {}};
} // namespace MainDialogs

// The main window: it shows the project document (the pack box and the
// three columns of src/editor/mainwindow/) and sends it the commands of its
// menus and panels. The document lives as long as the window, which hands
// it to the other windows.
class MainWindow : public QMainWindow {
    Q_OBJECT

public:
    // `settingsPath` is the settings file (framelo.ini); `prompts` answers
    // every question the editor asks.
    MainWindow(const QString& settingsPath, PromptService& prompts);
    ~MainWindow() override;

    // The auxiliary windows, created after the main window (start-up order).
    void attachWindows(SpriteExplorer* texturePack, AboutBox* about, TemplatesEditor* templates,
                       TemplatesExplorer* showTemplates, NameInputDialog* input);

    ProjectDocument& document() { return document_; }
    Project& project() { return document_.project(); }
    EditHistory& history() { return document_.history(); }
    PromptService& prompts() { return prompts_; }
    const QString& settingsPath() const { return settingsPath_; }
    // The widths of the three columns (animations, frames, preview) that the
    // window layout stores, and the splitter's sizes that it restores.
    QList<int> columnWidths() const;
    QList<int> columnSizes() const;
    void setColumnSizes(const QList<int>& sizes);
    SpriteExplorer* frmTexturePack() const { return frmTexturePack_; }
    TemplatesEditor* frmTemplates() const { return frmTemplates_; }
    TemplatesExplorer* frmShowTemplates() const { return frmShowTemplates_; }
    NameInputDialog* frmInput() const { return frmInput_; }
    AboutBox* frmAbout() const { return frmAbout_; }
    RecentFiles& historyFiles() { return *HistoryFiles; }

    // The two ways to let go of the project: an empty open project (New and
    // Open start from it), or none at all (Close, and a New or Open that
    // failed: lists emptied, explorers hidden, commands disabled).
    void startNewProject();
    void closeProject();
    void updateCommandStates();
    void updateCaption();
    // The save question; true when the project is saved afterwards.
    bool saveBeforeClose();
    // Runs an edit of the project as one undo step (dropped when it would
    // change nothing); true when it ran. The caption, the command states and
    // the frame controls follow through historyChanged.
    bool edit(std::unique_ptr<EditCommand> command);
    // Checks or unchecks "Sort Animations Names" without its change handler and
    // puts the list in that order, no undo step (start-up, New and loading).
    void setSortNames(bool sorted);

    // The animation list (left column).
    void showSelectedAnimation();
    void animationPressed(QPoint point);
    void dropAnimation(QPoint dropPoint);
    void showFrames(Animation* animation);
    // Adds the sprites at `spriteRows` as frames of the current animation
    // (one undo step) and shows the first of them (the sprite explorer's Add).
    void addFramesToCurrentAnimation(std::vector<int> spriteRows);
    // The current animation: the selected entry's, or nullptr.
    Animation* currentAnimation() const;
    int currentAnimationIndex() const;
    void selectAnimation(int index);
    // Adds a blank animation named `name` (already in its final form) after
    // the name checks; shared by newAnimation and the templates explorer.
    void insertBlankAnimation(const QString& name);

    // Inserts frames showing the sprites at `spriteRows` (positions in the
    // pack's sprite list) into `animation` at `position` as one undo step
    // ("Add Frames"), then selects and shows them: sprites dropped from the
    // explorer.
    void insertSpriteFrames(Animation* animation, int position, const std::vector<int>& spriteRows);
    // Sprites dropped on the frame list at `point` (the list's viewport).
    void dropSpritesOnFrames(QPoint point, const std::vector<int>& spriteRows);
    // Animation > Create Animations from Sprite Names...
    void animationsFromNamesCommand();
    // Edit > Copy, Cut and Paste of frames.
    void copyFramesCommand();
    void cutFramesCommand();
    void pasteFramesCommand();

    // The frame list (middle column).
    void showCurrentFrame();
    void framesPressed(QPoint point);
    void dropFrames(QPoint dropPoint);
    int framesCurrentRow() const;
    void setFramesCurrentRow(int row);

    // Playback (right column).
    void stopPlayback();
    bool isPlaying() const;

    // File commands started from outside the menus (the command line, the
    // windows' fixtures in tests/editor).
    // New with its texture-pack dialog already answered with `txtPath` (asked
    // for when empty).
    void newProjectFromPack(const QString& txtPath);
    // New Texture Pack from Images...: the save question, the inputs, where
    // the pack goes; then the pack is built and opened as New opens one.
    void newPackFromImagesCommand();
    // Export Animations...: what to export, where, then the export beside the
    // window with a progress dialog.
    void exportCommand();
    void chooseTexturePack();
    // The open-texture-pack command after its dialog: `chosen` is the
    // definition file, or nothing when the dialog was cancelled.
    void openTexturePack(const std::optional<QString>& chosen);
    // Open after its dialog returned `path`.
    void openProjectPath(const QString& path);
    void openRecentProject(const QString& path);
    // Save and Save As keep their "No texture pack loaded." guard for the
    // ways they start while their menu entries are disabled (Save before a
    // discard, the tests).
    void saveCommand();
    void saveAsCommand();
    // Shows the templates explorer, or brings it to the front; also without
    // an open project, where its menu entries are disabled.
    void showTemplatesExplorer();
    TexturePackWatcher* packWatcher();
    // Rebuilds "Open Recent Project..." from the recent-files list.
    void rebuildRecentMenu();
    // At start: the recovery copies that editors which did not end cleanly
    // left, offered in a box (Restore, Discard, Later).
    void offerRecovery();
    // The recovery copy of the open project.
    RecoveryKeeper& recovery() { return *recovery_; }

    // The playback position: the frame list row Play shows next.
    int playIndex() const { return PlayIndex; }

protected:
    void showEvent(QShowEvent* event) override;
    // Activated again: the project file may have changed meanwhile.
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    // Keeps Undo and Redo for the project wherever the focus is in this
    // window (see keepsProjectUndoKeys).
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The project file on disk against the editor (src/editor/mainwindow/
    // projectfile.cpp): another editor holding it at an open, a change made
    // outside before a save or seen at activation.
    bool claimProjectFile(const QString& path);
    // Saves the project as `path` (after the question above, when the file
    // changed outside).
    void writeProject(const QString& path);
    bool confirmOverwriteOnDisk(const QString& path);
    void checkProjectFileOnDisk();
    // The handlers of the menus and panels, and what they share.
    // Playback (right column).
    void togglePlayback();
    void reloadPackFromDisk();
    void editTemplates();
    void openCommand();
    // File commands.
    void newProjectCommand();
    void closeProjectCommand();
    void showAbout();
    void newAnimation();
    void renameAnimation();
    void duplicateAnimation();
    void deleteCurrentAnimation();
    void selectAllFrames();
    void deleteSelectedFrames();
    void deleteAllFrames();
    // Edit menu.
    void undoEdit();
    void redoEdit();
    // True when `event`, sent to `watched`, is an undo or redo key that a
    // widget of this window (the speed box, a line edit) would take for its
    // own text: the project's Undo and Redo have it instead.
    bool isProjectUndoKey(QObject* watched, const QKeyEvent& event) const;
    void playbackTick();
    // The texture-pack box from the document: the pack's two file names, the
    // picture's size and the sprite count, or "..." without a pack.
    void showPackBox();
    void prepareAnimationMenu();
    void sortBoxToggled();
    void animationKeyReleased();
    // The selection moved by other means than a click (a click on the blank
    // area, a press moved onto another entry, a command): the frame list
    // follows it.
    void followAnimationSelection();
    // The frame list shows no animation (the preview lets go with it).
    void clearFrameList();
    void framesKeyPressed(int key);
    void deselectAllFrames();
    // `text` names the box clicked, for the undo step.
    void flipBoxToggled(const QString& text = QStringLiteral("Flip X"));
    void stopFrameBoxToggled();
    void excludeStopFrameBoxToggled();
    // The four frame check boxes from the stored values of the shown
    // animation and frame, silently; disabled while no animation is shown.
    void syncFrameControls();
    // The preview and playback (right column).
    void drawPreview(QPainter& painter);
    void playbackStarted();
    void playbackStopped();
    void loopBoxToggled();
    void speedBoxEdited();
    // Shows the frame `delta` rows before or after the one shown, in the
    // frame list's order and round its ends, as a click on its row does
    // (playback stops).
    void stepFrame(int delta);
    // The pane that Zoom In, Zoom Out and Actual Size act on: the sprite
    // explorer's while that window is active, else the preview.
    ZoomSurface* zoomTarget() const;
    // The frame rows' thumbnails follow the preview's choice of aligning by
    // trim offsets, and both are drawn again.
    void showTrimAlignment();
    // Play shows the playing frame and makes its row the frame list's
    // current row; the frames' flags stay as they are.
    void showPlayingRow(int row);
    // After Stop: the rows selected when playback started, when they were
    // several, the row shown staying current.
    void restorePlaySelection();
    // The save question before a modified project is discarded. True when the
    // command may go on: No, or Yes and the project was saved. Cancel and a
    // save that did not happen stop the command with the project as it is.
    bool saveBeforeDiscard();
    // Builds the pack of `inputs` into `definition` and the image beside it,
    // with a progress dialog that can cancel. False when cancelled; a
    // failure throws the builder's error.
    bool buildPackFiles(const QStringList& inputs, const QString& definition);
    PromptAnswer askToSave(); // "Save Current project before close?", Yes/No/Cancel
    void quitCommand();
    void publishCommand();
    // Puts a pack read from disk into the project as one undo step ("Reload
    // Texture Pack"), for the button (`byUser`) and for the pack followed on
    // disk: playback stops, the sprite explorer and the texture-pack box show
    // the new pack, the preview keeps its frame when the reload keeps it, and
    // removed frames are reported. Followed on disk, a pack that changes
    // nothing for the project changes nothing on the screen either.
    // `differs`, when known, is texturePackDiffers of the pack and the
    // project, worked out beside the window.
    // `framesNumbered`: the frames' identifiers are by position already.
    void reloadTexturePack(TexturePackSnapshot&& pack, bool byUser,
                           std::optional<bool> differs = std::nullopt, bool framesNumbered = false);
    // The report box of what an Open changed: frames removed, stop frames
    // moved or cleared with them, names cut (nothing when none of these).
    void showOpenReport(const LoadReport& report);
    // Restore in the recovery box: the copy opened as a modified project
    // bound to its file, after the save question. True when it opened.
    bool restoreRecoveryCopy(const RecoveryCopy& copy);
    // After a loaded project took the place of the last one: the sort box
    // and the sprite explorer show it.
    void showLoadedPack();
    // While a long command runs beside the window, every command that could
    // change the project, or start another long one, is disabled; the View
    // menu, About and Quit stay. `running` false gives back what it took.
    void freezeCommands(bool running);
    // A command asked for while a long one runs: refused with a beep, and
    // the progress dialog shows what is under way.
    bool refusedWhileBusy();
    // After Open or a restore: the explorer raised, the first animation and
    // its first frame selected and shown, the commands and caption updated.
    void showOpenedProject();
    // Follows the loaded pack's two files while a project with a pack is open
    // and "Reload Texture Pack Automatically" is checked; otherwise nothing.
    void followPackOnDisk();
    // The pack's files changed and settled: the automatic reload. A pack
    // that would remove frames is not applied but held, and the bar above
    // the columns asks about it.
    void packFilesSettled();
    // The bar's two answers: the held pack applied as the button applies a
    // pack (frames removed, one undo step, the report), or let go.
    void applyPendingPack();
    void dropPendingPack();
    // After an edit the held pack may remove fewer frames, or none: the bar
    // says so, or goes and the pack is applied.
    void reviewPendingPack();
    void showPackChangedBar(const RemovedFramesReport& wouldRemove);
    void hidePackChangedBar();
    void autoReloadToggled();
    // The View menu: windows closed by the user come back from here.
    void showSpriteExplorer();
    void updateViewMenu();

    // The frames-removed box: the report, then `afterwards` (with %1 for
    // "it" or "them"); nothing when none were removed.
    void showRemoved(const RemovedFramesReport& removed, const QString& afterwards);
    // Shows the frames of `animation` (also none) from the first: the Play
    // button follows whether there is a frame to play.
    void showFromFirstFrame(Animation* animation);
    // Selects an entry; the frame list follows the selection, so that no frame
    // command acts on the rows of an animation that is no longer selected.
    void selectAndShow(int index);
    void buildControls();
    void buildMenus();
    void buildViewMenu();
    void buildPreviewMenu();
    // View's Preview Background..., Pixel Grid and Onion Skin Settings...,
    // Home and End in the preview, and the status bar.
    void buildPreviewExtras();
    void showPreviewStatus();
    // The main preview's background and pixel grid, given to the explorer's
    // pane.
    void shareViewChoices();
    void updateCopyCommands();
    void jumpToFrame(bool last);
    void choosePreviewBackground();
    void onionSkinSettings();
    // The Animation menu and Edit's Copy, Cut and Paste, and their states.
    void buildBulkMenus();
    void updateBulkCommands();
    // Inserts `sources` into `animation` at `position` as one undo step named
    // `text`, and selects and shows the new frames. False when none was made.
    bool insertFrames(Animation* animation, int position, const std::vector<FrameSource>& sources,
                      const QString& text);
    void connectControls();
    void initialize();
    void windowShown();
    // windowClosing: true when the window may close.
    bool windowClosing();
    // Runs a handler inside the command guard.
    void guarded(const std::function<void()>& command);
    // After every change of the history: saved state, caption, command
    // states, and nothing shown that the change took out of the project.
    void historyChanged();
    void updateEditActions();
    // What the project document's resets mean for the windows.
    void documentAboutToReset();
    void documentReset();
    // Selects and shows what the last undo or redo changed, and brings it into
    // sight; `selectedBefore` is the animation selected before it.
    void showEditFocus(const Animation* selectedBefore);
    // True while the project must not change under the user: a load or save,
    // an open dialog or menu, a drag, an edit under way.
    bool busyForReload() const;
    // The animation whose frames the rows are, when it is also the selected
    // one. The rows are that animation's Frames entries themselves, so a
    // row's position is always a valid position in its Frames.
    Animation* shownAnimation() const;
    // Loads `path` in place of the project and leaves it saved. A load that
    // fails leaves no project: what was read before the failure could be
    // edited but never saved. True when it loaded.
    bool openProjectFile(const QString& path);
    // The preview's surface (the frame shown, its zoom) and the playback timer.
    PreviewSurface& preview() const;
    PlaybackTimer& playTimer() const;

    // Menus and actions (objectName = member name).
    QMenu* mnuFile = nullptr;
    QAction* mnuNewAnimation = nullptr;
    QAction* mnuNewPackFromImages = nullptr;
    QAction* mnuOpen = nullptr;
    QMenu* mnuRecent = nullptr;
    QAction* mnuCloseAnimation = nullptr;
    QAction* mnuSave = nullptr;
    QAction* mnuSaveAs = nullptr;
    QAction* mnuTemplates = nullptr;
    QAction* mnuPublish = nullptr;
    QAction* mnuExport = nullptr;
    QAction* mnuQuit = nullptr;
    QMenu* mnuEdit = nullptr;
    QAction* mnuUndo = nullptr;
    QAction* mnuRedo = nullptr;
    QAction* mnuCut = nullptr;
    QAction* mnuCopy = nullptr;
    QAction* mnuPaste = nullptr;
    QMenu* mnuAnimation = nullptr;
    QAction* mnuAnimationsFromNames = nullptr;
    QMenu* mnuView = nullptr;
    QAction* mnuShowExplorer = nullptr;
    QAction* mnuShowTemplatesExplorer = nullptr;
    QAction* mnuAutoReload = nullptr;
    QAction* mnuZoomIn = nullptr;
    QAction* mnuZoomOut = nullptr;
    QAction* mnuZoomReset = nullptr;
    QAction* mnuCheckerboard = nullptr;
    QAction* mnuOnionSkin = nullptr;
    QAction* mnuAlignByOffsets = nullptr;
    QAction* mnuPreviewBackground = nullptr;
    QAction* mnuPixelGrid = nullptr;
    QAction* mnuOnionSettings = nullptr;
    QLabel* lblFrameStatus = nullptr;
    QLabel* lblZoomStatus = nullptr;
    QAction* mnuPrevFrame = nullptr;
    QAction* mnuNextFrame = nullptr;
    QMenu* mnuHelp = nullptr;
    QAction* mnuAbout = nullptr;

    // The playback position, and where the drags in the two lists started.
    int PlayIndex = 0;
    QPoint AnimDragStart;
    QPoint StartingPoint;

    PackBox* packBox_ = nullptr;
    PackChangedBar* packChangedBar_ = nullptr;
    // The pack read from disk that the bar asks about, and its image's path.
    std::optional<TexturePackSnapshot> pendingPack_;
    QString pendingPackImage_;
    // The height the bar takes while it shows, and how much of it the window
    // grew by, given back when the bar goes.
    int barRoom_ = 0;
    int barGrowth_ = 0;
    // The three columns side by side, their widths shared by the user.
    QSplitter* columns_ = nullptr;
    PreviewPanel* previewPanel_ = nullptr;
    FrameListPanel* framePanel_ = nullptr;
    AnimationListPanel* animationPanel_ = nullptr;
    // The animation list's rows (the animation panel's model).
    AnimationListModel* animationModel = nullptr;
    // The frame list's rows (the frame panel's model).
    FrameListModel* frameModel = nullptr;
    // Follows the pack's sprites: aligned by trim offsets, the pictures
    // move when a reload or its undo changes only the offsets.
    SpriteListModel* trimSpritesWatch_ = nullptr;

    QString settingsPath_;
    PromptService& prompts_;
    // Declared before the document, so that it is still there while the
    // document tells its last changes as it goes.
    std::unique_ptr<RecoveryKeeper> recovery_;
    ProjectDocument document_;
    ProjectFileGuard fileGuard_;
    // Shorthands for the document's project and history.
    Project& project_ = document_.project();
    EditHistory& history_ = document_.history();
    std::unique_ptr<RecentFiles> HistoryFiles;
    SpriteExplorer* frmTexturePack_ = nullptr;
    AboutBox* frmAbout_ = nullptr;
    TemplatesEditor* frmTemplates_ = nullptr;
    TemplatesExplorer* frmShowTemplates_ = nullptr;
    NameInputDialog* frmInput_ = nullptr;
    TexturePackWatcher* packWatcher_ = nullptr;
    // True while another command stops playback: the stop frame is shown,
    // but the frame list's rows are left to that command.
    bool keepRowsOnStop_ = false;
    // The frame rows selected when playback started, and their animation:
    // playing moves the selection along, Stop gives a selection of several
    // rows back.
    std::vector<int> playSelection_;
    const Animation* playAnimation_ = nullptr;
    int playFrameCount_ = 0;
    // True while a command runs: the views' selection moves with the rows,
    // and the frame list is brought in line afterwards.
    bool applyingEdit_ = false;
    // The actions freezeCommands disabled, enabled again after the command.
    std::vector<QPointer<QAction>> frozenActions_;
};
