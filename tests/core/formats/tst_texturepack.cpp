#include "formats/texturepack.h"
#include "frameloerror.h"
#include "support/filebytes.h"

#include <QFile>
#include <QImageReader>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

#include <sys/stat.h>

namespace {

QString errorText(const std::function<void()>& action) {
    try {
        action();
    } catch (const FrameloError& error) {
        return error.text();
    }
    return QString();
}

// --- hand-made PNG files -------------------------------------------------

quint32 crc32(const QByteArray& bytes) {
    quint32 crc = 0xFFFFFFFFu;
    for (char byte : bytes) {
        crc ^= static_cast<quint8>(byte);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

QByteArray bigEndian(quint32 value) {
    QByteArray bytes(4, '\0');
    qToBigEndian(value, bytes.data());
    return bytes;
}

QByteArray chunk(const char* type, const QByteArray& data) {
    const QByteArray body = QByteArray(type) + data;
    return bigEndian(static_cast<quint32>(data.size())) + body + bigEndian(crc32(body));
}

// An RGBA PNG of the given size; `idat` is the compressed pixel stream.
QByteArray png(quint32 width, quint32 height, const QByteArray& idat, int bitDepth = 8) {
    QByteArray ihdr = bigEndian(width) + bigEndian(height);
    ihdr += char(bitDepth);
    ihdr += char(6); // RGBA
    ihdr += QByteArray(3, '\0');
    QByteArray file("\x89PNG\r\n\x1a\n", 8);
    file += chunk("IHDR", ihdr);
    if (!idat.isEmpty())
        file += chunk("IDAT", idat);
    file += chunk("IEND", QByteArray());
    return file;
}

// A zlib stream of `count` zero bytes, written as one fixed-Huffman block of
// back-references, so that a huge blank image costs little to make.
QByteArray zlibZeros(quint64 count) {
    QByteArray out("\x78\x01", 2);
    quint32 bitBuffer = 0;
    int bitCount = 0;
    auto bits = [&](quint32 value, int n) { // least significant bit first
        bitBuffer |= value << bitCount;
        bitCount += n;
        while (bitCount >= 8) {
            out += char(bitBuffer & 0xFF);
            bitBuffer >>= 8;
            bitCount -= 8;
        }
    };
    auto code = [&](quint32 value, int n) { // Huffman codes: most significant bit first
        for (int i = n - 1; i >= 0; --i)
            bits((value >> i) & 1u, 1);
    };
    bits(1, 1); // final block
    bits(1, 2); // fixed Huffman codes
    quint64 left = count;
    code(0x30, 8); // literal 0
    --left;
    while (left >= 258) {
        code(0xC5, 8); // length 258
        code(0, 5);    // distance 1
        left -= 258;
    }
    for (; left > 0; --left)
        code(0x30, 8);
    code(0, 7); // end of block
    if (bitCount > 0)
        bits(0, 8 - bitCount);
    const quint32 adler = (static_cast<quint32>(count % 65521u) << 16) | 1u;
    return out + bigEndian(adler);
}

QString spriteLine(const Sprite& s) {
    auto join = [](std::initializer_list<int32_t> values) {
        QStringList parts;
        for (int32_t v : values)
            parts << QString::number(v);
        return parts.join(',');
    };
    return QString::number(s.SpriteIndex) + '|' + s.SpriteName + '|' +
           join({s.X, s.Y, s.Width, s.Height}) + '|' + join({s.Dx1, s.Dy1, s.Dx2, s.Dy2});
}

QStringList describe(const SpriteList& sprites) {
    QStringList lines;
    for (int i = 0; i < sprites.count(); ++i) {
        // The entry's text is the stored name itself.
        lines << sprites.text(i) + " => " + spriteLine(*sprites.object(i));
    }
    return lines;
}

} // namespace

class tst_TexturePack : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();

    void fields_data();
    void fields();
    void integers_data();
    void integers();
    void invalidIntegers_data();
    void invalidIntegers();

    void lineEnds_data();
    void lineEnds();
    void linesOfMissingFile();

    void definitionFile_data();
    void definitionFile();
    void badLineKeepsEarlierEntries_data();
    void badLineKeepsEarlierEntries();
    void unreadableFileChangesNothing_data();
    void unreadableFileChangesNothing();
    void longNameIsCut();
    void examplePack();

    void extensions_data();
    void extensions();

    void textureLoads_data();
    void textureLoads();
    void textureFails_data();
    void textureFails();
    void verifyDecodesEveryRow();
    void largeTextureOpens();

private:
    QTemporaryDir dir_;
    QString write(const QString& name, const QByteArray& bytes) {
        const QString path = dir_.filePath(name);
        if (!writeBytes(path, bytes))
            QTest::qFail(qPrintable("cannot write " + path), __FILE__, __LINE__);
        return path;
    }
};

void tst_TexturePack::initTestCase() {
    QVERIFY(dir_.isValid());
    // As the editor and the headless tool do at start-up.
    QImageReader::setAllocationLimit(1024);
}

// --- definitionField -------------------------------------------------------

void tst_TexturePack::fields_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("separator");
    QTest::addColumn<int>("index");
    QTest::addColumn<bool>("trim");
    QTest::addColumn<QString>("expected");

