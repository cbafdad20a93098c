#pragma once

#include <QObject>
#include <QString>
#include <memory>

namespace Db {

class Connection;
class SharedQuery;

enum class Target {
    AccountSet, // the open account set, data/<file>
    Catalogue   // the account-set catalogue, data/codeinfo.db
};

// The process-wide data module: the connection to the open account set, the
// connection to the catalogue, the spreadsheet being imported and the named
// shared queries that windows bind their grids to. One instance lives for the
// whole run (tests make one per fixture); the free functions below reach it.
class DataModule : public QObject
{
    Q_OBJECT
public:
    DataModule();
    ~DataModule() override;

    static DataModule &instance();
    static bool exists();

    Connection &accountSet() { return *m_accountSet; }
    Connection &catalogue() { return *m_catalogue; }

    // Named shared queries, registered by the parts of the program that own
    // them (name, design statement, connection).
    void registerQuery(const QString &name, const QString &designSql = {},
                       Target target = Target::AccountSet);
    SharedQuery &query(const QString &name);

    // The spreadsheet being imported (its reader is Sheet::setExcelConn).
    void setExcelConn(const QString &path);
    void closeExcelConn();
    const QString &excelPath() const { return m_excelPath; }

private:
    std::unique_ptr<Connection> m_accountSet;
    std::unique_ptr<Connection> m_catalogue;
    struct Queries;
    std::unique_ptr<Queries> m_queries;
    QString m_excelPath;
};

Connection &accountSet();
Connection &catalogue();

// Long work on a thread of its own (a large import) reads and writes through
// a connection of that thread: while a guard lives, accountSet() on the
// thread that made it returns `connection`, so every routine the work calls
// uses it. Other threads are not affected.
class ThreadAccountSet
{
public:
    explicit ThreadAccountSet(Connection &connection);
    ~ThreadAccountSet();
    ThreadAccountSet(const ThreadAccountSet &) = delete;
    ThreadAccountSet &operator=(const ThreadAccountSet &) = delete;

private:
    Connection *m_previous;
};

// Opens data/<fileName> as the account set. Every shared query and model on
// the old file is reset first.
void openAccountSet(const QString &fileName);
// Opens / closes data/codeinfo.db.
void openCatalogue();
void closeCatalogue();

SharedQuery &query(const QString &name);

// The file names the program keeps in data/.
inline constexpr const char *builtInDatabaseFile = "jxc.db";
inline constexpr const char *catalogueFile = "codeinfo.db";

} // namespace Db
