#pragma once

#include <QPlainTextEdit>
#include <QStringList>
#include <QWidget>

class QGroupBox;
class QKeyEvent;
class QMouseEvent;
class QPushButton;
class MainWindow;

// The script editor's text control: a plain monospace editor whose typed
// letters become capitals, whose Tab key types spaces up to the next stop of
// width 3, whose new lines take the indentation of the line before, and which
// drops blanks at the end of a line once the caret leaves it.
class TemplatesEdit : public QPlainTextEdit {
    Q_OBJECT

public:
    static constexpr int tabWidth = 3;

    explicit TemplatesEdit(QWidget* parent = nullptr);

    // Replaces the whole text, one block a line.
    void setLines(const QStringList& lines);
    // The text as lines with trailing blanks removed: what gets saved.
    QStringList lines() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void typeTab();
    void typeNewLine();
    void trimLineLeft(int blockNumber);
};

// The editor of the naming-templates script.
class TemplatesEditor : public QWidget {
    Q_OBJECT
public:
    explicit TemplatesEditor(MainWindow& main);

    void windowShown();
    void okClicked();
    void cancelClicked();
    void windowClosing();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QGroupBox* GroupBox1 = nullptr;
    TemplatesEdit* edtTemplates = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;
    MainWindow& main_;
};