    QTest::newRow("first field") << "hero,1,2"
                                 << "," << 1 << false << "hero";
    QTest::newRow("middle field") << "hero,1,2"
                                  << "," << 2 << false << "1";
    QTest::newRow("last field runs to the end") << "a,b,c d"
                                                << "," << 3 << false << "c d";
    QTest::newRow("adjacent separators") << "a,,b"
                                         << "," << 2 << false << "";
    QTest::newRow("past the last field") << "a,b"
                                         << "," << 3 << false << "";
    QTest::newRow("index 0") << "a,b"
                             << "," << 0 << false << "";
    QTest::newRow("negative index") << "a,b"
                                    << "," << -1 << false << "";
    QTest::newRow("empty separator") << "a,b"
                                     << "" << 1 << false << "a,b";
    QTest::newRow("empty separator, field 2") << "a,b"
                                              << "" << 2 << false << "";
    QTest::newRow("longer separator") << "a,,b"
                                      << ",," << 1 << false << "a,,b";
    QTest::newRow("longer separator, field 2") << "a,,b"
                                               << ",," << 2 << false << "";
    QTest::newRow("trailing separator") << "a,"
                                        << "," << 2 << false << "";
    QTest::newRow("empty text") << ""
                                << "," << 1 << false << "";
    QTest::newRow("blanks kept") << "hero ,0"
                                 << "," << 1 << false << "hero ";
    QTest::newRow("trim") << " a ,b"
                          << "," << 1 << true << "a";
    QTest::newRow("trim control characters")
        << QString("\t\x01x y\x1f\n") << "," << 1 << true << "x y";
    QTest::newRow("trim all blank") << " ,b"
                                    << "," << 1 << true << "";
    QTest::newRow("other separator") << "a;b,c"
                                     << ";" << 2 << false << "b,c";
}

void tst_TexturePack::fields() {
    QFETCH(QString, text);
    QFETCH(QString, separator);
    QFETCH(int, index);
    QFETCH(bool, trim);
    QFETCH(QString, expected);
    QCOMPARE(definitionField(text, separator, index, trim), expected);
}

// --- the integer rule ----------------------------------------------------

