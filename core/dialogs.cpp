/*
 * Routes message boxes and file dialogs through replaceable services, and supplies scripted
 * services that answer from queues. messages() and fileDialogs() return the installed service, or
 * else a function-static scripted default. The file-dialog half derives a file kind and a Qt
 * filter from the caller's filter. It starts each dialog at the caller's folder, the operator's
 * remembered folder for that kind, or the documents folder. After a non-empty choice it stores the
 * chosen folder in folders.ini under account set, operator and kind. The scripted services record
 * each request before taking the next queued answer, and throw std::logic_error when none is left.
 */
#include "dialogs.h"

#include "apppaths.h"
#include "services/session.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>

#include <algorithm>
#include <stdexcept>

namespace Dialogs {

namespace {

// Plain pointers, null until installed: the installed service must outlive its installation, since
// nothing here owns or copies it.
MessageService *installedMessages = nullptr;
FileDialogService *installedFiles = nullptr;

ScriptedMessages &defaultMessages()
{
    // Built on first use, one per process, so answers queued on the default stay until clear() or
    // until they are taken.
    static ScriptedMessages service;
    return service;
}

ScriptedFileDialogs &defaultFiles()
{
    static ScriptedFileDialogs service;
    return service;
}

} // namespace

MessageService &messages()
{
    return installedMessages ? *installedMessages : defaultMessages();
}

FileDialogService &fileDialogs()
{
    return installedFiles ? *installedFiles : defaultFiles();
}

void setMessages(MessageService *service)
{
    installedMessages = service;
}

void setFileDialogs(FileDialogService *service)
{
    installedFiles = service;
}

QStringList ScriptedMessages::texts() const
{
    QStringList all;
    for (const Shown &s : m_shown)
        all << s.text;
    return all;
}

void ScriptedMessages::clear()
{
    // Drops both the unanswered queue and the history of shown boxes.
    m_answers.clear();
    m_shown.clear();
}

void ScriptedMessages::information(const QString &text, const QString &title)
{
    m_shown << Shown{Shown::Kind::Information, title, text};
}

void ScriptedMessages::plain(const QString &text, const QString &title)
{
    m_shown << Shown{Shown::Kind::Plain, title, text};
}

Answer ScriptedMessages::question(const QString &text, const QString &title)
{
    return next(Shown::Kind::Question, text, title);
}

Answer ScriptedMessages::questionDefaultNo(const QString &text, const QString &title)
{
    // Only the recorded default differs; the answer still comes from the queue.
    return next(Shown::Kind::Question, text, title, Answer::No);
}

Answer ScriptedMessages::questionWithCancel(const QString &text, const QString &title)
{
    return next(Shown::Kind::QuestionWithCancel, text, title);
}

Answer ScriptedMessages::next(Shown::Kind kind, const QString &text, const QString &title,
                              Answer defaultAnswer)
{
    // Recorded before the empty check, so a question that throws still appears in shown().
    m_shown << Shown{kind, title, text, defaultAnswer};
    if (m_answers.isEmpty())
        throw std::logic_error("no answer queued for the question: " + text.toStdString());
    // First in, first out: questions take answers in the order they were queued.
    return m_answers.takeFirst();
}

// ---- File dialogs ---------------------------------------------------------------

namespace {

// Folder choosers remember their folder under this kind, apart from every file kind.
const QString folderKind = QStringLiteral("folder");

// One name and its patterns of a two-part filter.
struct FilterPart
{
    QString words;        // the name without its bracketed patterns
    QStringList patterns; // "*.xlsx"
};

// The parts of a filter in the two-part form; none for any other filter.
QList<FilterPart> twoPartFilter(const QString &filter)
{
    QList<FilterPart> parts;
    // Without '|' the filter is taken as Qt's own form; the empty result tells callers to fall
    // back.
    if (!filter.contains(QLatin1Char('|')))
        return parts;
    const QStringList fields = filter.split(QLatin1Char('|'));
    // Fields pair as name, patterns; "(*.xlsx)|*.xlsx|(*.xls)|*.xls" splits into 4 fields read at
    // i = 0 and i = 2, and an unpaired last field is ignored.
    for (qsizetype i = 0; i + 1 < fields.size(); i += 2) {
        FilterPart part;
        const QString &name = fields.at(i);
        const qsizetype bracket = name.indexOf(QLatin1Char('('));
        // Keeps only the text before the first '(': "(*.xlsx)" gives empty words, which qtFilter
        // replaces with a kind name.
        part.words = (bracket >= 0 ? name.left(bracket) : name).trimmed();
        for (const QString &pattern : fields.at(i + 1).split(QLatin1Char(';'), Qt::SkipEmptyParts))
            if (!pattern.trimmed().isEmpty())
                part.patterns << pattern.trimmed();
        // A part whose patterns are all blank is dropped.
        if (!part.patterns.isEmpty())
            parts << part;
    }
    return parts;
}

// Every pattern of a filter in either form, in order.
QStringList patternsOf(const QString &filter)
{
    QStringList patterns;
    const QList<FilterPart> parts = twoPartFilter(filter);
    if (!parts.isEmpty()) {
        for (const FilterPart &part : parts)
            patterns << part.patterns;
        return patterns;
    }
    // Qt form: each ";;" entry's trailing bracket holds its patterns, and an entry without one is
    // read as patterns itself; "Images (*.png *.jpg);;*.txt" gives *.png, *.jpg, *.txt.
    static const QRegularExpression bracketed(QStringLiteral("\\(([^()]*)\\)\\s*$"));
    for (const QString &entry : filter.split(QStringLiteral(";;"), Qt::SkipEmptyParts)) {
        const QRegularExpressionMatch m = bracketed.match(entry.trimmed());
        const QString list = m.hasMatch() ? m.captured(1) : entry;
        patterns << list.split(QRegularExpression(QStringLiteral("[\\s;]+")), Qt::SkipEmptyParts);
    }
    return patterns;
}

QString kindOfPatterns(const QStringList &patterns)
{
    static const QStringList excel{QStringLiteral("xls"), QStringLiteral("xlsx")};
    static const QStringList pictures{QStringLiteral("bmp"), QStringLiteral("jpg"), QStringLiteral("jpeg"),
                                      QStringLiteral("png"), QStringLiteral("gif")};
    QStringList extensions;
    for (const QString &pattern : patterns) {
        const qsizetype dot = pattern.lastIndexOf(QLatin1Char('.'));
        // A pattern with no dot, such as "*", yields the empty extension, which belongs to neither
        // family.
        const QString extension = dot < 0 ? QString() : pattern.mid(dot + 1).toLower();
        if (!extensions.contains(extension))
            extensions << extension;
    }
    if (extensions.isEmpty())
        return QString();
    const auto allIn = [&extensions](const QStringList &family) {
        return std::all_of(extensions.cbegin(), extensions.cend(),
                           [&family](const QString &e) { return family.contains(e); });
    };
    // Every extension must belong to one family; "*.xlsx" with "*.png" matches neither and gives
    // "xlsx,png".
    if (allIn(excel))
        return QStringLiteral("excel");
    if (allIn(pictures))
        return QStringLiteral("picture");
    return extensions.join(QLatin1Char(','));
}

// The name a filter entry without words of its own shows.
QString kindName(const QString &kind)
{
    if (kind == QLatin1String("excel"))
        return QStringLiteral("Excel 文件");
    if (kind == QLatin1String("picture"))
        return QStringLiteral("图片文件");
    // An empty kind or a list of several extensions gets the all-files name.
    if (kind.isEmpty() || kind.contains(QLatin1Char(',')))
        return QStringLiteral("所有文件");
    // A single extension names itself, as "pdf" gives "PDF 文件".
    return kind.toUpper() + QStringLiteral(" 文件");
}

QString documentsFolder()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // Home is used when no writable documents location exists or it is not a folder.
    return !documents.isEmpty() && QFileInfo(documents).isDir() ? documents : QDir::homePath();
}

// The group of the logged-in operator in folders.ini: account set and name.
QString operatorGroup()
{
    const Session::State &s = Session::state();
    QString group = s.curDbFileName + QLatin1Char('|') + s.curOperatorName;
    // QSettings reads '/' and '\' as key separators, so a database path would otherwise split into
    // nested groups.
    group.replace(QLatin1Char('/'), QLatin1Char('_')).replace(QLatin1Char('\\'), QLatin1Char('_'));
    return group;
}

QString folderKey(const QString &kind)
{
    // For example the kind "excel" gives "<group>/excel"; an empty kind is stored as "any".
    return operatorGroup() + QLatin1Char('/') + (kind.isEmpty() ? QStringLiteral("any") : kind);
}

QString foldersFile()
{
    return AppPaths::path(QStringLiteral("folders.ini"));
}

} // namespace

