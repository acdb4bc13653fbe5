#pragma once

// Shared steps of the animation and frame list tests: a small texture pack
// written on the fly, names answered in the name dialog, sprites added as
// frames through the sprite explorer.

#include "formats/texturepack.h"
#include "nameinput.h"
#include "spriteexplorer.h"
#include "support/editorfixture.h"
#include "widgets.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QListView>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

namespace animtest {

// Writes a pack whose sprites are 16 x 24 cells in one row, each a colour of
// its own with a darker left half, so that a mirrored frame looks different.
inline QString writePack(const QTemporaryDir& dir, const QStringList& names) {
    const int w = 16;
    const int h = 24;
    QImage image(w * std::max<int>(1, int(names.size())), h, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    QString definition;
    for (int i = 0; i < names.size(); ++i) {
        const QColor colour = QColor::fromHsv((i * 67) % 360, 200, 230);
        painter.fillRect(i * w, 0, w, h, colour);
        painter.fillRect(i * w, 0, w / 2, h / 2, colour.darker(250));
        definition +=
            QStringLiteral("%1,%2,0,%3,%4,0,0,0,0\n").arg(names[i]).arg(i * w).arg(w).arg(h);
    }
    painter.end();
    const QString png = QDir(dir.path()).filePath(QStringLiteral("pack.png"));
    image.save(png);
    QFile txt(QDir(dir.path()).filePath(QStringLiteral("pack.txt")));
    if (txt.open(QIODevice::WriteOnly))
        txt.write(definition.toUtf8());
    return png;
}

// Opens the pack as a new project (the sprite explorer shows its sprites).
inline void openPack(EditorFixture& fixture, const QString& png) {
    fixture.main->openTexturePack(replaceExtension(png, QStringLiteral(".txt")));
}

// The next name dialog gets `typed` typed and `pasted` pasted after it, and
// is closed with Ok.
inline void answerName(EditorFixture& fixture, const QString& typed, const QString& pasted = {}) {
    fixture.prompts.modals.push_back([typed, pasted](QDialog& d) {
        auto& in = static_cast<NameInputDialog&>(d);
        QTest::keyClicks(widget<QLineEdit>(in, "edtInput"), typed);
        if (!pasted.isEmpty())
            widget<QLineEdit>(in, "edtInput")->insert(pasted);
        return 1;
    });
}

// A fresh editor with the pack of the sprites A, B, C and D open and the main
// window shown, so that the lists have their real size and rows their places.
struct EditorWithPack {
    QTemporaryDir dir;
    EditorFixture fixture;
    EditorWithPack() {
        openPack(fixture, writePack(dir, {"A", "B", "C", "D"}));
        fixture.main->show();
    }
};

// Puts the project in the saved state with a file name, so that the caption
// tells saved from modified.
inline void markSaved(EditorFixture& fixture) {
    ProjectState& state = fixture.main->project().AnimProject;
    state.FileName = fixture.path(QStringLiteral("p.bfp"));
    fixture.main->history().stack().setClean();
    fixture.main->updateCaption();
}

// What the name dialog showed when it opened.
struct DialogStart {
    QString text;
    QString selected;
};

// The next name dialog is looked at, gets `typed` typed and is closed with Ok.
inline void answerNameSeeing(EditorFixture& fixture, DialogStart& seen, const QString& typed = {}) {
    fixture.prompts.modals.push_back([&seen, typed](QDialog& d) {
        auto& in = static_cast<NameInputDialog&>(d);
        seen = {widget<QLineEdit>(in, "edtInput")->text(),
                widget<QLineEdit>(in, "edtInput")->selectedText()};
        QTest::keyClicks(widget<QLineEdit>(in, "edtInput"), typed);
        return 1;
    });
}

// Adds a blank animation through the "Blank Animation" command.
inline void addAnimation(EditorFixture& fixture, const QString& typed) {
    answerName(fixture, typed);
    chooseAction(*fixture.main, "mnuAddAnim");
}

// Selects the given sprite rows in the sprite explorer, in the given order.
inline void selectSprites(EditorFixture& fixture, const QList<int>& rows) {
    SpriteExplorer* explorer = fixture.main->frmTexturePack();
    QItemSelectionModel* selection = widget<QListView>(*explorer, "spriteList")->selectionModel();
    selection->clearSelection();
    for (int row : rows)
        selection->setCurrentIndex(
            widget<QListView>(*explorer, "spriteList")->model()->index(row, 0),
            QItemSelectionModel::Select);
}

// Adds the given sprite rows as frames of the selected animation.
inline void addFrames(EditorFixture& fixture, const QList<int>& rows) {
    selectSprites(fixture, rows);
    fixture.main->frmTexturePack()->addSelectedSprites();
}

inline QStringList texts(const QAbstractItemModel& model) {
    QStringList result;
    for (int i = 0; i < model.rowCount(); ++i)
        result << model.index(i, 0).data().toString();
    return result;
}

inline QStringList animationNames(EditorFixture& fixture) {
    return texts(*animationModel(*fixture.main));
}

inline QStringList frameNames(EditorFixture& fixture) {
    return texts(*frameModel(*fixture.main));
}

inline QList<int> selectedFrameRows(EditorFixture& fixture) {
    QList<int> rows;
    for (const QModelIndex& index :
         widget<FrameListView>(*fixture.main, "lstFrames")->selectionModel()->selectedRows())
        rows << index.row();
    std::sort(rows.begin(), rows.end());
    return rows;
}

// Makes exactly `rows` selected in the frame list, the first of them current.
inline void selectFrames(EditorFixture& fixture, const QList<int>& rows) {
    QItemSelectionModel* selection =
        widget<FrameListView>(*fixture.main, "lstFrames")->selectionModel();
    selection->clearSelection();
    for (int row : rows)
        selection->select(frameModel(*fixture.main)->index(row), QItemSelectionModel::Select);
    if (!rows.isEmpty())
        selection->setCurrentIndex(frameModel(*fixture.main)->index(rows.first()),
                                   QItemSelectionModel::NoUpdate);
}

// The centre of a row of a list, in its viewport's coordinates.
inline QPoint rowCentre(const QListView* view, int row) {
    return view->visualRect(view->model()->index(row, 0)).center();
}

// A point of the list below its last row.
inline QPoint belowLastRow(const QListView* view) {
    return QPoint(10, view->viewport()->height() - 3);
}

} // namespace animtest
