#include "templateseditor.h"

#include "formats/templates.h"
#include "mainwindow.h"
#include "templatesexplorer.h"
#include "windowlayout.h"

#include <QCloseEvent>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGroupBox>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QStyle>
#include <QTextBlock>
#include <QVBoxLayout>

namespace {

bool isBlank(QChar c) {
    return c == u' ' || c == u'\t';
}

qsizetype lengthWithoutTrailingBlanks(const QString& line) {
    qsizetype length = line.size();
    while (length > 0 && isBlank(line.at(length - 1)))
        --length;
    return length;
}

// Judged by the glyphs themselves: some monospace faces do not declare
// themselves fixed pitch to the font matcher.
bool isMonospace(const QFont& font) {
    const QFontMetricsF metrics(font);
    return metrics.horizontalAdvance(u'i') == metrics.horizontalAdvance(u'W');
}

// Courier New where it is installed, else the platform's fixed-pitch face.
QFont editorFont() {
    QFont font(QStringLiteral("Courier New"));
    font.setStyleHint(QFont::TypeWriter, QFont::NoAntialias);
    font.setFixedPitch(true);
    font.setPixelSize(13);
    if (!isMonospace(font)) {
        font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        font.setPixelSize(13);
        font.setStyleStrategy(QFont::NoAntialias);
    }
    return font;
}

} // namespace

// ---------------------------------------------------------------------------
// TemplatesEdit

TemplatesEdit::TemplatesEdit(QWidget* parent) : QPlainTextEdit(parent) {
    const QFont font = editorFont();
    setFont(font);
    setTabStopDistance(QFontMetricsF(font).horizontalAdvance(u' ') * tabWidth);
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
}

void TemplatesEdit::setLines(const QStringList& lines) {
    setPlainText(lines.join(u'\n'));
}

QStringList TemplatesEdit::lines() const {
    QStringList result;
    if (document()->isEmpty())
        return result;
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        const QString text = block.text();
        result.append(text.left(lengthWithoutTrailingBlanks(text)));
    }
    return result;
}

void TemplatesEdit::keyPressEvent(QKeyEvent* event) {
    // Undo and redo put the text back as it was, blanks included.
    if (event->matches(QKeySequence::Undo) || event->matches(QKeySequence::Redo)) {
        QPlainTextEdit::keyPressEvent(event);
        return;
    }
    const int lineBefore = textCursor().blockNumber();
    const Qt::KeyboardModifiers commandKeys =
        event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    const QString text = event->text();
    if (event->key() == Qt::Key_Tab && event->modifiers() == Qt::NoModifier) {
        typeTab();
        event->accept();
    } else if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
               (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        typeNewLine();
        event->accept();
    } else if (commandKeys == Qt::NoModifier && text.size() == 1 && text.at(0) >= u'a' &&
               text.at(0) <= u'z') {
        QKeyEvent capital(event->type(), event->key(), event->modifiers(), text.toUpper(),
                          event->isAutoRepeat(), event->count());
        QPlainTextEdit::keyPressEvent(&capital);
        event->setAccepted(capital.isAccepted());
    } else {
        QPlainTextEdit::keyPressEvent(event);
    }
    trimLineLeft(lineBefore);
}

void TemplatesEdit::mousePressEvent(QMouseEvent* event) {
    const int lineBefore = textCursor().blockNumber();
    QPlainTextEdit::mousePressEvent(event);
    trimLineLeft(lineBefore);
}

void TemplatesEdit::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QPlainTextEdit::mouseDoubleClickEvent(event);
        return;
    }
    QTextCursor cursor = cursorForPosition(event->position().toPoint());
    cursor.movePosition(QTextCursor::StartOfBlock);
    cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    setTextCursor(cursor);
    event->accept();
}

void TemplatesEdit::typeTab() {
    QTextCursor cursor = textCursor();
    cursor.beginEditBlock();
    cursor.removeSelectedText();
    // Tabs already in the line (from a file) count up to their stop.
    const QString before = cursor.block().text().left(cursor.positionInBlock());
    int column = 0;
    for (QChar c : before)
        column = c == u'\t' ? (column / tabWidth + 1) * tabWidth : column + 1;
    cursor.insertText(QString(tabWidth - column % tabWidth, u' '));
    cursor.endEditBlock();
    setTextCursor(cursor);
    ensureCursorVisible();
}

