#pragma once

namespace Db {

class Connection;

// One user command, one transaction. The outermost guard on a connection runs
// BEGIN IMMEDIATE (the write lock is taken at once, so two processes never
// interleave a command); nested guards are savepoints. The destructor rolls
// back unless commit() ran, so an exception anywhere leaves nothing half
// written. Ask the user's questions before opening a guard.
class Tx
{
public:
    Tx();                              // on the account set
    explicit Tx(Connection &connection);
    ~Tx();
    Tx(const Tx &) = delete;
    Tx &operator=(const Tx &) = delete;

    void commit();

    static bool isOpen(const Connection &connection);

private:
    void begin();
    Connection &m_connection;
    int m_level = 0;       // 1 for the outermost guard
    bool m_done = false;
};

// Throws DbError (kind Usage) naming `routine` when no Tx is open on the
// connection: every routine that writes to the books calls it first.
void requireTx(const Connection &connection, const char *routine);

} // namespace Db