QString qtFilter(const QString &filter)
{
    const QList<FilterPart> parts = twoPartFilter(filter);
    if (parts.isEmpty())
        return filter;
    QStringList entries;
    QStringList all;
    for (const FilterPart &part : parts)
        for (const QString &pattern : part.patterns)
            if (!all.contains(pattern))
                all << pattern;
    const auto entry = [](const QString &name, const QStringList &patterns) {
        return name + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
    };
    // "(*.xlsx)|*.xlsx|(*.xls)|*.xls" gives "Excel 文件 (*.xlsx *.xls);;Excel 文件 (*.xlsx);;Excel 文件
    // (*.xls)"; a single part gets no combined entry.
    if (parts.size() > 1)
        entries << entry(kindName(kindOfPatterns(all)), all);
    for (const FilterPart &part : parts)
        entries << entry(part.words.isEmpty() ? kindName(kindOfPatterns(part.patterns)) : part.words,
                         part.patterns);
    return entries.join(QStringLiteral(";;"));
}

QString fileKind(const QString &filter)
{
    return kindOfPatterns(patternsOf(filter));
}

QString startPath(const QString &kind, const QString &dir)
{
    const QString given = dir.trimmed();
    QString name;
    if (!given.isEmpty()) {
        const QFileInfo info(given);
        // An existing folder is used as given, without consulting the remembered folder.
        if (info.isDir())
            return given;
        const QString folder = info.path();
        // A relative name, a path whose folder does not exist, or a file in the home folder keeps
        // only its file name; so "report.xlsx" starts in the remembered folder as
        // <folder>/report.xlsx.
        const bool nameOnly = !info.isAbsolute() || !QFileInfo(folder).isDir()
            || QDir::cleanPath(folder) == QDir::cleanPath(QDir::homePath());
        if (!nameOnly)
            return given;
        name = info.fileName();
    }
    QString folder = lastFolder(kind);
    if (folder.isEmpty())
        folder = documentsFolder();
    return name.isEmpty() ? folder : QDir(folder).filePath(name);
}

