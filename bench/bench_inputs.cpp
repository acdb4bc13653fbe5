// bench_inputs FOLDER: writes the inputs of bench/compare.sh into FOLDER.
//
//   big/pack.png, big/pack.txt   an 8192 x 8192 PNG (about 60 MB) with 50,000 sprites
//   big/project.bfp              5,000 animations x 100 frames on it (about 27 MB)
//   small/pack.png, pack.txt     a 256 x 256 PNG with the same 50,000 sprites
//   small/attributes.bfp         an element with 200,000 attributes (about 2.3 MB)
//   small/attributes-normal.bfp  a normal project of the same size
//   small/animations.bfp         300,000 animations, sorted, in random order (about 21 MB)
//   small/animations-normal.bfp  a normal project of the same size
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QRandomGenerator>

#include <cstdio>
#include <cstdlib>

namespace {

constexpr int spriteCount = 50000;

QByteArray spriteName(int i) {
    return "sprite_" + QByteArray::number(i).rightJustified(5, '0');
}

void writeFile(const QString& path, const QByteArray& data) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size()) {
        std::fprintf(stderr, "bench_inputs: cannot write %s\n", qPrintable(path));
        std::exit(1);
    }
}

// 50,000 cells of 36 x 36 pixels, row by row over an 8192-pixel-wide image.
QByteArray definitions() {
    QByteArray out;
    for (int i = 0; i < spriteCount; ++i)
        out += spriteName(i) + "," + QByteArray::number(i % 227 * 36) + "," +
               QByteArray::number(i / 227 * 36) + ",36,36,0,0,0,0\n";
    return out;
}

// A picture that compresses about as well as a real pack: a colour per cell
// and two bits of noise in every channel.
void writeBigPicture(const QString& path) {
    QImage image(8192, 8192, QImage::Format_ARGB32);
    QRandomGenerator random(7);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<quint32*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const quint32 cell = quint32(x / 36 * 2654435761u + y / 36 * 40503u);
            const quint32 noise = random.generate() & 0x030303;
            line[x] = 0xFF000000u | ((cell & 0xFCFCFC) + noise);
        }
    }
    QImageWriter writer(path, "png");
    if (!writer.write(image)) {
        std::fprintf(stderr, "bench_inputs: %s\n", qPrintable(writer.errorString()));
        std::exit(1);
    }
}

QByteArray head() {
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<BrevoFrameloProject>\n"
           "  <projectInfo version=\"1.00\">\n    <gfx_file>pack.png</gfx_file>\n"
           "    <def_file>pack.txt</def_file>\n"
           "    <sort_animations>-1</sort_animations>\n  </projectInfo>\n";
}
const QByteArray tail = "</BrevoFrameloProject>\n";

QByteArray animation(QRandomGenerator& random, int a, int frames) {
    QByteArray out = "  <ANIM loop=\"-1\" name=\"ANIM_" + QByteArray::number(a) +
                     "\" speed=\"100\" exclude=\"0\" stoponframe=\"-1\">\n";
    for (int f = 0; f < frames; ++f)
        out += "    <FRAME XFLIP=\"" + QByteArray(random.bounded(2) ? "-1" : "0") +
               "\" YFLIP=\"0\">" + spriteName(random.bounded(spriteCount)) + "</FRAME>\n";
    return out + "  </ANIM>\n";
}

// A normal project (animations of 100 frames) of at least `bytes` bytes.
QByteArray normalProject(qsizetype bytes) {
    QRandomGenerator random(11);
    QByteArray out = head();
    for (int a = 0; out.size() + tail.size() < bytes; ++a)
        out += animation(random, a, 100);
    return out + tail;
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fputs("Usage: bench_inputs FOLDER\n", stderr);
        return 2;
    }
    const QDir root(QString::fromLocal8Bit(argv[1]));
    root.mkpath("big");
    root.mkpath("small");
    const QByteArray defs = definitions();

    std::fputs("bench_inputs: drawing the 8192 x 8192 pack (this takes a while)...\n", stderr);
    writeBigPicture(root.filePath("big/pack.png"));
    writeFile(root.filePath("big/pack.txt"), defs);
    QRandomGenerator random(42);
    QByteArray project = head();
    for (int a = 0; a < 5000; ++a)
        project += animation(random, a, 100);
    writeFile(root.filePath("big/project.bfp"), project + tail);

    QImage small(256, 256, QImage::Format_ARGB32);
    small.fill(Qt::darkCyan);
    small.save(root.filePath("small/pack.png"));
    writeFile(root.filePath("small/pack.txt"), defs);

    // 200,000 attributes on projectInfo, which the program does not read.
    QByteArray attributes = head();
    QByteArray many;
    for (int i = 0; i < 200000; ++i)
        many += " a" + QByteArray::number(i) + "=\"0\"";
    attributes.replace("<projectInfo version=\"1.00\">",
                       "<projectInfo version=\"1.00\"" + many + ">");
    QRandomGenerator attributeRandom(3);
    attributes += animation(attributeRandom, 0, 100) + tail;
    writeFile(root.filePath("small/attributes.bfp"), attributes);
    writeFile(root.filePath("small/attributes-normal.bfp"), normalProject(attributes.size()));

    // 300,000 animations without frames, their names in random order.
    QByteArray animations = head();
    QRandomGenerator nameRandom(5);
    for (int a = 0; a < 300000; ++a)
        animations += "  <ANIM loop=\"-1\" name=\"ANIM_" +
                      QByteArray::number(nameRandom.bounded(1000000000)) +
                      "\" speed=\"100\" exclude=\"0\" stoponframe=\"-1\"/>\n";
    animations += tail;
    writeFile(root.filePath("small/animations.bfp"), animations);
    writeFile(root.filePath("small/animations-normal.bfp"), normalProject(animations.size()));
    return 0;
}
