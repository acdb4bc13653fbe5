// Load, save, load, save: a project that opens can be saved, the saved file
// opens again, and saving that gives the very same bytes. Whatever a first
// load settles (names cut, frames dropped, stop frames reset, sorting) is
// settled for good.

#include "fuzzsupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Project first;
    PackLocation opened;
    if (!fuzz::loadProject(fuzz::writeProjectInput(fuzz::inputBytes(data, size)), first, opened))
        return 0;

    const QString firstPath = fuzz::scratchPath(QStringLiteral("first.bfp"));
    try {
        writeProjectFile(firstPath, first, opened.GfxFile, opened.DefFile,
                         first.Animations.isSorted());
    } catch (const FrameloError& e) {
        FUZZ_CHECK(false, QStringLiteral("a project that opened cannot be saved: ") + e.text());
    }
    const QByteArray firstBytes = fuzz::readScratch(firstPath);

    Project second;
    PackLocation reopened;
    QString error;
    FUZZ_CHECK(fuzz::loadProject(firstPath, second, reopened, nullptr, &error),
               QStringLiteral("the saved project does not open: ") + error);
    FUZZ_CHECK(reopened.GfxFile == opened.GfxFile && reopened.DefFile == opened.DefFile,
               "the pack's names changed");
    FUZZ_CHECK(second.Animations.isSorted() == first.Animations.isSorted(),
               "the sort flag changed");
    FUZZ_CHECK(second.AnimProject.NextFrameId == first.AnimProject.NextFrameId,
               "frames lost or gained");

    const QString secondPath = fuzz::scratchPath(QStringLiteral("second.bfp"));
    writeProjectFile(secondPath, second, reopened.GfxFile, reopened.DefFile,
                     second.Animations.isSorted());
    FUZZ_CHECK(fuzz::readScratch(secondPath) == firstBytes,
               "saving the reopened project gives other bytes");
    return 0;
}
