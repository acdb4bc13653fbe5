/*
 * Declares the naming-templates editor window: its handlers, the child widgets the constructor
 * creates, and a reference to the main window that parents it.
 */
#pragma once

#include <QWidget>

class QGroupBox;
class QPlainTextEdit;
class QPushButton;
class TfrmMain;

// The editor of the naming-templates script.
class TfrmTemplates : public QWidget {
    Q_OBJECT
public:
    explicit TfrmTemplates(TfrmMain& main);

    void FormShow();
    void btnOkClick();
    void btnCancelClick();
    void FormClose();

    QGroupBox* GroupBox1 = nullptr;
    QPlainTextEdit* edtTemplates = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    TfrmMain& main_;
};
