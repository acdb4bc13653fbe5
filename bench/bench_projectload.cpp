// Loading a large project: 5,000 animations of 100 frames on a pack of 50,000
// sprites. Compares LoadProject with one plain QXmlStreamReader pass over the
// same file, and reports saving and publishing the loaded project.

#include "projectfile.h"
#include "publish.h"
#include "texturepack.h"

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

constexpr int spriteCount = 50000;
constexpr int animationCount = 5000;
constexpr int framesPerAnimation = 100;

QString spriteName(int i) {
    return QStringLiteral("sprite_%1").arg(i, 5, 10, QChar(u'0'));
}

void writeFile(const QString& path, const QByteArray& data) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        std::exit(1);
    }
}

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
    QRandomGenerator random(42);

    QImage image(256, 256, QImage::Format_ARGB32);
    image.fill(Qt::darkCyan);
    image.save(dir.filePath("pack.png"));
    QByteArray definitions;
    for (int i = 0; i < spriteCount; ++i)
        definitions += spriteName(i).toUtf8() + "," + QByteArray::number(i % 32 * 8) + "," +
                       QByteArray::number(i / 32 % 32 * 8) + ",8,8,0,0,0,0\n";
    writeFile(dir.filePath("pack.txt"), definitions);

    QByteArray xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<BrevoFrameloProject>\n"
                     "  <projectInfo version=\"1.00\">\n    <gfx_file>pack.png</gfx_file>\n"
                     "    <def_file>pack.txt</def_file>\n"
                     "    <sort_animations>-1</sort_animations>\n  </projectInfo>\n";
    for (int a = 0; a < animationCount; ++a) {
        xml += "  <ANIM loop=\"-1\" name=\"ANIM_" + QByteArray::number(a) +
               "\" speed=\"100\" exclude=\"0\" stoponframe=\"-1\">\n";
        for (int f = 0; f < framesPerAnimation; ++f)
            xml += "    <FRAME XFLIP=\"" + QByteArray(random.bounded(2) ? "-1" : "0") +
                   "\" YFLIP=\"0\">" + spriteName(random.bounded(spriteCount)).toUtf8() +
                   "</FRAME>\n";
        xml += "  </ANIM>\n";
    }
    xml += "</BrevoFrameloProject>\n";
    const QString projectPath = dir.filePath("big.bfp");
    writeFile(projectPath, xml);

    QTextStream out(stdout);
    out << "project file: " << xml.size() / (1024 * 1024) << " MB, " << animationCount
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
        LoadProject(projectPath, project, hooks);
        frames = project.AnimProject.NextFrameId;
    });

    Project project;
    CoreLoadHooks hooks(project);
    LoadProject(projectPath, project, hooks);
    const double save = timeIt(
        [&] { SaveProject(dir.filePath("saved.bfp"), project, "pack.png", "pack.txt", true); });
    const double publish = timeIt([&] { Export(dir.filePath("out.bfa"), project.Animations); });

    out << "plain QXmlStreamReader pass:     " << plain << " ms\n";
    out << "texture pack alone (50,000 defs): " << packOnly << " ms\n";
    out << "LoadProject (pack included):     " << load << " ms (" << frames << " frames)\n";
    out << "LoadProject minus pack / plain:  " << (load - packOnly) / plain << "\n";
    out << "SaveProject:                     " << save << " ms\n";
    out << "Export (publish):                " << publish << " ms\n";
    return tokens > 0 ? 0 : 1;
}