void tst_TexturePack::integers_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("expected");

    QTest::newRow("decimal") << "12" << 12;
    QTest::newRow("leading blank") << " 12" << 12;
    QTest::newRow("leading tabs and blanks") << "\t \t12" << 12;
    QTest::newRow("plus") << "+12" << 12;
    QTest::newRow("minus") << "-5" << -5;
    QTest::newRow("blank then minus") << " -5" << -5;
    QTest::newRow("zero") << "0" << 0;
    QTest::newRow("minus zero") << "-0" << 0;
    QTest::newRow("leading zeros") << "00000000000000000012" << 12;
    QTest::newRow("dollar") << "$1F" << 31;
    QTest::newRow("0x") << "0x1F" << 31;
    QTest::newRow("0X lower digits") << "0X1f" << 31;
    QTest::newRow("x") << "x1F" << 31;
    QTest::newRow("X") << "X1f" << 31;
    QTest::newRow("negative hex") << "-$10" << -16;
    QTest::newRow("percent") << "%101" << 5;
    QTest::newRow("ampersand") << "&17" << 15;
    QTest::newRow("signed binary") << "+%0" << 0;
    QTest::newRow("max") << "2147483647" << 2147483647;
    QTest::newRow("min") << "-2147483648" << int(-2147483647 - 1);
    QTest::newRow("max hex") << "$7FFFFFFF" << 2147483647;
    QTest::newRow("min hex") << "-$80000000" << int(-2147483647 - 1);
    QTest::newRow("min binary") << "-%10000000000000000000000000000000" << int(-2147483647 - 1);
    QTest::newRow("min octal") << "-&20000000000" << int(-2147483647 - 1);
}

void tst_TexturePack::integers() {
    QFETCH(QString, field);
    QFETCH(int, expected);
    QCOMPARE(parseInteger(field), expected);
}

void tst_TexturePack::invalidIntegers_data() {
    QTest::addColumn<QString>("field");

    QTest::newRow("empty") << "";
    QTest::newRow("blank") << " ";
    QTest::newRow("trailing blank") << "12 ";
    QTest::newRow("trailing tab") << "12\t";
    QTest::newRow("blank inside") << "1 2";
    QTest::newRow("blank after sign") << "- 1";
    QTest::newRow("lone minus") << "-";
    QTest::newRow("lone plus") << "+";
    QTest::newRow("lone dollar") << "$";
    QTest::newRow("lone 0x") << "0x";
    QTest::newRow("lone x") << "x";
    QTest::newRow("lone percent") << "%";
    QTest::newRow("lone ampersand") << "&";
    QTest::newRow("sign and prefix only") << "-$";
    QTest::newRow("two signs") << "--1";
    QTest::newRow("sign after prefix") << "$-1";
    QTest::newRow("two prefixes") << "$$1";
    QTest::newRow("letters after digits") << "12a";
    QTest::newRow("hex digit in decimal") << "1F";
    QTest::newRow("binary digit 2") << "%102";
    QTest::newRow("octal digit 8") << "&18";
    QTest::newRow("hex letter g") << "$1G";
    QTest::newRow("decimal point") << "1.5";
    QTest::newRow("exponent") << "1e3";
    QTest::newRow("leading newline") << "\n12";
    QTest::newRow("leading vertical tab") << "\v12";
    QTest::newRow("non-ASCII digits") << QString::fromUtf8("\xef\xbc\x91\xef\xbc\x92");
    QTest::newRow("one above max") << "2147483648";
    QTest::newRow("one below min") << "-2147483649";
    QTest::newRow("beyond 32 bits") << "4294967296";
    QTest::newRow("hex above max") << "$80000000";
    QTest::newRow("hex all ones") << "$FFFFFFFF";
    QTest::newRow("far too long") << "99999999999999999999999999999999";
}

void tst_TexturePack::invalidIntegers() {
    QFETCH(QString, field);
    // Control characters of the field are shown escaped, never raw.
    QCOMPARE(errorText([&] { parseInteger(field); }),
             QString("\"%1\" is an invalid integer").arg(escapeControlCharacters(field)));
}

// --- lines ---------------------------------------------------------------

