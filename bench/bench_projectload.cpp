// Loading a large project: 5,000 animations of 100 frames on a pack of 50,000
// sprites. Compares readProjectFile with one plain QXmlStreamReader pass over the
// same file, and reports saving and publishing the loaded project.

#include "formats/projectfile.h"
#include "formats/publish.h"
#include "formats/texturepack.h"
#include "largeproject.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTextStream>
#include <QXmlStreamReader>

#include <cstdio>
#include <functional>

namespace {

using namespace largeproject;

double timeIt(const std::function<void()>& run, int repeats = 3) {
    double best = 1e30;
    for (int i = 0; i < repeats; ++i) {
        QElapsedTimer timer;
        timer.start();
        run();
        best = std::min(best, timer.nsecsElapsed() / 1e6);
    }
    return best;
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    qsizetype projectBytes = 0;
    const QString projectPath = write(QDir(dir.path()), {true, -1}, &projectBytes);

    QTextStream out(stdout);
    out << "project file: " << projectBytes / (1024 * 1024) << " MB, " << animationCount
        << " animations x " << framesPerAnimation << " frames, " << spriteCount << " sprites\n";

    qint64 tokens = 0;
    const double plain = timeIt([&] {
        QFile file(projectPath);
        file.open(QIODevice::ReadOnly);
        QXmlStreamReader reader(file.readAll());
        tokens = 0;
        while (!reader.atEnd()) {
            reader.readNext();
            if (reader.isStartElement())
                tokens += reader.attributes().size();
            else if (reader.isCharacters())
                tokens += reader.text().size();
        }
    });

    const double packOnly = timeIt([&] {
        SpriteList sprites;
        readDefinitionFile(dir.filePath("pack.txt"), sprites);
    });

    int frames = 0;
    const double load = timeIt([&] {
        Project project;
        CoreLoadHooks hooks(project);
        readProjectFile(projectPath, project, hooks);
        frames = project.AnimProject.NextFrameId;
    });

    Project project;
    CoreLoadHooks hooks(project);
    readProjectFile(projectPath, project, hooks);
    const double save = timeIt([&] {
        writeProjectFile(dir.filePath("saved.bfp"), project, "pack.png", "pack.txt", true);
    });
    const double publish =
        timeIt([&] { publishAnimations(dir.filePath("out.bfa"), project.Animations); });

    out << "plain QXmlStreamReader pass:     " << plain << " ms\n";
    out << "texture pack alone (50,000 defs): " << packOnly << " ms\n";
    out << "readProjectFile (pack included):     " << load << " ms (" << frames << " frames)\n";
    out << "readProjectFile minus pack / plain:  " << (load - packOnly) / plain << "\n";
    out << "writeProjectFile:                     " << save << " ms\n";
    out << "publishAnimations (publish):                " << publish << " ms\n";
    return tokens > 0 ? 0 : 1;
}
