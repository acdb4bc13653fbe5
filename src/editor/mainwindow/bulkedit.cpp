// Work on many frames and animations at once: the Animation menu's
// animations from sprite names, Edit's Copy, Cut and Paste of frames, and
// sprites dropped from the explorer.
#include "mainwindow.h"

#include "mainwindow/framelistpanel.h"
#include "mainwindow/previewpanel.h"

#include "animationsfromnamesdialog.h"
#include "edit/animationcommands.h"
#include "edit/framecommands.h"
#include "longtask.h"
#include "model/namesequences.h"
#include "spritefiltermodel.h"
#include "widgets.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>

#include <algorithm>

namespace {

const QString fromNamesTitle = QStringLiteral("Create Animations from Sprite Names");

// The frames the clipboard holds: ours with their flips, or any text as one
// sprite name a line.
std::vector<CopiedFrame> clipboardFrames() {
    const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
    if (!mime)
        return {};
    if (mime->hasFormat(CopiedFramesMimeType))
        return decodeCopiedFrames(mime->data(CopiedFramesMimeType));
    if (mime->hasText())
        return framesFromText(mime->text());
    return {};
}

// The sprites a drag from the explorer carries (positions in the pack's
// sprite list); nothing for other drags.
std::vector<int> draggedSprites(const QMimeData& mime) {
    std::vector<int> rows;
    if (!mime.hasFormat(SpriteRowsMimeType))
        return rows;
    for (const QByteArray& line : mime.data(SpriteRowsMimeType).split('\n')) {
        bool ok = false;
        const int row = line.toInt(&ok);
        if (ok && row >= 0)
            rows.push_back(row);
    }
    return rows;
}

bool clipboardMayHoldFrames() {
    const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
    return mime && (mime->hasFormat(CopiedFramesMimeType) || mime->hasText());
}

} // namespace

void MainWindow::buildBulkMenus() {
    buildPreviewExtras();
    mnuEdit->addSeparator();
    mnuCut = makeAction(mnuEdit, "mnuCut", QStringLiteral("Cut"));
    mnuCut->setShortcut(QKeySequence::Cut);
    mnuCopy = makeAction(mnuEdit, "mnuCopy", QStringLiteral("Copy"));
    mnuCopy->setShortcut(QKeySequence::Copy);
    mnuPaste = makeAction(mnuEdit, "mnuPaste", QStringLiteral("Paste"));
    mnuPaste->setShortcut(QKeySequence::Paste);

    mnuAnimation = new QMenu(QStringLiteral("Animation"), this);
    mnuAnimation->setObjectName(QStringLiteral("mnuAnimation"));
    menuBar()->insertMenu(mnuView->menuAction(), mnuAnimation);
    mnuAnimationsFromNames = makeAction(mnuAnimation, "mnuAnimationsFromNames",
                                        QStringLiteral("Create Animations from Sprite Names..."));

    const auto on = [this](QAction* action, void (MainWindow::*handler)()) {
        connect(action, &QAction::triggered, this,
                [this, handler] { guarded([&] { (this->*handler)(); }); });
    };
    on(mnuCut, &MainWindow::cutFramesCommand);
    on(mnuCopy, &MainWindow::copyFramesCommand);
    on(mnuPaste, &MainWindow::pasteFramesCommand);
    on(mnuAnimationsFromNames, &MainWindow::animationsFromNamesCommand);
    const auto update = [this] { updateBulkCommands(); };
    connect(mnuEdit, &QMenu::aboutToShow, this, update);
    connect(mnuAnimation, &QMenu::aboutToShow, this, update);
    connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this, update);
    // The selection moves at every step of playback: only Copy and Cut
    // follow it, without asking the clipboard (a round trip to another
    // program on X11).
    if (auto* rows = framePanel_->findChild<QListView*>(QStringLiteral("lstFrames")))
        connect(rows->selectionModel(), &QItemSelectionModel::selectionChanged, this,
                [this] { updateCopyCommands(); });
    updateBulkCommands();

    // Sprites dragged from the explorer: onto the frame list, inserted where
    // they are dropped; onto an animation's row, added at its end.
    const auto carriesSprites = [this](const QMimeData& mime) {
        return document_.hasPack() && mime.hasFormat(SpriteRowsMimeType);
    };
    if (auto* rows = framePanel_->findChild<ReorderListView*>(QStringLiteral("lstFrames")))
        rows->acceptForeignDrops(carriesSprites, [this](QPoint point, const QMimeData& mime) {
            guarded([&] { dropSpritesOnFrames(point, draggedSprites(mime)); });
        });
    if (auto* list = findChild<ReorderListView*>(QStringLiteral("lstAnimation")))
        list->acceptForeignDrops(carriesSprites, [this, list](QPoint point, const QMimeData& mime) {
            guarded([&] {
                const int row = list->indexAt(point).row();
                if (!project_.Animations.isValid(row))
                    return;
                Animation* animation = project_.Animations.object(row);
                selectAndShow(row);
                insertSpriteFrames(animation, animation->Frames.count(), draggedSprites(mime));
            });
        });
}

