#include "windowlayout.h"

#include "formats/formlayout.h"
#include "formats/windowgeometry.h"
#include "mainwindow.h"
#include "spriteexplorer.h"

#include <QGroupBox>
#include <QLayout>
#include <QSplitter>
#include <QWindow>

namespace {

LayoutKind kindOf(QWidget* form) {
    if (qobject_cast<MainWindow*>(form))
        return LayoutKind::Main;
    if (qobject_cast<SpriteExplorer*>(form))
        return LayoutKind::Explorer;
    return LayoutKind::Plain;
}

QMargins frameMargins(const QWidget* Form) {
    const QRect frame = Form->frameGeometry();
    const QRect client = Form->geometry();
    return {client.left() - frame.left(), client.top() - frame.top(),
            frame.right() - client.right(), frame.bottom() - client.bottom()};
}

void applyBounds(QWidget* Form, const FormLayout& values);
void applyPanes(QWidget* Form, const FormLayout& values);

} // namespace

void saveWindowLayout(const QString& iniPath, const QString& Section, QWidget* Form) {
    if (!Form || !Form->isVisible())
        return;
    FormLayout values;
    storePlacement(values, placementOf(Form->geometry(), frameMargins(Form)));
    const LayoutKind kind = kindOf(Form);
    if (auto* main = qobject_cast<MainWindow*>(Form)) {
        const QList<int> widths = main->columnWidths();
        values.AnimList = widths[0];
        values.FrameList = widths[1];
        values.Preview = widths[2];
    } else if (auto* explorer = qobject_cast<SpriteExplorer*>(Form)) {
        values.Splitter = explorer->previewPaneHeight();
    }
    values.state = Form->isMaximized() ? 1 : 0;
    writeFormLayout(iniPath, Section, kind, values);
}

bool restoreWindowLayout(const QString& iniPath, const QString& Section, QWidget* Form) {
    if (!Form || !Form->isVisible())
        return false;
    const LayoutKind kind = kindOf(Form);
    const FormLayout values = readFormLayout(iniPath, Section, kind);
    // The panes are applied after the bounds: the stored widths belong to the
    // stored window size.
    if (values.state && *values.state == 1)
        Form->setWindowState(Form->windowState() | Qt::WindowMaximized);
    else if (values.state)
        applyBounds(Form, values);
    applyPanes(Form, values);
    return values.state.has_value();
}

void placeFrame(QWidget* window, QPoint frameTopLeft) {
    // The widget's own idea of its place comes first: showing a window puts
    // it where the widget says, so the two must agree.
    window->move(frameTopLeft);
    // Before the window manager has framed a window that is being shown, the
    // frame's size is not known yet and the widget takes the point as the
    // client area's. The platform window places the frame itself (on X11
    // through the window's gravity), so the frame lands on the point exactly.
    if (QWindow* handle = window->windowHandle())
        handle->setFramePosition(frameTopLeft);
}

namespace {

void applyBounds(QWidget* Form, const FormLayout& values) {
    const WindowPlacement placement =
        placementFor(values, placementOf(Form->geometry(), frameMargins(Form)));
    Form->resize(placement.clientSize);
    placeFrame(Form, placement.frameTopLeft);
}

void applyPanes(QWidget* Form, const FormLayout& values) {
    // Lay the window out at its new size first, so the panes share the right width.
    if (QLayout* layout = Form->layout())
        layout->activate();
    if (auto* main = qobject_cast<MainWindow*>(Form)) {
        QList<int> sizes = main->columnSizes();
        if (sizes.size() == 3) {
            if (values.AnimList)
                sizes[0] = *values.AnimList;
            if (values.FrameList)
                sizes[1] = *values.FrameList;
            if (values.Preview)
                sizes[2] = *values.Preview;
            main->setColumnSizes(sizes);
        }
    } else if (auto* explorer = qobject_cast<SpriteExplorer*>(Form)) {
        if (values.Splitter)
            explorer->setPreviewPaneHeight(*values.Splitter);
    }
}

} // namespace
