#pragma once

// A whole editor for window tests: the six windows created as at start-up,
// with scripted prompts, a temporary settings file and a temporary HOME.

#include "mainwindow.h"
#include "scriptedprompts.h"
#include "studio.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QWidget>

#include <memory>

class EditorFixture {
public:
    EditorFixture() {
        home.reset(new QTemporaryDir);
        oldHome = qgetenv("HOME");
        qputenv("HOME", home->path().toLocal8Bit());
        QDir(home->path()).mkpath(QStringLiteral("Documents"));
        settingsPath = QDir(home->path()).filePath(QStringLiteral("framelo.ini"));
        main = createWindows(settingsPath, prompts);
    }
    ~EditorFixture() {
        for (QWidget* w : QApplication::topLevelWidgets())
            w->hide();
        main.reset();
        qputenv("HOME", oldHome);
    }
    EditorFixture(const EditorFixture&) = delete;
    EditorFixture& operator=(const EditorFixture&) = delete;

    // A path inside the temporary HOME.
    QString path(const QString& name) const { return QDir(home->path()).filePath(name); }

    std::unique_ptr<QTemporaryDir> home;
    QByteArray oldHome;
    QString settingsPath;
    ScriptedPrompts prompts;
    std::unique_ptr<MainWindow> main;
};
