#pragma once

#include <QDialog>

class QLabel;
class QPushButton;
class PromptService;

// The About box.
class AboutBox : public QDialog {
    Q_OBJECT
public:
    explicit AboutBox(QWidget* parent);
    // Shows the box modally; "Ok!" ends it.
    void execAbout(PromptService& prompts);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QLabel* lblTitle = nullptr;
    QLabel* Label1 = nullptr;
    QPushButton* btnOk = nullptr;
};
