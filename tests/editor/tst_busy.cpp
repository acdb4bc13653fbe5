#include "busy.h"
#include "projectfixture.h"
#include "spriteexplorer.h"

#include <QAction>
#include <QImage>
#include <QImageReader>
#include <QProgressDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

using namespace projectfixture;

namespace {

Qt::CursorShape overrideShape() {
    const QCursor* cursor = QApplication::overrideCursor();
    return cursor ? cursor->shape() : Qt::ArrowCursor;
}

// Records every progress dialog that comes up: its text, and the cursor at
// that moment.
class DialogWatch : public QObject {
public:
    DialogWatch() { qApp->installEventFilter(this); }
    ~DialogWatch() override { qApp->removeEventFilter(this); }

    QStringList labels;
    QList<Qt::CursorShape> cursors;
    QList<bool> modal;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show) {
            if (auto* dialog = qobject_cast<QProgressDialog*>(watched)) {
                labels << dialog->labelText();
                cursors << overrideShape();
                modal << dialog->isModal();
            }
        }
        return false;
    }
};

} // namespace

class tst_Busy : public QObject {
    Q_OBJECT
private slots:
    void cleanup();
    void scopeShowsTheBusyCursorAndNests();
    void dialogOnlyForLongWork_data();
    void dialogOnlyForLongWork();
    void expectedDecodeTimeFromTheHeader();
    void everyFileCommandShowsItsFile();
    void largePackShowsTheDialogAndAFailureEndsIt();
    void mainWindowStaysWhileBusy();
};

void tst_Busy::cleanup() {
    BusyIndicator::setDialogDelayMs(500);
    QCOMPARE(QApplication::overrideCursor(), nullptr);
    QVERIFY(!BusyIndicator::active());
    for (QWidget* w : QApplication::topLevelWidgets())
        w->hide();
}

void tst_Busy::scopeShowsTheBusyCursorAndNests() {
    QWidget owner;
    QVERIFY(!BusyIndicator::active());
    {
        const BusyIndicator outer(&owner, "Opening", "/packs/hero.bfp");
        QVERIFY(BusyIndicator::active());
        QCOMPARE(overrideShape(), Qt::WaitCursor);
        {
            const BusyIndicator inner(&owner, "Opening", "/packs/hero.png");
            QCOMPARE(overrideShape(), Qt::WaitCursor);
        }
        // The inner scope leaves the outer one's cursor in place.
        QCOMPARE(overrideShape(), Qt::WaitCursor);
        QVERIFY(BusyIndicator::active());
    }
    QCOMPARE(QApplication::overrideCursor(), nullptr);
    QVERIFY(!BusyIndicator::active());
    // Outside a scope a step shows nothing.
    BusyIndicator::step(10000);
    QCOMPARE(BusyIndicator::dialog(), nullptr);

    // An error leaving the work ends the scope too.
    try {
        const BusyIndicator busy(&owner, "Saving", "/packs/hero.bfp");
        throw std::runtime_error("disk full");
    } catch (const std::runtime_error&) {
    }
    QCOMPARE(QApplication::overrideCursor(), nullptr);
}

void tst_Busy::dialogOnlyForLongWork_data() {
    QTest::addColumn<qint64>("expectedMs");
    QTest::addColumn<bool>("shown");
    QTest::newRow("quick step") << qint64(0) << false;
    QTest::newRow("just under half a second") << qint64(400) << false;
    QTest::newRow("long step") << qint64(600) << true;
}

void tst_Busy::dialogOnlyForLongWork() {
    QFETCH(qint64, expectedMs);
    QFETCH(bool, shown);
    QWidget owner;
    owner.show();
    const BusyIndicator busy(&owner, "Opening", "/packs/hero.png");
    BusyIndicator::step(expectedMs);
    QCOMPARE(BusyIndicator::dialog() != nullptr, shown);
    if (!shown)
        return;
    QProgressDialog* dialog = BusyIndicator::dialog();
    QVERIFY(dialog->isVisible());
    QCOMPARE(dialog->labelText(), QString("Opening \"hero.png\"..."));
    QCOMPARE(dialog->parentWidget(), &owner);
    QCOMPARE(dialog->windowModality(), Qt::ApplicationModal);
    // No way to stop a load half-way.
    QCOMPARE(dialog->findChild<QPushButton*>(), nullptr);
    // Later steps keep the one dialog.
    BusyIndicator::step(600);
    QCOMPARE(BusyIndicator::dialog(), dialog);
}

