#pragma once

#include <QString>

// The program folder and the places under it. The root is PALVEX_HOME when
// set, else the executable's folder when it is writable, else the per-user
// application data folder. Everything the program reads or writes lives
// under the root: data/, report/, skinfiles/, Layout/, picture/, tmp/,
// 模板文件/, readme.htm, note.rtf and backups.
namespace AppPaths {

QString root();
QString dataDir();
// root() + "/" + relative; the relative path uses '/'.
QString path(const QString &relative);
// data/<fileName>
QString dataFile(const QString &fileName);

// Forgets the computed root, so that a changed PALVEX_HOME takes effect.
void reset();

// Copies every file under `sourceDir` (a folder or a Qt resource prefix such
// as ":/shipped") into the root, creating folders as needed. A file already
// present is never overwritten. Returns the relative paths copied.
QStringList installShipped(const QString &sourceDir);

} // namespace AppPaths
