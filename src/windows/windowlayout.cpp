#include "windowlayout.h"

#include "formlayout.h"
#include "untMain.h"
#include "untTexturePack.h"

#include <QGroupBox>
#include <QSplitter>

namespace {

LayoutKind kindOf(QWidget* form) {
    if (qobject_cast<TfrmMain*>(form))
        return LayoutKind::Main;
    if (qobject_cast<TfrmTexturePack*>(form))
        return LayoutKind::Explorer;
    return LayoutKind::Plain;
}

} // namespace

void SaveFormInfo(const QString& iniPath, const QString& Section, QWidget* Form) {
    if (!Form || !Form->isVisible())
        return;
    FormLayout values;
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
    values.state = Form->isMaximized() ? 1 : 0;
    SaveFormInfo(iniPath, Section, kind, values);
}

void LoadFormInfo(const QString& iniPath, const QString& Section, QWidget* Form) {
    if (!Form || !Form->isVisible())
        return;
    const LayoutKind kind = kindOf(Form);
    const FormLayout values = LoadFormInfo(iniPath, Section, kind);
    if (auto* main = qobject_cast<TfrmMain*>(Form)) {
        QList<int> sizes = main->Panel1->sizes();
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
        if (values.Splitter)
            explorer->setPreviewPaneHeight(*values.Splitter);
    }
    if (!values.state)
        return;
    if (*values.state == 1) {
        Form->setWindowState(Form->windowState() | Qt::WindowMaximized);
        return;
    }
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
