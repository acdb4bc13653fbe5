#include "promptservice.h"
#include "studio.h"
#include "untMain.h"

#include <QApplication>
#include <QImageReader>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Brevo Framelo Studio"));
    QApplication::setApplicationDisplayName(QString());
    // Large texture packs (8192 x 8192 and more) must open; the loader names
    // the size of anything beyond this limit.
    QImageReader::setAllocationLimit(1024);
    QtPromptService prompts;
    std::unique_ptr<TfrmMain> frmMain = createWindows(defaultSettingsPath(), prompts);
    prompts.setParent(frmMain.get());
    frmMain->show();
    return app.exec();
}
