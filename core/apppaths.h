#pragma once

#include <QString>

// The program folder and the places under it. The root is PALVEX_HOME when
// set; else the executable's folder when it holds a file named
// palvex.portable (a portable install); else the per-user data folder
// (~/.local/share/Palvex, after XDG_DATA_HOME). A build folder is thus
// never the home by accident, and deleting it never deletes the books.
// Everything the program reads or writes lives under the root: data/,
// report/, skinfiles/, Layout/, picture/, tmp/, 模板文件/, readme.htm,
// note.rtf and backups.
namespace AppPaths {

// The file that makes the executable's folder the root.
inline constexpr char portableMarker[] = "palvex.portable";

QString root();
QString dataDir();
// root() + "/" + relative; the relative path uses '/'.
QString path(const QString &relative);
// data/<fileName>
QString dataFile(const QString &fileName);

// Forgets the computed root, so that a changed PALVEX_HOME takes effect.
void reset();

// The executable's folder. Tests put another in its place ("" for the real
// one again) and reset().
QString programDir();
void setProgramDir(const QString &folder);

// The data/ folder beside the executable that an earlier release, whose
// root was the executable's folder, left there, while the root is now
// elsewhere; "" when there is none or it is the root's own. Nothing is
// moved: the start-up tells the user where it is and how to go on using it.
QString dataBesideProgram();

// Copies every file under `sourceDir` (a folder or a Qt resource prefix such
// as ":/shipped") into the root, creating folders as needed. A file already
// present is never overwritten. Returns the relative paths copied.
QStringList installShipped(const QString &sourceDir);

// True when `name` can stand for one file of a folder: not empty, without a
// path separator, "..", a leading dot (a hidden file, or ".jpg" of an empty
// code) or a NUL, and no longer than a file name may be (255 bytes).
bool isPlainFileName(const QString &name);

// picture/<fileName>, the one way to a goods picture: "" when `fileName` is
// not a plain file name inside the picture folder. A goods code becomes a
// file name here, and a code that cannot be one has no picture: nothing is
// written, deleted or read for it.
QString pictureFile(const QString &fileName);

} // namespace AppPaths
