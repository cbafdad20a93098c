#pragma once

#include <QByteArray>
#include <QString>

// Writing a file whole or not at all. The bytes go to a temporary file beside
// the target, which takes the target's name only once every byte is on disk;
// a short write (a full disk, a size limit) leaves the old file as it was.
//
// The file is written unbuffered on purpose: through a buffered QSaveFile a
// final flush that falls short is not seen, and the truncated file is
// committed as if all went well.
namespace WholeFile {

// Returns an empty string on success, else the reason in the program's words
// (the system's text, or "写入不完整，磁盘可能已满" for a short write).
QString write(const QString &path, const QByteArray &bytes);

} // namespace WholeFile