QString lastFolder(const QString &kind)
{
    const QSettings settings(foldersFile(), QSettings::IniFormat);
    const QString folder = settings.value(folderKey(kind)).toString();
    // A remembered folder that no longer exists counts as none, so startPath falls back to
    // documents.
    return !folder.isEmpty() && QFileInfo(folder).isDir() ? folder : QString();
}

void rememberFolder(const QString &kind, const QString &folder)
{
    // Nothing to store for an empty folder; the earlier entry for the kind stays.
    if (folder.isEmpty())
        return;
    // Defensive: a folders.ini that cannot be written only forgets; the
    // file the user chose is used all the same.
    QSettings settings(foldersFile(), QSettings::IniFormat);
    // Stored cleaned, so the same folder written with a trailing slash or ".." segments keeps one
    // form.
    settings.setValue(folderKey(kind), QDir::cleanPath(folder));
}

QString FileDialogService::openFileName(const QString &caption, const QString &dir, const QString &filter)
{
    // The kind comes from the caller's filter, so the two-part and Qt forms of the same patterns
    // share one remembered folder.
    const QString kind = fileKind(filter);
    const QString path = showOpen(caption, startPath(kind, dir), qtFilter(filter));
    // A cancel returns "" and leaves the remembered folder unchanged; otherwise the chosen file's
    // folder is stored.
    if (!path.isEmpty())
        rememberFolder(kind, QFileInfo(path).absolutePath());
    return path;
}

QString FileDialogService::saveFileName(const QString &caption, const QString &dir, const QString &filter)
{
    const QString kind = fileKind(filter);
    const QString path = showSave(caption, startPath(kind, dir), qtFilter(filter));
    if (!path.isEmpty())
        rememberFolder(kind, QFileInfo(path).absolutePath());
    return path;
}

QString FileDialogService::existingDirectory(const QString &caption, const QString &dir)
{
    const QString given = dir.trimmed();
    // An existing folder given by the caller is used directly; otherwise the "folder" kind's
    // memory or documents, with no suggested name.
    const QString start = !given.isEmpty() && QFileInfo(given).isDir() ? given : startPath(folderKind, {});
    const QString path = showDirectory(caption, start);
    if (!path.isEmpty())
        rememberFolder(folderKind, path);
    return path;
}

QString ScriptedFileDialogs::showOpen(const QString &caption, const QString &start, const QString &filter)
{
    return next({FileRequest::Kind::Open, caption, start, filter});
}

QString ScriptedFileDialogs::showSave(const QString &caption, const QString &start, const QString &filter)
{
    return next({FileRequest::Kind::Save, caption, start, filter});
}

QString ScriptedFileDialogs::showDirectory(const QString &caption, const QString &start)
{
    return next({FileRequest::Kind::Directory, caption, start, QString()});
}

QString ScriptedFileDialogs::next(const FileRequest &request)
{
    // Recorded before the empty check, so a dialog that throws still appears in captions() and
    // requests().
    m_captions << request.caption;
    m_requests << request;
    if (m_paths.isEmpty())
        throw std::logic_error("no path queued for the dialog: " + request.caption.toStdString());
    // A queued "" acts as a cancel, so the callers above remember nothing for it.
    return m_paths.takeFirst();
}

} // namespace Dialogs
