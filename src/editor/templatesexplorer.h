#pragma once

#include <QWidget>

class QLabel;
class QTreeWidget;
class MainWindow;

// The templates explorer: the script's templates as a tree; a double click
// creates animations.
class TemplatesExplorer : public QWidget {
    Q_OBJECT
public:
    explicit TemplatesExplorer(MainWindow& main);

    void windowShown();
    void templateDoubleClicked();
    // Creates the animation Name in upper case; false when the animation list
    // already holds that name (its entry is then selected).
    bool addAnimationByName(const QString& Name);
    void windowClosing();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QTreeWidget* tree = nullptr;
    QLabel* Label1 = nullptr;
    // Moves the explorer off the templates editor when it stands over it.
    void standBesideEditor();

    MainWindow& main_;
};
