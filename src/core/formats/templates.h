#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The significant lines of a naming-templates script: comments cut, blank
// lines dropped, both ends trimmed of white space and control characters, and
// inner spaces turned into underscores (tabs stay). Header lines keep their
// leading "+". A missing file gives an empty list and *exists false; a file
// that exists but cannot be read throws unableToOpen(FileName).
QStringList parseTemplates(const QString& FileName, bool* exists = nullptr);

// Whether a script file stands at `path`: a folder there is no script.
bool templatesScriptExists(const QString& path);

// The script's lines as they stand, before anything is cut or trimmed: LF,
// CR LF and CR each end a line, and a line end at the very end opens no extra
// line. Throws unableToOpen(path).
QStringList readTemplatesScriptLines(const QString& path);

// Where the user's script lives: HOME joined with
// "Documents/brevo_framelo_templates.txt", the temporary folder standing in
// for an empty HOME.
QString templatesScriptPath();

// The script the editor shows while no script file exists (12 lines).
QStringList defaultTemplatesScript();

// One template: its name (the header line without its "+") and its
// animation names in script order.
struct TemplateNode {
    QString name;
    QStringList animations;
};

// Groups parseTemplates's result into templates. Names before the first header
// belong to no template and are left out.
QList<TemplateNode> buildTemplateTree(const QStringList& parsed);

// Replaces the script file with `lines`, each ended by LF. Throws
// unableToCreate(path) when the file cannot be written; the old file then
// stays as it was.
void writeTemplatesScript(const QString& path, const QStringList& lines);
