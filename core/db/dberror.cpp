#include "dberror.h"

#include <QFileInfo>

namespace {
QString composeText(const QString &message, const QString &file)
{
    if (file.isEmpty())
        return message;
    return message + QStringLiteral(" (") + QFileInfo(file).fileName() + u')';
}
} // namespace

DbError::DbError(Kind kind, QString routine, QString message, QString sql, int code, QString file,
                 Source source)
    : std::runtime_error(composeText(message, file).toStdString())
    , m_kind(kind)
    , m_routine(std::move(routine))
    , m_message(std::move(message))
    , m_sql(std::move(sql))
    , m_code(code)
    , m_file(std::move(file))
    , m_source(source)
{
}

bool DbError::fileUnusable() const
{
    const int primary = m_code & 0xff;
    return m_kind == Kind::Open || primary == NotADatabase || primary == Corrupt
        || primary == CantOpen;
}

QString DbError::text() const
{
    return composeText(m_message, m_file);
}