void tst_TexturePack::lineEnds_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("empty file") << QByteArray() << QStringList();
    QTest::newRow("no line end") << QByteArray("a") << QStringList{"a"};
    QTest::newRow("final LF makes no line") << QByteArray("a\n") << QStringList{"a"};
    QTest::newRow("final CR LF") << QByteArray("a\r\nb\r\n") << QStringList{"a", "b"};
    QTest::newRow("final CR") << QByteArray("a\rb\r") << QStringList{"a", "b"};
    QTest::newRow("mixed") << QByteArray("a\rb\nc\r\nd") << QStringList{"a", "b", "c", "d"};
    QTest::newRow("LF then CR is two ends") << QByteArray("a\n\rb") << QStringList{"a", "", "b"};
    QTest::newRow("lone LF") << QByteArray("\n") << QStringList{""};
    QTest::newRow("blank lines") << QByteArray("\r\n\r\n") << QStringList{"", ""};
    QTest::newRow("blank line inside") << QByteArray("a\n\nb\n") << QStringList{"a", "", "b"};
    // Windows tools often start a file with one; it is no part of the text.
    QTest::newRow("byte-order mark at the start skipped") << QByteArray("\xef\xbb\xbf"
                                                                        "a,1\n")
                                                          << QStringList{"a,1"};
    QTest::newRow("byte-order mark alone") << QByteArray("\xef\xbb\xbf") << QStringList();
    QTest::newRow("byte-order mark, then a blank line")
        << QByteArray("\xef\xbb\xbf\r\n") << QStringList{""};
    QTest::newRow("two byte-order marks: the second stays")
        << QByteArray("\xef\xbb\xbf\xef\xbb\xbf"
                      "a")
        << QStringList{QString(QChar(0xFEFF)) + "a"};
    QTest::newRow("byte-order mark on a later line")
        << QByteArray("a\n\xef\xbb\xbf"
                      "b")
        << QStringList{"a", QString(QChar(0xFEFF)) + "b"};
    QTest::newRow("UTF-8") << QByteArray("h\xc3\xa9ros\n") << QStringList{"h\u00e9ros"};
    QTest::newRow("NUL kept") << QByteArray("a\0b", 3)
                              << QStringList{QString("a") + QChar(0) + "b"};
}

void tst_TexturePack::lineEnds() {
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, expected);
    QCOMPARE(readTextLines(write("lines.txt", bytes)), expected);
}

void tst_TexturePack::linesOfMissingFile() {
    const QString path = dir_.filePath("missing.txt");
    QCOMPARE(errorText([&] { readTextLines(path); }),
             QString("Unable to open file \"%1\": No such file or directory").arg(path));
    QCOMPARE(errorText([&] { readTextLines(dir_.path()); }),
             QString("Unable to open file \"%1\": Is a directory").arg(dir_.path()));
}

// --- definition files ----------------------------------------------------

void tst_TexturePack::definitionFile_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("empty file") << QByteArray() << QStringList();
    QTest::newRow("one line with line end")
        << QByteArray("a,1,2,3,4,5,6,7,8\n") << QStringList{"a => 0|a|1,2,3,4|5,6,7,8"};
    QTest::newRow("single line without line end")
        << QByteArray("hero_walk_01,64,0,32,48,0,0,0,0")
        << QStringList{"hero_walk_01 => 0|hero_walk_01|64,0,32,48|0,0,0,0"};
    QTest::newRow("mixed line ends")
        << QByteArray("a,1,2,3,4,5,6,7,8\rb,1,2,3,4,5,6,7,8\nc,1,2,3,4,5,6,7,8\r\n")
        << QStringList{"a => 0|a|1,2,3,4|5,6,7,8", "b => 1|b|1,2,3,4|5,6,7,8",
                       "c => 2|c|1,2,3,4|5,6,7,8"};
    QTest::newRow("every number form") << QByteArray("n, 12,$1F,0x1F,-5,%101,&17,X1f,-$80000000\n")
                                       << QStringList{"n => 0|n|12,31,31,-5|5,15,31,-2147483648"};
    QTest::newRow("fields after the ninth ignored")
        << QByteArray("a,1,2,3,4,5,6,7,8,9,junk,,\n") << QStringList{"a => 0|a|1,2,3,4|5,6,7,8"};
    QTest::newRow("name keeps its blanks and case")
        << QByteArray(" Hero ,0,0,8,8,0,0,0,0\n")
        << QStringList{" Hero  => 0| Hero |0,0,8,8|0,0,0,0"};
    QTest::newRow("empty name") << QByteArray(",0,0,8,8,0,0,0,0")
                                << QStringList{" => 0||0,0,8,8|0,0,0,0"};
    QTest::newRow("rectangle not checked")
        << QByteArray("a,-5,-7,-3,0,0,0,0,0\nb,2147483647,0,2147483647,1,0,0,0,0\n")
        << QStringList{"a => 0|a|-5,-7,-3,0|0,0,0,0", "b => 1|b|2147483647,0,2147483647,1|0,0,0,0"};
    QTest::newRow("same name twice")
        << QByteArray("idle,0,0,8,8,0,0,0,0\nidle,8,0,8,8,0,0,0,0\n")
        << QStringList{"idle => 0|idle|0,0,8,8|0,0,0,0", "idle => 1|idle|8,0,8,8|0,0,0,0"};
    QTest::newRow("UTF-8 name") << QByteArray("h\xc3\xa9ros,0,0,8,8,0,0,0,0\n")
                                << QStringList{"h\u00e9ros => 0|h\u00e9ros|0,0,8,8|0,0,0,0"};
    QTest::newRow("byte-order mark before the first name")
        << QByteArray("\xef\xbb\xbf"
                      "idle,0,0,8,8,0,0,0,0\r\nrun,8,0,8,8,0,0,0,0\r\n")
        << QStringList{"idle => 0|idle|0,0,8,8|0,0,0,0", "run => 1|run|8,0,8,8|0,0,0,0"};
}

