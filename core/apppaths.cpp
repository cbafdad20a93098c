/*
 * Works out the program folder and builds paths under it. root() computes the folder once, caches
 * it in a function-local string and creates it; path, dataDir, dataFile and pictureFile append to
 * that cached value. reset() empties the cache so the next root() reads PALVEX_HOME again.
 * setProgramDir() replaces the executable's folder, which both the portable check and
 * dataBesideProgram() consult. installShipped() copies files into the root without overwriting,
 * and pictureFile() admits only names that isPlainFileName() accepts.
 */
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

QString &programDirOverride()
{
    static QString folder;
    return folder;
}

// The order decides the root: PALVEX_HOME wins even over a portable marker, and a relative value
// is made absolute against the current working folder. The portable check needs a non-empty
// programDir(), so with no application object and no override it is skipped.
QString computeRoot()
{
    const QString env = qEnvironmentVariable("PALVEX_HOME");
    if (!env.isEmpty())
        return QDir::cleanPath(QDir(env).absolutePath());

    const QString exeDir = programDir();
    if (!exeDir.isEmpty() && QFileInfo(QDir(exeDir).filePath(QLatin1String(portableMarker))).isFile())
        return exeDir;
    // The per-user data folder named after the program alone (the
    // application data location would add the organisation's name too).
    const QString name = QCoreApplication::applicationName().isEmpty()
        ? QStringLiteral("Palvex")
        : QCoreApplication::applicationName();
    return QDir::cleanPath(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
                           + u'/' + name);
}

} // namespace

QString root()
{
    QString &r = cachedRoot();
    // An empty cache means not yet computed; computeRoot never returns "", so the root is computed
    // at most once per reset(). A failing mkpath is not reported here.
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

QString programDir()
{
    // Without an override and without an application object the result is "", which callers take
    // as having no executable folder.
    if (!programDirOverride().isEmpty())
        return QDir::cleanPath(programDirOverride());
    return QCoreApplication::instance() ? QDir::cleanPath(QCoreApplication::applicationDirPath())
                                        : QString();
}

void setProgramDir(const QString &folder)
{
    programDirOverride() = folder;
}

QString dataBesideProgram()
{
    const QString exeDir = programDir();
    if (exeDir.isEmpty())
        return {};
    const QDir data(QDir(exeDir).filePath(QStringLiteral("data")));
    // A data/ beside the program that is the root's own data folder (a portable install, or
    // PALVEX_HOME naming the executable's folder) is no leftover, so "" is returned.
    if (QDir::cleanPath(data.absolutePath()) == QDir::cleanPath(dataDir()))
        return {};
    // Books, not just an empty folder: the built-in set or the catalogue.
    const bool books = data.exists(QStringLiteral("jxc.db")) || data.exists(QStringLiteral("codeinfo.db"));
    return books ? QDir::cleanPath(data.absolutePath()) : QString();
}

QStringList installShipped(const QString &sourceDir)
{
    QStringList copied;
    const QDir source(sourceDir);
    // Hidden and Subdirectories walk the whole tree, dot-files included; relative paths keep the
    // layout, so ":/shipped/report/a.fr3" lands at root()/report/a.fr3.
    QDirIterator it(sourceDir, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString from = it.next();
        const QString relative = source.relativeFilePath(from);
        const QString to = path(relative);
        // An existing file is skipped, so edits the user made survive; a copy that fails is
        // neither listed nor reported.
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

bool isPlainFileName(const QString &name)
{
    // The limit counts bytes of the local file-name encoding, so under UTF-8 a name of Chinese
    // characters, three bytes each, passes up to 85 characters.
    constexpr qsizetype longestName = 255;
    return !name.isEmpty() && !name.startsWith(u'.') && !name.contains(u'/')
        && !name.contains(u'\\') && !name.contains(QStringLiteral("..")) && !name.contains(QChar(0))
        && QFile::encodeName(name).size() <= longestName;
}

QString pictureFile(const QString &fileName)
{
    if (!isPlainFileName(fileName))
        return {};
    const QString folder = QDir::cleanPath(path(QStringLiteral("picture")));
    const QString file = folder + u'/' + fileName;
    // Defensive: a plain name cannot leave the folder, and this says so.
    if (QDir::cleanPath(QFileInfo(file).absolutePath()) != folder)
        return {};
    return file;
}

} // namespace AppPaths