void tst_Busy::expectedDecodeTimeFromTheHeader() {
    // The editor's own limit: Qt's default, which the other cases keep,
    // refuses an 8192 x 8192 picture.
    const int limit = QImageReader::allocationLimit();
    QImageReader::setAllocationLimit(1024);
    const auto restore = qScopeGuard([limit] { QImageReader::setAllocationLimit(limit); });
    QTemporaryDir dir;
    const QString small = dir.filePath("small.png");
    const QString large = dir.filePath("large.png");
    QVERIFY(QImage(64, 64, QImage::Format_ARGB32).save(small));
    // Only the header is read: a one-bit picture keeps the file small.
    QImage big(8192, 8192, QImage::Format_Mono);
    big.fill(0);
    QVERIFY(big.save(large));
    QVERIFY(BusyIndicator::expectedDecodeMs(small) < 10);
    QVERIFY(BusyIndicator::expectedDecodeMs(large) > BusyIndicator::dialogDelayMs());
    QCOMPARE(BusyIndicator::expectedDecodeMs(dir.filePath("missing.png")), 0);
}

void tst_Busy::everyFileCommandShowsItsFile() {
    QTemporaryDir dir;
    EditorFixture f;
    MainWindow& m = *f.main;
    m.show();
    const QString txt = copyHeroPack(dir.path());
    QVERIFY(!txt.isEmpty());
    // Every step shows the dialog, so that quick work can be seen.
    BusyIndicator::setDialogDelayMs(0);
    DialogWatch watch;

    f.prompts.files.push_back(txt);
    widget<QAction>(m, "mnuNewAnimation")->trigger();
    addAnimation(m, "WALK", spriteNames("hero_walk", 6));
    f.prompts.files.push_back(dir.filePath("walk.bfp"));
    widget<QAction>(m, "mnuSaveAs")->trigger();
    QVERIFY(QFile::exists(dir.filePath("walk.bfp")));
    f.prompts.files.push_back(dir.filePath("walk.bfa"));
    widget<QAction>(m, "mnuPublish")->trigger();
    widget<QPushButton>(m, "btnReloadTexture")->click();
    f.prompts.files.push_back(dir.filePath("walk.bfp"));
    widget<QAction>(m, "mnuOpen")->trigger();
    QVERIFY(f.prompts.messages.empty());
    QCOMPARE(watch.labels, QStringList({"Opening \"hero.png\"...", "Saving \"walk.bfp\"...",
                                        "Publishing \"walk.bfa\"...", "Reloading \"hero.png\"...",
                                        "Opening \"walk.bfp\"..."}));
    // The window goes on working beside the dialog: the arrow with the busy
    // sign, and no modal dialog.
    QCOMPARE(watch.cursors, QList<Qt::CursorShape>(5, Qt::BusyCursor));
    QCOMPARE(watch.modal, QList<bool>(5, false));
    QCOMPARE(m.project().Animations.count(), 1);
}

void tst_Busy::largePackShowsTheDialogAndAFailureEndsIt() {
    QTemporaryDir dir;
    EditorFixture f;
    MainWindow& m = *f.main;
    m.show();
    // A pack whose picture takes about a second to decode; larger than the
    // test's image limit, so that the load fails after the dialog came up.
    QImage big(8192, 8192, QImage::Format_Mono);
    big.fill(0);
    QVERIFY(big.save(dir.filePath("big.png")));
    QVERIFY(packfixture::writeText(dir.filePath("big.txt"),
                                   {packfixture::spriteLine("A", 0, 0, 4, 4)}));
    BusyIndicator::setDialogDelayMs(0);
    DialogWatch watch;
    f.prompts.files.push_back(dir.filePath("big.txt"));
    widget<QAction>(m, "mnuNewAnimation")->trigger();
    QCOMPARE(watch.labels, QStringList{"Opening \"big.png\"..."});
    QCOMPARE(f.prompts.messages.size(), size_t(1));
    QVERIFY(f.prompts.messages.front().text.contains("8192 x 8192"));
    QCOMPARE(BusyIndicator::dialog(), nullptr);
}

void tst_Busy::mainWindowStaysWhileBusy() {
    EditorFixture f;
    MainWindow& m = *f.main;
    m.show();
    {
        const BusyIndicator busy(&m, "Opening", "/packs/hero.bfp");
        QVERIFY(!m.close());
        QVERIFY(m.isVisible());
    }
    QVERIFY(f.prompts.messages.empty());
    QVERIFY(m.close());
}

QTEST_MAIN(tst_Busy)
#include "tst_busy.moc"
