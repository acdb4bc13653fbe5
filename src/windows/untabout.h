#pragma once

#include <QDialog>

class QLabel;
class QPushButton;
class PromptService;

// The About box.
class TfrmAbout : public QDialog {
    Q_OBJECT
public:
    explicit TfrmAbout(QWidget* parent);
    // Shows the box modally; "Ok!" ends it.
    void execAbout(PromptService& prompts);

    QLabel* lblTitle = nullptr;
    QLabel* Label1 = nullptr;
    QPushButton* btnOk = nullptr;

protected:
    void keyPressEvent(QKeyEvent* event) override;
};