void MainWindow::updateCopyCommands() {
    // While a long command works on the project, the edit commands stay off.
    if (!mnuCopy || longTaskRunning())
        return;
    const bool frames = shownAnimation() && !framePanel_->selectedRows().empty();
    mnuCopy->setEnabled(frames);
    mnuCut->setEnabled(frames);
}

void MainWindow::updateBulkCommands() {
    if (!mnuAnimationsFromNames || longTaskRunning())
        return;
    shareViewChoices();
    updateCopyCommands();
    mnuPaste->setEnabled(document_.hasPack() && currentAnimation() && clipboardMayHoldFrames());
    mnuAnimationsFromNames->setEnabled(document_.hasPack() && !project_.Sprites.isEmpty());
}

bool MainWindow::insertFrames(Animation* animation, int position,
                              const std::vector<FrameSource>& sources, const QString& text) {
    if (!animation || sources.empty())
        return false;
    stopPlayback();
    // The frame list shows the animation that receives the frames.
    if (frameModel->animation() != animation) {
        clearFrameList();
        frameModel->setAnimation(animation);
    }
    auto command =
        std::make_unique<InsertFramesCommand>(history_, animation, position, sources, text);
    const int first = command->position();
    const int count = int(sources.size());
    if (!edit(std::move(command)))
        return false;
    std::vector<int> rows;
    for (int row = first; row < first + count && animation->Frames.isValid(row); ++row)
        rows.push_back(row);
    if (framePanel_->selectRows(rows))
        showCurrentFrame();
    return true;
}

void MainWindow::insertSpriteFrames(Animation* animation, int position,
                                    const std::vector<int>& spriteRows) {
    std::vector<FrameSource> sources;
    sources.reserve(spriteRows.size());
    for (int row : spriteRows)
        sources.push_back({row, false, false});
    insertFrames(animation, position, sources, QStringLiteral("Add Frames"));
}

void MainWindow::dropSpritesOnFrames(QPoint point, const std::vector<int>& spriteRows) {
    Animation* animation = currentAnimation();
    auto* rows = framePanel_->findChild<QListView*>(QStringLiteral("lstFrames"));
    if (!animation || !rows)
        return;
    // Before the row under the point, or after it from its lower half on;
    // below the rows, at the end.
    int position = animation->Frames.count();
    if (shownAnimation() == animation) {
        const QModelIndex index = rows->indexAt(point);
        if (index.isValid()) {
            const QRect rect = rows->visualRect(index);
            position = index.row() + (point.y() >= rect.center().y() ? 1 : 0);
        }
    }
    insertSpriteFrames(animation, position, spriteRows);
}

