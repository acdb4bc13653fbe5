#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include <vector>

// The settings file framelo.ini, held whole in memory between a read and a
// write. QSettings cannot be used for it: it percent-encodes the section
// "History Files" and re-sorts keys, and the file must come back exactly as it
// was read apart from the values a caller changes.
//
// Reading never fails on content: binary bytes, lines without "=", comments and
// anything else that is neither a "[Section]" header nor a "key=value" line are
// kept verbatim and written back where they were, but cannot be looked up. A
// section that appears twice is merged into its first appearance; a key that
// appears twice in a section keeps its first place and takes its last line
// (its spelling and value). Section names and keys are matched without regard
// to letter case, as INI files traditionally are; they are written with the
// spelling read (a section's first, a key's last) or set.
// Lines are written with LF endings; every other byte of a line that is not
// changed stays as it was.
class IniFile {
public:
    // An absent or unreadable file gives an empty IniFile. For look-ups only:
    // writing the result back could wipe a file that merely could not be read.
    static IniFile read(const QString& path);
    // As read(), but a file that exists and cannot be read throws
    // unableToOpen(path), so a read-modify-write never replaces it with less.
    // A folder in the file's place reads as empty; writing there then fails.
    static IniFile readForUpdate(const QString& path);
    static IniFile fromData(const QByteArray& data);

    QByteArray toData() const;
    // Atomic: the old file stays intact when anything fails, and the failure
    // throws unableToCreate(path).
    void write(const QString& path) const;

    QStringList sections() const;
    bool hasSection(const QString& section) const;
    // Keys of a section in file order.
    QStringList keys(const QString& section) const;
    bool contains(const QString& section, const QString& key) const;

    QString value(const QString& section, const QString& key,
                  const QString& defaultValue = QString()) const;
    // A missing key, or a value that is not a decimal integer in int range,
    // gives defaultValue.
    int intValue(const QString& section, const QString& key, int defaultValue) const;

    // An existing key is changed where it stands; a new key goes after the
    // last non-blank line of its section, a new section at the end of the file.
    // Line breaks in the value become spaces: they would otherwise forge lines.
    void setValue(const QString& section, const QString& key, const QString& value);
    void setValue(const QString& section, const QString& key, int value);

    void removeKey(const QString& section, const QString& key);
    // Removes the section's keys but keeps its header, comments and blank
    // lines, so that keys set afterwards take the section's old place.
    void clearSection(const QString& section);
    void removeSection(const QString& section);

private:
    struct Line {
        bool isKey = false;
        QString key;
        QString value;
        // The bytes as read, without the line end; null once the line is
        // changed, and then composed from key and value.
        QByteArray raw;
    };
    struct Section {
        QString name;
        QByteArray rawHeader;
        std::vector<Line> lines;
        QHash<QString, int> keyIndex; // folded key -> index into lines
    };

    static QString fold(const QString& name) { return name.toCaseFolded(); }
    const Section* findSection(const QString& name) const;
    Section* findSection(const QString& name);
    Section& sectionForWrite(const QString& name);
    const Line* findLine(const QString& section, const QString& key) const;
    static void reindex(Section& section);
    bool endsWithBlankLine() const;

    bool hasBom_ = false;
    std::vector<Line> preamble_; // lines before the first header
    std::vector<Section> sections_;
    QHash<QString, int> sectionIndex_; // folded name -> index into sections_
};