void tst_TexturePack::definitionFile() {
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, expected);
    SpriteList sprites;
    // Whatever was listed before goes.
    for (int i = 0; i < 3; ++i)
        sprites.append("old", std::make_unique<Sprite>());
    readDefinitionFile(write("pack.txt", bytes), sprites);
    QCOMPARE(describe(sprites), expected);
}

void tst_TexturePack::badLineKeepsEarlierEntries_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QStringList>("kept");

    const QByteArray good = "a,1,2,3,4,5,6,7,8\nb,1,2,3,4,5,6,7,8\n";
    const QStringList goodEntries{"a => 0|a|1,2,3,4|5,6,7,8", "b => 1|b|1,2,3,4|5,6,7,8"};

    QTest::newRow("blank line at the end")
        << QByteArray("a,1,2,3,4,5,6,7,8\n\n") << "\"\" is an invalid integer"
        << QStringList{goodEntries.first()};
    QTest::newRow("blank first line")
        << QByteArray("\na,1,2,3,4,5,6,7,8\n") << "\"\" is an invalid integer" << QStringList();
    QTest::newRow("LF then CR") << QByteArray("a,1,2,3,4,5,6,7,8\n\rb,1,2,3,4,5,6,7,8\n")
                                << "\"\" is an invalid integer" << QStringList{goodEntries.first()};
    QTest::newRow("eight fields") << good + "c,1,2,3,4,5,6,7\nd,1,2,3,4,5,6,7,8\n"
                                  << "\"\" is an invalid integer" << goodEntries;
    QTest::newRow("name only") << good + "c\n"
                               << "\"\" is an invalid integer" << goodEntries;
    QTest::newRow("beyond 32 bits") << good + "c,4294967296,0,0,0,0,0,0,0\n"
                                    << "\"4294967296\" is an invalid integer" << goodEntries;
    QTest::newRow("blank after a number") << good + "c,1,2,3,4 ,5,6,7,8\n"
                                          << "\"4 \" is an invalid integer" << goodEntries;
    QTest::newRow("bad last extra value") << good + "c,1,2,3,4,5,6,7,z\n"
                                          << "\"z\" is an invalid integer" << goodEntries;
    QTest::newRow("first bad field reported") << good + "c,1,q,3,r,5,6,7,8\n"
                                              << "\"q\" is an invalid integer" << goodEntries;
    QTest::newRow("binary garbage")
        << QByteArray("\x00\xff\xfe,\x01\x02\x03,9\x00\x01", 11)
        << QString("\"\\x01\\x02\\x03\" is an invalid integer") << QStringList();
    QTest::newRow("CR LF file with a bad line")
        << QByteArray("a,1,2,3,4,5,6,7,8\r\nb,1,2,3,4,5,6,7,8\r\n\r\n")
        << "\"\" is an invalid integer" << goodEntries;
}

