#include "apppaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace AppPaths {

namespace {

QString &cachedRoot()
{
    static QString root;
    return root;
}

QString computeRoot()
{
    const QString env = qEnvironmentVariable("PALVEX_HOME");
    if (!env.isEmpty())
        return QDir::cleanPath(QDir(env).absolutePath());

    if (QCoreApplication::instance()) {
        const QString exeDir = QCoreApplication::applicationDirPath();
        if (QFileInfo(exeDir).isWritable())
            return QDir::cleanPath(exeDir);
    }
    return QDir::cleanPath(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
}

} // namespace

QString root()
{
    QString &r = cachedRoot();
    if (r.isEmpty()) {
        r = computeRoot();
        QDir().mkpath(r);
    }
    return r;
}

QString dataDir()
{
    return path(QStringLiteral("data"));
}

QString path(const QString &relative)
{
    return root() + u'/' + relative;
}

QString dataFile(const QString &fileName)
{
    return dataDir() + u'/' + fileName;
}

void reset()
{
    cachedRoot().clear();
}

QStringList installShipped(const QString &sourceDir)
{
    QStringList copied;
    const QDir source(sourceDir);
    QDirIterator it(sourceDir, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString from = it.next();
        const QString relative = source.relativeFilePath(from);
        const QString to = path(relative);
        if (QFileInfo::exists(to))
            continue;
        QDir().mkpath(QFileInfo(to).absolutePath());
        if (QFile::copy(from, to)) {
            // Files from a Qt resource come out read-only.
            QFile::setPermissions(to, QFile::permissions(to) | QFile::WriteOwner | QFile::ReadOwner);
            copied << relative;
        }
    }
    return copied;
}

} // namespace AppPaths
