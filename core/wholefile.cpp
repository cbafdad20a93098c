/*
 * Carries out the whole-or-nothing write, turning each failing step (opening, a short write, the
 * commit) into the message it returns.
 */
#include "wholefile.h"

#include <QSaveFile>

using namespace Qt::Literals::StringLiterals;

QString WholeFile::write(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return file.errorString();
    if (file.write(bytes) != bytes.size())
        return u"写入不完整，磁盘可能已满"_s;
    if (!file.commit())
        return file.errorString();
    return {};
}
