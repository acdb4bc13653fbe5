#include "formats/inifile.h"

#include "frameloerror.h"
#include "platform/fileio.h"

#include <QFileInfo>

namespace {

const QByteArray Bom("\xEF\xBB\xBF");

bool isBlank(const QByteArray& raw) {
    return raw.trimmed().isEmpty();
}

// Line breaks inside a name or value would turn into lines of their own on
// the next read.
QString oneLine(const QString& text) {
    QString line = text;
    line.replace(QLatin1Char('\r'), QLatin1Char(' '));
    line.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return line;
}

// Returns the bytes of each line without its end; "\r\n", "\n" and a lone
// "\r" all end a line.
std::vector<QByteArray> splitLines(const QByteArray& data) {
    std::vector<QByteArray> lines;
    qsizetype start = 0;
    const qsizetype size = data.size();
    for (qsizetype i = 0; i < size; ++i) {
        const char c = data.at(i);
        if (c != '\n' && c != '\r')
            continue;
        lines.push_back(data.mid(start, i - start));
        if (c == '\r' && i + 1 < size && data.at(i + 1) == '\n')
            ++i;
        start = i + 1;
    }
    if (start < size)
        lines.push_back(data.mid(start));
    return lines;
}

} // namespace

IniFile IniFile::read(const QString& path) {
    try {
        return fromData(readFileBytes(path));
    } catch (const FrameloError&) {
        return IniFile();
    }
}

IniFile IniFile::readForUpdate(const QString& path) {
    // Nothing that could be lost: a folder in the file's place makes the write
    // fail with the message that fits.
    const QFileInfo info(path);
    if (!info.exists() || info.isDir())
        return IniFile();
    return fromData(readFileBytes(path));
}

IniFile IniFile::fromData(const QByteArray& data) {
    IniFile ini;
    QByteArray body = data;
    if (body.startsWith(Bom)) {
        ini.hasBom_ = true;
        body.remove(0, Bom.size());
    }

    Section* current = nullptr;
    for (QByteArray& raw : splitLines(body)) {
        const QByteArray text = raw.trimmed();
        Line line;
        if (text.startsWith('[')) {
            const qsizetype close = text.indexOf(']');
            const QString name =
                close > 1 ? QString::fromUtf8(text.mid(1, close - 1)).trimmed() : QString();
            if (!name.isEmpty()) {
                const QString folded = fold(name);
                auto found = ini.sectionIndex_.constFind(folded);
                if (found != ini.sectionIndex_.cend()) {
                    current = &ini.sections_[*found];
                } else {
                    ini.sectionIndex_.insert(folded, int(ini.sections_.size()));
                    Section section;
                    section.name = name;
                    section.rawHeader = raw;
                    ini.sections_.push_back(std::move(section));
                    current = &ini.sections_.back();
                }
                continue;
            }
        } else if (current && !text.startsWith(';') && !text.startsWith('#')) {
            const qsizetype equals = text.indexOf('=');
            if (equals > 0) {
                line.key = QString::fromUtf8(text.left(equals)).trimmed();
                line.value = QString::fromUtf8(text.mid(equals + 1)).trimmed();
                line.isKey = !line.key.isEmpty();
            }
        }
        line.raw = std::move(raw);
        if (!current) {
            line.isKey = false;
            ini.preamble_.push_back(std::move(line));
            continue;
        }
        if (line.isKey) {
            const QString folded = fold(line.key);
            auto found = current->keyIndex.constFind(folded);
            if (found != current->keyIndex.cend()) {
                // The later line takes the first one's place whole: its key's
                // spelling too, as that is what its bytes will say when written.
                Line& earlier = current->lines[*found];
                earlier.key = std::move(line.key);
                earlier.value = std::move(line.value);
                earlier.raw = std::move(line.raw);
                continue;
            }
            current->keyIndex.insert(folded, int(current->lines.size()));
        }
        current->lines.push_back(std::move(line));
    }
    return ini;
}

QByteArray IniFile::toData() const {
    QByteArray data;
    if (hasBom_)
        data += Bom;
    for (const Line& line : preamble_)
        data += line.raw + '\n';
    for (const Section& section : sections_) {
        if (section.rawHeader.isNull())
            data += '[' + section.name.toUtf8() + "]\n";
        else
            data += section.rawHeader + '\n';
        for (const Line& line : section.lines) {
            if (line.isKey && line.raw.isNull())
                data += line.key.toUtf8() + '=' + line.value.toUtf8() + '\n';
            else
                data += line.raw + '\n';
        }
    }
    return data;
}

void IniFile::write(const QString& path) const {
    writeFileAtomically(path, toData());
}

const IniFile::Section* IniFile::findSection(const QString& name) const {
    auto found = sectionIndex_.constFind(fold(name));
    return found == sectionIndex_.cend() ? nullptr : &sections_[*found];
}

