#pragma once

// Projects for the File-command and publish tests: the example pack copied
// where a test wants it, animations built straight from its sprites, and
// places where nothing can be written.

#include "mainwindow.h"
#include "packfixture.h"
#include "support/editorfixture.h"
#include "support/filebytes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <cerrno>
#include <cstring>

namespace projectfixture {

inline QString examplePath(const QString& name) {
    return QDir(QStringLiteral(FRAMELO_EXAMPLES)).filePath(name);
}

// Copies examples/hero.png and hero.txt into `dir` (made when missing); returns the .txt path,
// or an empty string when a copy failed.
inline QString copyHeroPack(const QString& dir) {
    QDir().mkpath(dir);
    for (const char* name : {"hero.png", "hero.txt"}) {
        const QString target = QDir(dir).filePath(QLatin1String(name));
        QFile::remove(target);
        if (!QFile::copy(examplePath(QLatin1String(name)), target))
            return {};
    }
    return QDir(dir).filePath(QStringLiteral("hero.txt"));
}

// Starts a new project on the pack (the New command, the texture dialog
// answered with `txtPath`).
inline void newProjectOn(EditorFixture& fixture, const QString& txtPath) {
    fixture.prompts.files.push_back(txtPath);
    chooseAction(*fixture.main, "mnuNewAnimation");
}

// Adds an animation whose frames are the named sprites, numbered from the
// project's counter, with the commands' states brought up to date as the
// animation list's commands do. Returns nullptr when a sprite is missing.
inline Animation* addAnimation(MainWindow& main, const QString& name, const QStringList& sprites,
                               int speed = 100) {
    Animation* animation = packfixture::addAnimation(main, name, sprites, speed);
    main.updateCommandStates();
    return animation;
}

inline QStringList spriteNames(const QString& stem, int count) {
    QStringList names;
    for (int i = 1; i <= count; ++i)
        names << QStringLiteral("%1_%2").arg(stem).arg(i, 2, 10, QLatin1Char('0'));
    return names;
}

// A new project on the pack with WALK (six walk sprites) and JUMP (six jump
// sprites), modified and never saved.
inline void buildHeroProject(EditorFixture& fixture, const QString& txtPath) {
    newProjectOn(fixture, txtPath);
    addAnimation(*fixture.main, QStringLiteral("WALK"),
                 spriteNames(QStringLiteral("hero_walk"), 6));
    addAnimation(*fixture.main, QStringLiteral("JUMP"), spriteNames(QStringLiteral("hero_jump"), 6),
                 80);
    fixture.main->history().reset(false); // changed by hand, outside the history
}

// A folder below `parent` in which no file can be created: read-only, or,
// for a user whom permissions do not stop, a folder path running through a
// plain file.
inline QString unwritableFolder(const QString& parent) {
    const QString dir = QDir(parent).filePath(QStringLiteral("readonly"));
    QDir().mkpath(dir);
    QFile::setPermissions(dir,
                          QFile::ReadOwner | QFile::ExeOwner | QFile::ReadUser | QFile::ExeUser);
    QFile probe(QDir(dir).filePath(QStringLiteral("probe")));
    if (!probe.open(QIODevice::WriteOnly))
        return dir;
    probe.close();
    probe.remove();
    QFile blocker(QDir(parent).filePath(QStringLiteral("plainfile")));
    blocker.open(QIODevice::WriteOnly);
    return blocker.fileName() + QStringLiteral("/folder");
}

// The system's reason for refusing a file in unwritableFolder(parent): the
// folder's permissions, or the plain file in the path.
inline QString unwritableFolderCause(const QString& parent) {
    const bool locked = QFileInfo(QDir(parent).filePath(QStringLiteral("readonly"))).isDir() &&
                        !QFileInfo::exists(QDir(parent).filePath(QStringLiteral("plainfile")));
    return QString::fromLocal8Bit(std::strerror(locked ? EACCES : ENOTDIR));
}

inline QStringList animationNames(const Project& project) {
    QStringList names;
    for (int i = 0; i < project.Animations.count(); ++i)
        names << project.Animations.text(i);
    return names;
}

} // namespace projectfixture