void TemplatesEdit::typeNewLine() {
    QTextCursor cursor = textCursor();
    cursor.beginEditBlock();
    cursor.removeSelectedText();
    const QString line = cursor.block().text();
    const int column = cursor.positionInBlock();
    qsizetype indentLength = 0;
    while (indentLength < column && isBlank(line.at(indentLength)))
        ++indentLength;
    const QString indent = line.left(indentLength);
    // The part before the caret becomes a finished line.
    const qsizetype keep = lengthWithoutTrailingBlanks(line.left(column));
    if (keep < column) {
        cursor.setPosition(cursor.position() - static_cast<int>(column - keep),
                           QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
    }
    cursor.insertBlock();
    cursor.insertText(indent);
    cursor.endEditBlock();
    setTextCursor(cursor);
    ensureCursorVisible();
}

void TemplatesEdit::trimLineLeft(int blockNumber) {
    if (textCursor().blockNumber() == blockNumber)
        return;
    const QTextBlock block = document()->findBlockByNumber(blockNumber);
    if (!block.isValid())
        return;
    const QString text = block.text();
    const qsizetype keep = lengthWithoutTrailingBlanks(text);
    if (keep == text.size())
        return;
    QTextCursor cursor(block);
    cursor.setPosition(block.position() + static_cast<int>(keep));
    cursor.setPosition(block.position() + static_cast<int>(text.size()), QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
}

// ---------------------------------------------------------------------------
// TemplatesEditor

TemplatesEditor::TemplatesEditor(MainWindow& main)
    : QWidget(&main, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                         Qt::WindowCloseButtonHint),
      main_(main) {
    setObjectName(QStringLiteral("frmTemplates"));
    setWindowTitle(QStringLiteral("Animations Naming Templates Manager"));
    setFixedSize(387, 383);
    GroupBox1 = new QGroupBox(QStringLiteral(" Animations Templates Names "), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    GroupBox1->setGeometry(16, 8, 353, 329);
    auto* layout = new QVBoxLayout(GroupBox1);
    layout->setContentsMargins(2, 2, 2, 2);
    edtTemplates = new TemplatesEdit;
    edtTemplates->setObjectName(QStringLiteral("edtTemplates"));
    layout->addWidget(edtTemplates);
    btnOk = new QPushButton(style()->standardIcon(QStyle::SP_DialogOkButton), QStringLiteral("&Ok"),
                            this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setGeometry(16, 344, 75, 30);
    btnOk->setDefault(true);
    btnCancel = new QPushButton(style()->standardIcon(QStyle::SP_DialogCancelButton),
                                QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setGeometry(283, 344, 86, 30);
    setTabOrder(edtTemplates, btnOk);
    setTabOrder(btnOk, btnCancel);
    connect(btnOk, &QPushButton::clicked, this,
            [this] { runGuarded(main_.prompts(), [&] { okClicked(); }); });
    connect(btnCancel, &QPushButton::clicked, this,
            [this] { runGuarded(main_.prompts(), [&] { cancelClicked(); }); });
    // Until a script file exists, the editor offers the example script.
    edtTemplates->setLines(defaultTemplatesScript());
}

void TemplatesEditor::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!event->spontaneous())
        runGuarded(main_.prompts(), [&] { windowShown(); });
}

void TemplatesEditor::closeEvent(QCloseEvent* event) {
    runGuarded(main_.prompts(), [&] { windowClosing(); });
    event->accept();
}

void TemplatesEditor::keyPressEvent(QKeyEvent* event) {
    // The editor leaves Escape alone, so it arrives here from any control.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        btnCancel->click();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TemplatesEditor::windowShown() {
    restoreWindowLayout(main_.settingsPath(), QStringLiteral("TEMPLATES"), this);
    const QString path = templatesScriptPath();
    if (templatesScriptExists(path))
        edtTemplates->setLines(readTemplatesScriptLines(path));
}

void TemplatesEditor::okClicked() {
    writeTemplatesScript(templatesScriptPath(), edtTemplates->lines());
    TemplatesExplorer* explorer = main_.frmShowTemplates();
    if (explorer && explorer->isVisible())
        explorer->windowShown();
    close();
}

void TemplatesEditor::cancelClicked() {
    close();
}

void TemplatesEditor::windowClosing() {
    saveWindowLayout(main_.settingsPath(), QStringLiteral("TEMPLATES"), this);
}
