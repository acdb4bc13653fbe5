#pragma once

#include "listmodels.h"

#include <QGroupBox>
#include <QPoint>

class AnimationList;
class AnimationListView;
class DropDownButton;
class QAction;
class QCheckBox;
class QMenu;

// The left column of the main window: the project's animations, "Sort
// Animations Names", the "Add Animation..." button with its drop-down, and
// the list's context menu.
class AnimationListPanel : public QGroupBox {
    Q_OBJECT

public:
    // The list shows `animations`.
    explicit AnimationListPanel(AnimationList* animations, QWidget* parent = nullptr);

    AnimationListModel& model() const { return *animationModel_; }

    // The selected row, or -1.
    int selectedRow() const;
    // Selects `row` alone and makes it current.
    void select(int row);
    void clearSelection();
    int rowAt(QPoint point) const;
    void scrollTo(int row);
    void focusList();
    void repaintRows();

    bool sortChecked() const;
    void setSortSilently(bool sorted);
    // Rows can be dragged to another place (manual order only).
    void setDraggable(bool draggable);
    // Adding animations and sorting them need an open project.
    void setProjectOpen(bool open);
    // Duplicate, Rename and Delete act on the selected animation.
    void setEntryActionsEnabled(bool enabled);

signals:
    void animationClicked();
    void mouseDown(QPoint point);
    void dropped(QPoint point);
    void keyReleased();
    void selectionChanged();
    void sortToggled();
    // The context menu is about to open.
    void menuRequested();
    void templatesClicked();
    void addClicked();
    void cloneClicked();
    // Rename from the menu, or a double click on an entry.
    void renameClicked();
    void deleteClicked();

private:
    AnimationListView* lstAnimation_ = nullptr;
    AnimationListModel* animationModel_ = nullptr;
    QCheckBox* chkSortNames_ = nullptr;
    DropDownButton* mnuAddAnimations_ = nullptr;
    QMenu* AnimMenu_ = nullptr;
    QAction* mnuShowTemplates_ = nullptr;
    QAction* mnuAddAnim_ = nullptr;
    QAction* animClone_ = nullptr;
    QAction* animRename_ = nullptr;
    QAction* mnuAnimDelete_ = nullptr;
    QMenu* mnuNewAnim_ = nullptr;
    QAction* mnuNewBlankAnim_ = nullptr;
    QAction* mnuNewFromTemplates_ = nullptr;
};
