/*
 * Keeps a single DataModule in a file-level pointer: the constructor refuses a second one and the
 * destructor clears the pointer, so instance() and the free functions work only while one lives.
 * The module owns two connections and the named shared queries, each bound at registration to one
 * of them. accountSet() first looks for a thread-local connection set by ThreadAccountSet guards,
 * which nest by restoring the previous one.
 */
#include "datamodule.h"

#include "../apppaths.h"
#include "connection.h"
#include "dberror.h"
#include "sharedquery.h"

#include <map>

namespace Db {

namespace {
DataModule *theInstance = nullptr;
}

struct DataModule::Queries
{
    std::map<QString, std::unique_ptr<SharedQuery>> byName;
};

DataModule::DataModule()
    : m_accountSet(std::make_unique<Connection>(QStringLiteral("account")))
    , m_catalogue(std::make_unique<Connection>(QStringLiteral("catalogue")))
    , m_queries(std::make_unique<Queries>())
{
    if (theInstance)
        throw DbError(DbError::Kind::Usage, QStringLiteral("DataModule"),
                      QStringLiteral("a data module exists already"));
    theInstance = this;
}

DataModule::~DataModule()
{
    closeExcelConn();
    // The shared queries are destroyed while the connections they were built on still exist; each
    // connection then closes in its own destructor.
    m_queries.reset();
    m_accountSet.reset();
    m_catalogue.reset();
    theInstance = nullptr;
}

DataModule &DataModule::instance()
{
    if (!theInstance)
        throw DbError(DbError::Kind::Usage, QStringLiteral("DataModule"),
                      QStringLiteral("no data module"));
    return *theInstance;
}

bool DataModule::exists()
{
    return theInstance != nullptr;
}

void DataModule::registerQuery(const QString &name, const QString &designSql, Target target)
{
    // Registering a name twice keeps the first query; the later design statement and target are
    // silently ignored.
    if (m_queries->byName.count(name))
        return;
    Connection &connection = target == Target::Catalogue ? *m_catalogue : *m_accountSet;
    m_queries->byName.emplace(name, std::make_unique<SharedQuery>(name, designSql, connection));
}

SharedQuery &DataModule::query(const QString &name)
{
    const auto it = m_queries->byName.find(name);
    if (it == m_queries->byName.end())
        throw DbError(DbError::Kind::Usage, QStringLiteral("query"),
                      QStringLiteral("no shared query named ") + name);
    return *it->second;
}

void DataModule::setExcelConn(const QString &path)
{
    m_excelPath = path;
}

void DataModule::closeExcelConn()
{
    m_excelPath.clear();
}

namespace {
// Each thread has its own pointer, null by default, so a thread without a guard falls through to
// the data module's connection.
thread_local Connection *threadAccountSet = nullptr;
} // namespace

ThreadAccountSet::ThreadAccountSet(Connection &connection)
    : m_previous(threadAccountSet)
{
    threadAccountSet = &connection;
}

ThreadAccountSet::~ThreadAccountSet()
{
    threadAccountSet = m_previous;
}

Connection &accountSet()
{
    if (threadAccountSet)
        return *threadAccountSet;
    return DataModule::instance().accountSet();
}

Connection &catalogue()
{
    return DataModule::instance().catalogue();
}

void openAccountSet(const QString &fileName)
{
    // The name is taken relative to data/ under the root without checking it; open() closes the
    // old file first, which emits aboutToClose.
    accountSet().open(AppPaths::dataFile(fileName));
}

void openCatalogue()
{
    catalogue().open(AppPaths::dataFile(QString::fromLatin1(catalogueFile)));
}

void closeCatalogue()
{
    catalogue().close();
}

SharedQuery &query(const QString &name)
{
    return DataModule::instance().query(name);
}

} // namespace Db
