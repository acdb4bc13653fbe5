#include "edit/projectfileguard.h"
#include "support/filebytes.h"

#include <QCoreApplication>
#include <QDir>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QtTest>

class tst_ProjectFileGuard : public QObject {
    Q_OBJECT
private slots:
    void changesOnDisk_data();
    void changesOnDisk();
    void secondEditorFindsTheLock();
    void staleLockIsTakenOver();
};

void tst_ProjectFileGuard::changesOnDisk_data() {
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("changed");
    QTest::newRow("nothing") << "none" << false;
    QTest::newRow("written in place") << "in-place" << true;
    QTest::newRow("replaced by a rename") << "rename" << true;
    QTest::newRow("deleted") << "delete" << true;
}

void tst_ProjectFileGuard::changesOnDisk() {
    QFETCH(QString, change);
    QFETCH(bool, changed);
    QTemporaryDir dir;
    const QString path = dir.filePath("hero.bfp");
    QVERIFY(writeBytes(path, "<project/>\n"));
    ProjectFileGuard guard;
    QVERIFY(!guard.changedOnDisk()); // nothing remembered yet
    guard.remember(path);
    if (change == "in-place") {
        QVERIFY(writeBytes(path, "<project>changed</project>\n"));
    } else if (change == "rename") {
        // Same size, another file: an editor that saves through a rename.
        QVERIFY(writeBytes(dir.filePath("new.bfp"), "<projecT/>\n"));
        QVERIFY(QFile::remove(path));
        QVERIFY(QFile::rename(dir.filePath("new.bfp"), path));
    } else if (change == "delete") {
        QVERIFY(QFile::remove(path));
    }
    QCOMPARE(guard.changedOnDisk(), changed);
    // Asked once about a change, not again about the same one.
    QVERIFY(!guard.alreadyAsked() || !changed);
    guard.markAsked();
    QVERIFY(guard.alreadyAsked());
    // What the editor saved itself is what it knows.
    guard.remember(path);
    QVERIFY(!guard.changedOnDisk());
    guard.release();
    QVERIFY(!guard.changedOnDisk());
}

void tst_ProjectFileGuard::secondEditorFindsTheLock() {
    QTemporaryDir dir;
    const QString path = dir.filePath("hero.bfp");
    QVERIFY(writeBytes(path, "<project/>\n"));
    ProjectFileGuard first;
    ProjectFileGuard second;
    QVERIFY(first.lock(path));
    QVERIFY(QFile::exists(projectLockPath(path)));
    QVERIFY(first.lock(path)); // its own lock again
    QVERIFY(!second.lock(path));
    // Opened anyway: the first keeps its lock.
    second.lockAnyway(path);
    QVERIFY(QFile::exists(projectLockPath(path)));
    first.release();
    QVERIFY(!QFile::exists(projectLockPath(path)));
    QVERIFY(second.lock(path));
    second.release();
    QVERIFY(!QFile::exists(projectLockPath(path)));
}

void tst_ProjectFileGuard::staleLockIsTakenOver() {
    QTemporaryDir dir;
    const QString path = dir.filePath("hero.bfp");
    QVERIFY(writeBytes(path, "<project/>\n"));
    // The lock of an editor that was killed: a process that is not running.
    QVERIFY(writeBytes(projectLockPath(path),
                       "2147483000\n" + QCoreApplication::applicationName().toUtf8() + "\n" +
                           QSysInfo::machineHostName().toUtf8() + "\n"));
    ProjectFileGuard guard;
    QVERIFY(guard.lock(path));
    ProjectFileGuard other;
    QVERIFY(!other.lock(path));
}

QTEST_GUILESS_MAIN(tst_ProjectFileGuard)
#include "tst_projectfileguard.moc"