void tst_TexturePack::badLineKeepsEarlierEntries() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, error);
    QFETCH(QStringList, kept);
    SpriteList sprites;
    sprites.append("old", std::make_unique<Sprite>());
    const QString path = write("bad.txt", bytes);
    QCOMPARE(errorText([&] { readDefinitionFile(path, sprites); }), error);
    QCOMPARE(describe(sprites), kept);
}

void tst_TexturePack::unreadableFileChangesNothing_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("reason");
    QTest::newRow("missing file") << "missing.txt"
                                  << "No such file or directory";
    QTest::newRow("folder") << ""
                            << "Is a directory";
    // A pipe would block the reader until someone writes to it.
    QTest::newRow("named pipe") << "fifo.txt"
                                << "not a regular file";
}

void tst_TexturePack::unreadableFileChangesNothing() {
    QFETCH(QString, name);
    QFETCH(QString, reason);
    SpriteList sprites;
    readDefinitionFile(write("one.txt", "a,1,2,3,4,5,6,7,8\n"), sprites);
    const Sprite* before = sprites.object(0);
    const QString path = name.isEmpty() ? dir_.path() : dir_.filePath(name);
    if (name == "fifo.txt" && !QFileInfo(path).exists() &&
        mkfifo(QFile::encodeName(path).constData(), 0600) != 0)
        QSKIP("named pipes cannot be made here");
    QCOMPARE(errorText([&] { readDefinitionFile(path, sprites); }),
             QString("Unable to open file \"%1\": %2").arg(path, reason));
    QCOMPARE(sprites.count(), 1);
    QCOMPARE(sprites.object(0), before);
}

void tst_TexturePack::longNameIsCut() {
    const QString name95 = QString("n").repeated(85) + "01234";
    SpriteList sprites;
    readDefinitionFile(write("long.txt", name95.toUtf8() + ",0,0,1,1,0,0,0,0\n"), sprites);
    QCOMPARE(sprites.count(), 1);
    QCOMPARE(sprites.object(0)->SpriteName, name95.left(90));
    QCOMPARE(sprites.text(0), name95.left(90));

    // A character outside the basic plane is not split in half.
    const QString wide = QString("n").repeated(89) + QString::fromUtf8("\xf0\x9f\x98\x80") + "x";
    readDefinitionFile(write("wide.txt", wide.toUtf8() + ",0,0,1,1,0,0,0,0\n"), sprites);
    QCOMPARE(sprites.text(0), QString("n").repeated(89));
}

void tst_TexturePack::examplePack() {
    SpriteList sprites;
    readDefinitionFile(FRAMELO_EXAMPLES "/hero.txt", sprites);
    const QImage texture = loadTextureImage(FRAMELO_EXAMPLES "/hero.png");
    QCOMPARE(sprites.count(), 12);
    for (int i = 0; i < sprites.count(); ++i) {
        const Sprite& s = *sprites.object(i);
        const QString expected =
            QString(i < 6 ? "hero_walk_%1" : "hero_jump_%1").arg(i % 6 + 1, 2, 10, QChar('0'));
        QCOMPARE(s.SpriteName, expected);
        const QRect rect(s.X, s.Y, s.Width, s.Height);
        QVERIFY2(texture.rect().contains(rect), qPrintable(expected));
        // Every sprite shows something, and the walk frames all differ.
        const QImage cell = texture.copy(rect);
        QVERIFY(cell.pixelColor(0, 0).alpha() == 0);
        QImage blank(cell.size(), cell.format());
        blank.fill(Qt::transparent);
        QVERIFY(cell != blank);
        if (i > 0 && i < 6)
            QVERIFY(cell != texture.copy(QRect(s.X - s.Width, s.Y, s.Width, s.Height)));
        // Mirroring a frame must change it, or a flip would be invisible.
        QVERIFY(cell != cell.mirrored(true, false));
    }
}

// --- paths ---------------------------------------------------------------

