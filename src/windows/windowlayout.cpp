/*
 * Connects windows to the settings file. SaveFormInfo collects a visible window's bounds,
 * maximised flag and, for the main window or sprite explorer, its pane sizes into a FormLayout and
 * hands it to the section writer. LoadFormInfo reads a FormLayout back and applies it. kindOf
 * chooses the layout kind from the window's class, so only the fields that window has are stored
 * and read. Every field is optional, and a missing one keeps the window's current value.
 */
#include "windowlayout.h"

#include "formlayout.h"
#include "untMain.h"
#include "untTexturePack.h"

#include <QGroupBox>
#include <QLayout>
#include <QSplitter>

namespace {

LayoutKind kindOf(QWidget* form) {
    if (qobject_cast<TfrmMain*>(form))
        return LayoutKind::Main;
    if (qobject_cast<TfrmTexturePack*>(form))
        return LayoutKind::Explorer;
    return LayoutKind::Plain;
}

void applyBounds(QWidget* Form, const FormLayout& values);
void applyPanes(QWidget* Form, const FormLayout& values);

} // namespace

void SaveFormInfo(const QString& iniPath, const QString& Section, QWidget* Form) {
    if (!Form || !Form->isVisible())
        return;
    FormLayout values;
    // The position comes from the frame, which includes the title bar, while the size is the
    // client area. applyBounds reads the frame's top-left in the same way, so saving and then
    // loading leaves the window where it was.
    const QRect frame = Form->frameGeometry();
    values.Width = Form->width();
    values.Height = Form->height();
    values.Top = frame.top();
    values.Left = frame.left();
    const LayoutKind kind = kindOf(Form);
    if (auto* main = qobject_cast<TfrmMain*>(Form)) {
        values.AnimList = main->grpAnimations->width();
        values.FrameList = main->grpFrames->width();
        values.Preview = main->Panel2->width();
    } else if (auto* explorer = qobject_cast<TfrmTexturePack*>(Form)) {
        values.Splitter = explorer->previewPaneHeight();
    }
    // Loading treats only 1 as maximised; any other stored value applies the saved bounds instead.
    values.state = Form->isMaximized() ? 1 : 0;
    SaveFormInfo(iniPath, Section, kind, values);
}

void LoadFormInfo(const QString& iniPath, const QString& Section, QWidget* Form) {
    if (!Form || !Form->isVisible())
        return;
    const LayoutKind kind = kindOf(Form);
    const FormLayout values = LoadFormInfo(iniPath, Section, kind);
    // The panes are applied after the bounds: the stored widths belong to the
    // stored window size.
    if (values.state && *values.state == 1)
        Form->setWindowState(Form->windowState() | Qt::WindowMaximized);
    else if (values.state)
        applyBounds(Form, values);
    applyPanes(Form, values);
}

namespace {

void applyBounds(QWidget* Form, const FormLayout& values) {
    QSize size = Form->size();
    if (values.Width)
        size.setWidth(*values.Width);
    if (values.Height)
        size.setHeight(*values.Height);
    Form->resize(size);
    QPoint position = Form->frameGeometry().topLeft();
    if (values.Top)
        position.setY(*values.Top);
    if (values.Left)
        position.setX(*values.Left);
    Form->move(position);
}

void applyPanes(QWidget* Form, const FormLayout& values) {
    // Lay the window out at its new size first, so the panes share the right width.
    if (QLayout* layout = Form->layout())
        layout->activate();
    if (auto* main = qobject_cast<TfrmMain*>(Form)) {
        QList<int> sizes = main->Panel1->sizes();
        // Only a three-pane split is adjusted; a splitter with any other number of panes is left
        // alone.
        if (sizes.size() == 3) {
            if (values.AnimList)
                sizes[0] = *values.AnimList;
            if (values.FrameList)
                sizes[1] = *values.FrameList;
            if (values.Preview)
                sizes[2] = *values.Preview;
            main->Panel1->setSizes(sizes);
        }
    } else if (auto* explorer = qobject_cast<TfrmTexturePack*>(Form)) {
        // For the explorer, only the preview pane's height is restored.
        if (values.Splitter)
            explorer->setPreviewPaneHeight(*values.Splitter);
    }
}

} // namespace
