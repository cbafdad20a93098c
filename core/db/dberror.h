#pragma once

#include <QString>
#include <stdexcept>

// The one error type of the data layer. It names the routine that failed, the
// statement (when there was one), SQLite's result code and the database file,
// so the application-wide handler can tell a damaged built-in account set
// (which ends the program) from any other failure (which is only shown).
// It also says whose words the message is: the database driver's (SQLite's
// own text, which the handler shows lower-cased) or this program's (shown
// as written).
class DbError : public std::runtime_error
{
public:
    enum class Kind {
        Open,        // the database file could not be opened or is not a database
        Statement,   // a statement failed
        Usage        // the program broke a rule of the data layer (no transaction, bad name)
    };

    enum class Source {
        Program,     // a text of this program
        Driver       // the database driver's own text
    };

    // SQLite primary result codes the program tests for.
    static constexpr int Busy = 5;
    static constexpr int Locked = 6;
    static constexpr int Corrupt = 11;
    static constexpr int Full = 13;
    static constexpr int CantOpen = 14;
    static constexpr int NotADatabase = 26;

    // What the user is told when another process holds the write lock
    // longer than the busy timeout, and when the disk is full. The driver's
    // words for these ("database is locked", "database or disk is full")
    // are replaced by these texts of the program.
    static const QString &busyText();
    static const QString &diskFullText();

    // A driver error whose code is SQLITE_BUSY, SQLITE_LOCKED or SQLITE_FULL
    // carries busyText() or diskFullText() as a text of the program; the
    // driver's message stays in driverMessage().
    DbError(Kind kind, QString routine, QString message, QString sql = {}, int code = -1,
            QString file = {}, Source source = Source::Program);

    Kind kind() const { return m_kind; }
    const QString &routine() const { return m_routine; }
    const QString &message() const { return m_message; }
    const QString &sql() const { return m_sql; }
    int code() const { return m_code; }
    const QString &file() const { return m_file; }
    Source source() const { return m_source; }
    bool fromDriver() const { return m_source == Source::Driver; }
    // The driver's own message, also when message() is the program's text.
    const QString &driverMessage() const { return m_driverMessage; }
    // Another process held the database longer than the busy timeout.
    bool busy() const;
    // The disk (or the file system's quota) had no room for the write.
    bool diskFull() const;

    // The file is unusable as a database: it cannot be opened, is not a
    // database or is damaged.
    bool fileUnusable() const;

    // What a user is shown: the driver's message and the file's name.
    QString text() const;

private:
    Kind m_kind;
    QString m_routine;
    QString m_message;
    QString m_sql;
    int m_code;
    QString m_file;
    Source m_source;
    QString m_driverMessage;
};