void MainWindow::copyFramesCommand() {
    Animation* animation = shownAnimation();
    const std::vector<int> rows = framePanel_->selectedRows();
    if (!animation || rows.empty())
        return;
    const std::vector<CopiedFrame> frames = copyFrames(*animation, rows);
    auto* mime = new QMimeData;
    mime->setData(CopiedFramesMimeType, encodeCopiedFrames(frames));
    mime->setText(copiedFramesText(frames));
    QGuiApplication::clipboard()->setMimeData(mime);
}

void MainWindow::cutFramesCommand() {
    Animation* animation = shownAnimation();
    const std::vector<int> rows = framePanel_->selectedRows();
    if (!animation || rows.empty())
        return;
    copyFramesCommand();
    const int current = framesCurrentRow();
    edit(std::make_unique<DeleteFramesCommand>(history_, animation, rows,
                                               QStringLiteral("Cut Frames")));
    preview().update();
    const int remaining = animation->Frames.count();
    if (remaining > 0) {
        framePanel_->moveTo(std::clamp(current, 0, remaining - 1));
        showCurrentFrame();
    }
}

void MainWindow::pasteFramesCommand() {
    Animation* animation = currentAnimation();
    if (!animation || !document_.hasPack())
        return;
    const std::vector<CopiedFrame> copied = clipboardFrames();
    int missing = 0;
    const std::vector<FrameSource> sources =
        resolveCopiedFrames(project_.Sprites, copied, &missing);
    if (sources.empty()) {
        prompts().message(QStringLiteral("The clipboard names no sprite of this texture pack."),
                          QStringLiteral("Paste Frames"), PromptButtons::Ok,
                          PromptIcon::Information);
        return;
    }
    // After the current frame of the animation; at its end when the list
    // shows no frame of it.
    const int row = framesCurrentRow();
    const int position = shownAnimation() == animation && animation->Frames.isValid(row)
                             ? row + 1
                             : animation->Frames.count();
    insertFrames(animation, position, sources, QStringLiteral("Paste Frames"));
}

void MainWindow::animationsFromNamesCommand() {
    if (!document_.hasPack() || project_.Sprites.isEmpty())
        return;
    QStringList names;
    names.reserve(project_.Sprites.count());
    for (int i = 0; i < project_.Sprites.count(); ++i)
        names.append(project_.Sprites.text(i));
    const auto exists = [this](const QString& name) {
        return findAnimation(project_.Animations, name) >= 0;
    };
    const std::vector<AnimationProposal> proposals = proposeAnimations(names, exists);
    if (proposals.empty()) {
        prompts().message(QStringLiteral("No sprite names differ only by a trailing number."),
                          fromNamesTitle, PromptButtons::Ok, PromptIcon::Information);
        return;
    }
    std::vector<bool> existing;
    for (const AnimationProposal& proposal : proposals)
        existing.push_back(exists(proposal.name));
    AnimationsFromNamesDialog dialog(this, proposals, existing);
    if (prompts().execModal(dialog) != QDialog::Accepted)
        return;
    const std::vector<int> checked = dialog.checkedProposals();
    if (checked.empty())
        return;
    stopPlayback();
    const Animation* first = nullptr;
    {
        EditHistory::Macro step(history_, fromNamesTitle);
        for (int index : checked) {
            const AnimationProposal& proposal = proposals[size_t(index)];
            int row = findAnimation(project_.Animations, proposal.name);
            if (row < 0) {
                auto command =
                    InsertAnimationCommand::blank(history_, proposal.name, previewPanel_->speed());
                const Animation* added = command->animation();
                edit(std::move(command));
                row = project_.Animations.indexOfObject(added);
            }
            if (row < 0)
                continue;
            Animation* animation = project_.Animations.object(row);
            std::vector<FrameSource> sources;
            for (int member : proposal.members)
                sources.push_back({member, false, false});
            edit(std::make_unique<InsertFramesCommand>(history_, animation,
                                                       animation->Frames.count(), sources,
                                                       QStringLiteral("Add Frames")));
            if (!first)
                first = animation;
        }
    }
    if (first)
        selectAndShow(project_.Animations.indexOfObject(first));
    updateCommandStates();
}
