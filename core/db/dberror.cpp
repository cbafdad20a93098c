/*
 * Builds the data layer's exception. When the SQLite code calls for it, the constructor swaps the
 * driver's text for the program's busy or disk-full text and keeps the driver's original apart. It
 * appends the file's name to the what() text except for those two messages. The query methods
 * classify an error from its kind and the primary part of its result code.
 */
#include "dberror.h"

#include <QFileInfo>

namespace {

QString composeText(const QString &message, const QString &file)
{
    if (file.isEmpty())
        return message;
    return message + QStringLiteral(" (") + QFileInfo(file).fileName() + u')';
}

bool isBusy(int code)
{
    // Extended codes keep the primary code in the low byte: 517 & 0xff is 5, Busy. The code -1,
    // meaning no code, is excluded by code >= 0.
    const int primary = code & 0xff;
    return code >= 0 && (primary == DbError::Busy || primary == DbError::Locked);
}

bool isFull(int code)
{
    return code >= 0 && (code & 0xff) == DbError::Full;
}

// The program's words for a busy database and a full disk replace the
// driver's: the user can act on them, and nothing was written either way.
QString shownMessage(const QString &message, int code, DbError::Source source)
{
    // Only driver texts are replaced; a program error carrying a busy code keeps its own message.
    if (source != DbError::Source::Driver)
        return message;
    if (isBusy(code))
        return DbError::busyText();
    if (isFull(code))
        return DbError::diskFullText();
    return message;
}

DbError::Source shownSource(int code, DbError::Source source)
{
    // A replaced message is the program's words, so the source becomes Program and the handler
    // shows it as written, not lower-cased.
    return isBusy(code) || isFull(code) ? DbError::Source::Program : source;
}

} // namespace

const QString &DbError::busyText()
{
    static const QString text = QStringLiteral("数据库正忙，请稍后再试！");
    return text;
}

const QString &DbError::diskFullText()
{
    static const QString text = QStringLiteral("磁盘空间不足，操作未完成！");
    return text;
}

// The base text is built from the arguments, since the base is built before any member. m_message
// reads `message` before m_driverMessage moves from it, which holds only because of the order the
// members are declared in. A busy or full error's what() has no file name; any other gets one,
// e.g. "no such table (jxc.db)".
DbError::DbError(Kind kind, QString routine, QString message, QString sql, int code, QString file,
                 Source source)
    : std::runtime_error(isBusy(code) || isFull(code)
                             ? shownMessage(message, code, source).toStdString()
                             : composeText(shownMessage(message, code, source), file).toStdString())
    , m_kind(kind)
    , m_routine(std::move(routine))
    , m_message(shownMessage(message, code, source))
    , m_sql(std::move(sql))
    , m_code(code)
    , m_file(std::move(file))
    , m_source(shownSource(code, source))
    , m_driverMessage(source == Source::Driver ? std::move(message) : QString())
{
}

bool DbError::busy() const
{
    return isBusy(m_code);
}

bool DbError::diskFull() const
{
    return isFull(m_code);
}

bool DbError::fileUnusable() const
{
    const int primary = m_code & 0xff;
    // Busy and full are ruled out first, so an open that timed out, raised with Kind::Open, is not
    // taken for a damaged file.
    if (busy() || diskFull())
        return false;
    return m_kind == Kind::Open || primary == NotADatabase || primary == Corrupt
        || primary == CantOpen;
}

QString DbError::text() const
{
    // A busy database or a full disk is told in the program's words alone.
    if (m_message == busyText() || m_message == diskFullText())
        return m_message;
    return composeText(m_message, m_file);
}