IniFile::Section* IniFile::findSection(const QString& name) {
    auto found = sectionIndex_.constFind(fold(name));
    return found == sectionIndex_.cend() ? nullptr : &sections_[*found];
}

const IniFile::Line* IniFile::findLine(const QString& section, const QString& key) const {
    const Section* s = findSection(section);
    if (!s)
        return nullptr;
    auto found = s->keyIndex.constFind(fold(key));
    return found == s->keyIndex.cend() ? nullptr : &s->lines[*found];
}

QStringList IniFile::sections() const {
    QStringList names;
    names.reserve(qsizetype(sections_.size()));
    for (const Section& section : sections_)
        names << section.name;
    return names;
}

bool IniFile::hasSection(const QString& section) const {
    return findSection(section) != nullptr;
}

QStringList IniFile::keys(const QString& section) const {
    QStringList names;
    if (const Section* s = findSection(section)) {
        for (const Line& line : s->lines)
            if (line.isKey)
                names << line.key;
    }
    return names;
}

bool IniFile::contains(const QString& section, const QString& key) const {
    return findLine(section, key) != nullptr;
}

QString IniFile::value(const QString& section, const QString& key,
                       const QString& defaultValue) const {
    const Line* line = findLine(section, key);
    return line ? line->value : defaultValue;
}

int IniFile::intValue(const QString& section, const QString& key, int defaultValue) const {
    const Line* line = findLine(section, key);
    if (!line)
        return defaultValue;
    bool ok = false;
    const int number = line->value.toInt(&ok, 10);
    return ok ? number : defaultValue;
}

bool IniFile::endsWithBlankLine() const {
    if (!sections_.empty()) {
        const Section& last = sections_.back();
        return !last.lines.empty() && !last.lines.back().isKey && isBlank(last.lines.back().raw);
    }
    return preamble_.empty() || isBlank(preamble_.back().raw);
}

IniFile::Section& IniFile::sectionForWrite(const QString& name) {
    if (Section* existing = findSection(name))
        return *existing;
    // A blank line keeps the new section apart from the one before it.
    if (!endsWithBlankLine()) {
        Line blank;
        blank.raw = QByteArray("");
        if (sections_.empty())
            preamble_.push_back(std::move(blank));
        else
            sections_.back().lines.push_back(std::move(blank));
    }
    Section section;
    section.name = oneLine(name);
    sectionIndex_.insert(fold(section.name), int(sections_.size()));
    sections_.push_back(std::move(section));
    return sections_.back();
}

void IniFile::setValue(const QString& section, const QString& key, const QString& value) {
    Section& s = sectionForWrite(section);
    auto found = s.keyIndex.constFind(fold(key));
    if (found != s.keyIndex.cend()) {
        Line& line = s.lines[*found];
        line.value = oneLine(value).trimmed();
        line.raw = QByteArray();
        return;
    }
    Line line;
    line.isKey = true;
    line.key = oneLine(key).trimmed();
    line.value = oneLine(value).trimmed();

    // Trailing blank lines separate this section from the next; keep them last.
    size_t at = s.lines.size();
    while (at > 0 && !s.lines[at - 1].isKey && isBlank(s.lines[at - 1].raw))
        --at;
    const bool atEnd = at == s.lines.size();
    s.lines.insert(s.lines.begin() + qsizetype(at), std::move(line));
    if (atEnd)
        s.keyIndex.insert(fold(s.lines[at].key), int(at));
    else
        reindex(s);
}

void IniFile::setValue(const QString& section, const QString& key, int value) {
    setValue(section, key, QString::number(value));
}

void IniFile::reindex(Section& section) {
    section.keyIndex.clear();
    for (size_t i = 0; i < section.lines.size(); ++i)
        if (section.lines[i].isKey)
            section.keyIndex.insert(fold(section.lines[i].key), int(i));
}

void IniFile::removeKey(const QString& section, const QString& key) {
    Section* s = findSection(section);
    if (!s)
        return;
    auto found = s->keyIndex.constFind(fold(key));
    if (found == s->keyIndex.cend())
        return;
    s->lines.erase(s->lines.begin() + *found);
    reindex(*s);
}

void IniFile::clearSection(const QString& section) {
    Section* s = findSection(section);
    if (!s)
        return;
    std::erase_if(s->lines, [](const Line& line) { return line.isKey; });
    s->keyIndex.clear();
}

void IniFile::removeSection(const QString& section) {
    auto found = sectionIndex_.constFind(fold(section));
    if (found == sectionIndex_.cend())
        return;
    sections_.erase(sections_.begin() + *found);
    sectionIndex_.clear();
    for (size_t i = 0; i < sections_.size(); ++i)
        sectionIndex_.insert(fold(sections_[i].name), int(i));
}
