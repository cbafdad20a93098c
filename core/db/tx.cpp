/*
 * Nests transactions on a connection by depth: the outermost Tx runs BEGIN IMMEDIATE, each inner
 * one a savepoint named after its level, and the connection's txDepth counts the open ones. A Tx
 * commits only when commit() is called while it is the innermost; a Tx destroyed without commit
 * rolls back its own level. requireTx lets the write routines refuse to run when no Tx is open.
 */
#include "tx.h"

#include "connection.h"
#include "datamodule.h"
#include "dberror.h"

#include "statementcache.h"

namespace Db {

namespace {

void run(Connection &connection, const QString &sql)
{
    runControl(connection, sql, "Tx");
}

QString savepoint(int level)
{
    // The level gives each nested savepoint its own name: level 2 and level 3 never share one.
    return QStringLiteral("palvex_sp%1").arg(level);
}

} // namespace

Tx::Tx()
    : Tx(accountSet())
{
}

Tx::Tx(Connection &connection)
    : m_connection(connection)
{
    begin();
}

void Tx::begin()
{
    // With depth 0 this Tx is level 1 and begins; a Tx opened inside it is level 2 and sets a
    // savepoint. Depth is raised only after the statement ran, so a failed BEGIN leaves it
    // unchanged.
    m_level = m_connection.txDepth() + 1;
    run(m_connection, m_level == 1 ? QStringLiteral("BEGIN IMMEDIATE")
                                   : QStringLiteral("SAVEPOINT ") + savepoint(m_level));
    m_connection.setTxDepth(m_level);
}

void Tx::commit()
{
    if (m_done)
        throw DbError(DbError::Kind::Usage, QStringLiteral("Tx::commit"),
                      QStringLiteral("the transaction has ended already"));
    // Inner Tx objects must commit or end first.
    if (m_connection.txDepth() != m_level)
        throw DbError(DbError::Kind::Usage, QStringLiteral("Tx::commit"),
                      QStringLiteral("an inner transaction is still open"));
    run(m_connection, m_level == 1 ? QStringLiteral("COMMIT")
                                   : QStringLiteral("RELEASE ") + savepoint(m_level));
    m_done = true;
    m_connection.setTxDepth(m_level - 1);
}

Tx::~Tx()
{
    if (m_done)
        return;
    // Defensive: the connection was closed under an open guard.
    if (!m_connection.isOpen() || m_connection.txDepth() < m_level) {
        return;
    }
    try {
        if (m_level == 1) {
            run(m_connection, QStringLiteral("ROLLBACK"));
        } else {
            // ROLLBACK TO keeps the savepoint open, so RELEASE follows to remove it.
            run(m_connection, QStringLiteral("ROLLBACK TO ") + savepoint(m_level));
            run(m_connection, QStringLiteral("RELEASE ") + savepoint(m_level));
        }
    } catch (...) {
        // A failed rollback cannot be reported from a destructor; SQLite
        // rolls an unfinished transaction back when the file is next opened.
    }
    // Lowered even when the rollback threw, so the depth stays in step with the levels still open.
    m_connection.setTxDepth(m_level - 1);
}

bool Tx::isOpen(const Connection &connection)
{
    return connection.txDepth() > 0;
}

void requireTx(const Connection &connection, const char *routine)
{
    if (!Tx::isOpen(connection))
        throw DbError(DbError::Kind::Usage, QString::fromLatin1(routine),
                      QStringLiteral("a write outside a transaction"), {}, -1, connection.path());
}

} // namespace Db