void tst_TexturePack::extensions_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("extension");
    QTest::addColumn<QString>("expected");

    QTest::newRow("txt to png") << "/packs/pack.txt"
                                << ".png"
                                << "/packs/pack.png";
    QTest::newRow("png to txt") << "/packs/pack.png"
                                << ".txt"
                                << "/packs/pack.txt";
    QTest::newRow("two dots") << "/packs/a.b.txt"
                              << ".png"
                              << "/packs/a.b.png";
    QTest::newRow("no extension") << "/packs/pack"
                                  << ".png"
                                  << "/packs/pack.png";
    QTest::newRow("dot in a folder") << "/my.packs/pack"
                                     << ".txt"
                                     << "/my.packs/pack.txt";
    QTest::newRow("dot in a folder, with extension") << "/my.packs/pack.txt"
                                                     << ".png"
                                                     << "/my.packs/pack.png";
    QTest::newRow("relative") << "pack"
                              << ".png"
                              << "pack.png";
    QTest::newRow("trailing dot") << "pack."
                                  << ".png"
                                  << "pack.png";
}

void tst_TexturePack::extensions() {
    QFETCH(QString, path);
    QFETCH(QString, extension);
    QFETCH(QString, expected);
    QCOMPARE(replaceExtension(path, extension), expected);
}

// --- texture images ------------------------------------------------------

void tst_TexturePack::textureLoads_data() {
    QTest::addColumn<int>("encoded"); // QImage::Format of the picture written
    QTest::addColumn<int>("loaded");  // QImage::Format of the texture
    QTest::newRow("RGBA") << int(QImage::Format_ARGB32) << int(QImage::Format_ARGB32);
    QTest::newRow("opaque RGB") << int(QImage::Format_RGB32) << int(QImage::Format_RGB32);
    QTest::newRow("palette") << int(QImage::Format_Indexed8) << int(QImage::Format_ARGB32);
    QTest::newRow("16-bit") << int(QImage::Format_RGBA64) << int(QImage::Format_ARGB32);
}

// A PNG is kept in the four-byte format it decodes to, without a pass over
// its pixels; other formats become four bytes a pixel. The pixels are the
// picture's either way.
void tst_TexturePack::textureLoads() {
    QFETCH(int, encoded);
    QFETCH(int, loaded);
    QImage source(3, 2, QImage::Format_ARGB32);
    source.fill(Qt::transparent);
    source.setPixel(0, 0, qRgba(255, 0, 0, 255));
    source.setPixel(2, 1, qRgba(0, 0, 255, 128));
    if (encoded == QImage::Format_RGB32) {
        source.fill(Qt::white);
        source.setPixel(0, 0, qRgb(255, 0, 0));
    }
    source = source.convertToFormat(QImage::Format(encoded));
    const QImage image = loadTextureImage(write("tiny.png", pngBytes(source)));
    QCOMPARE(image.size(), QSize(3, 2));
    QCOMPARE(int(image.format()), loaded);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            QCOMPARE(image.pixelColor(x, y), source.pixelColor(x, y));
}

