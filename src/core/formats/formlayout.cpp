#include "formats/formlayout.h"

#include "formats/inifile.h"

#include <QStringList>

#include <utility>
#include <vector>

namespace {

using Field = std::optional<int> FormLayout::*;

// The keys of a kind in the order they are written.
std::vector<std::pair<QString, Field>> keysOf(LayoutKind kind) {
    std::vector<std::pair<QString, Field>> keys{
        {QStringLiteral("Width"), &FormLayout::Width},
        {QStringLiteral("Height"), &FormLayout::Height},
        {QStringLiteral("Top"), &FormLayout::Top},
        {QStringLiteral("Left"), &FormLayout::Left},
    };
    switch (kind) {
    case LayoutKind::Main:
        keys.emplace_back(QStringLiteral("AnimList"), &FormLayout::AnimList);
        keys.emplace_back(QStringLiteral("FrameList"), &FormLayout::FrameList);
        keys.emplace_back(QStringLiteral("Preview"), &FormLayout::Preview);
        break;
    case LayoutKind::Explorer:
        keys.emplace_back(QStringLiteral("Splitter"), &FormLayout::Splitter);
        break;
    case LayoutKind::Plain:
        break;
    }
    keys.emplace_back(QStringLiteral("state"), &FormLayout::state);
    return keys;
}

} // namespace

void writeFormLayout(const QString& iniPath, const QString& section, LayoutKind kind,
                     const FormLayout& values) {
    IniFile ini = IniFile::readForUpdate(iniPath);
    const auto keys = keysOf(kind);

    QStringList ours;
    for (const auto& key : keys)
        ours << key.first;
    std::vector<std::pair<QString, QString>> others;
    for (const QString& key : ini.keys(section)) {
        if (!ours.contains(key, Qt::CaseInsensitive))
            others.emplace_back(key, ini.value(section, key));
    }

    ini.clearSection(section);
    for (const auto& [key, field] : keys)
        ini.setValue(section, key, (values.*field).value_or(AbsentValue));
    for (const auto& [key, value] : others)
        ini.setValue(section, key, value);
    ini.write(iniPath);
}

FormLayout readFormLayout(const QString& iniPath, const QString& section, LayoutKind kind) {
    const IniFile ini = IniFile::read(iniPath);
    FormLayout layout;
    for (const auto& [key, field] : keysOf(kind)) {
        const int value = ini.intValue(section, key, AbsentValue);
        if (value != AbsentValue)
            layout.*field = value;
    }
    return layout;
}