void tst_TexturePack::textureFails_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("expected"); // %1 stands for the path

    QImage noise(64, 64, QImage::Format_ARGB32);
    for (int y = 0; y < noise.height(); ++y)
        for (int x = 0; x < noise.width(); ++x)
            noise.setPixel(x, y, qRgba(x * 37 + y, y * 11 ^ x, (x * y) & 255, 255 - x));
    const QByteArray whole = pngBytes(noise);

    QTest::newRow("truncated PNG")
        << whole.left(whole.size() / 2) << "Unable to load texture \"%1\": ";
    // A chunk that claims more than the file holds is refused before any
    // decoder allocates what it claims (2 GiB here).
    QByteArray textBomb = whole.left(33);
    textBomb += QByteArray::fromHex("7fffffff") + "tEXt" + QByteArray(40, 'x');
    textBomb += whole.mid(33);
    QTest::newRow("text chunk claims 2 GiB")
        << textBomb
        << "Unable to load texture \"%1\": the tEXt chunk at byte 33 claims 2147483647 bytes, "
           "but only " +
               QString::number(textBomb.size() - 45) + " follow in the file.";
    QTest::newRow("header claims 100000 x 100000")
        << png(100000, 100000, zlibZeros(100))
        << "Unable to load texture \"%1\": the image is 100000 x 100000 pixels, larger than this "
           "program can open.";
    QTest::newRow("header claims 20000 x 20000")
        << png(20000, 20000, zlibZeros(100))
        << "Unable to load texture \"%1\": the image is 20000 x 20000 pixels, larger than this "
           "program can open.";
    // Decoded at 8 bytes a pixel before it can become a texture.
    QTest::newRow("16-bit header claims 12000 x 12000")
        << png(12000, 12000, zlibZeros(100), 16)
        << "Unable to load texture \"%1\": the image is 12000 x 12000 pixels, larger than this "
           "program can open.";
    QTest::newRow("text file") << QByteArray("a,1,2,3,4,5,6,7,8\n")
                               << "Unable to load texture \"%1\": ";
    QTest::newRow("empty file") << QByteArray() << "Unable to load texture \"%1\": ";
    QTest::newRow("missing file") << QByteArray("missing") << "Unable to load texture \"%1\": ";
}

void tst_TexturePack::textureFails() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, expected);
    const QString path =
        bytes == "missing" ? dir_.filePath("missing.png") : write("broken.png", bytes);
    const QString text = errorText([&] { loadTextureImage(path); });
    const QString wanted = expected.arg(path);
    if (wanted.endsWith(": ")) {
        // The decoder's own reason follows; it must say something.
        QVERIFY2(text.startsWith(wanted), qPrintable(text));
        QVERIFY2(text.size() > wanted.size() + 1, qPrintable(text));
    } else {
        QCOMPARE(text, wanted);
    }
    // Reading the header alone finds every fault of the header and of the
    // chunks' lengths (a file cut short is one), without decoding pixels;
    // the whole decode, row by row, finds the same.
    const QString headerText = errorText([&] { readTextureHeader(path); });
    QVERIFY2(headerText.startsWith(wanted), qPrintable(headerText));
    const QString verifyText = errorText([&] { verifyTexturePixels(path); });
    QVERIFY2(verifyText.startsWith(wanted), qPrintable(verifyText));
}

void tst_TexturePack::verifyDecodesEveryRow() {
    // A good header over too little image data: the header read passes (it
    // decodes nothing), the whole decode fails as the editor's load does.
    const QString path = write("short.png", png(64, 64, zlibZeros(100)));
    QCOMPARE(readTextureHeader(path), QSize(64, 64));
    const QString expected =
        QString("Unable to load texture \"%1\": Unable to read image data.").arg(path);
    QCOMPARE(errorText([&] { verifyTexturePixels(path); }), expected);
    QCOMPARE(errorText([&] { loadTextureImage(path); }), expected);
    // The whole data decodes.
    const quint32 side = 64;
    const QString good = write("good.png", png(side, side, zlibZeros(side * (1 + side * 4))));
    verifyTexturePixels(good);
}

void tst_TexturePack::largeTextureOpens() {
    // 8192 x 8192 RGBA is 256 MB: above Qt's default limit, within the raised one.
    const quint32 side = 8192;
    const QString path =
        write("large.png", png(side, side, zlibZeros(quint64{side} * (1 + side * 4))));
    {
        const QImage image = loadTextureImage(path);
        QCOMPARE(image.size(), QSize(side, side));
        QCOMPARE(image.format(), QImage::Format_ARGB32);
        QCOMPARE(image.pixelColor(side - 1, side - 1), QColor(0, 0, 0, 0));
    }
    // The size check follows the limit in force.
    QImageReader::setAllocationLimit(128);
    const QString text = errorText([&] { loadTextureImage(path); });
    QImageReader::setAllocationLimit(1024);
    QCOMPARE(text, QString("Unable to load texture \"%1\": the image is 8192 x 8192 pixels, "
                           "larger than this program can open.")
                       .arg(path));
}

QTEST_GUILESS_MAIN(tst_TexturePack)
#include "tst_texturepack.moc"
