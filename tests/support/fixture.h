#pragma once

#include "db/datamodule.h"
#include "dialogs.h"

#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>

// Failures print QStrings as text.
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}
inline void PrintTo(const QStringList &l, std::ostream *os)
{
    *os << '[' << l.join(QStringLiteral(", ")).toStdString() << ']';
}

class QWidget;

namespace Db {
class Connection;
}

// Saves a picture of the widget under the build folder's screenshots/ for
// people to look at; screenshots are never compared.
void saveScreenshot(QWidget &widget, const QString &name);

// A fresh program folder for each test: PALVEX_HOME points at a temporary
// folder whose path holds a blank, '#' and Chinese (so every test also proves
// the paths reach SQLite intact), the clock is fixed at 2026-12-12 10:00:00,
// message boxes and file dialogs are scripted, and a data module exists.
class HomeTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    QString home() const;
    // Creates an empty data/jxc.db, opens it as the account set and runs the
    // statements in one transaction: for tests of the data layer itself.
    void openScratchSet(const QStringList &statements);
    // Writes `bytes` to a file under the home folder, creating folders.
    void writeFile(const QString &relative, const QByteArray &bytes);

    std::unique_ptr<QTemporaryDir> m_home;
    std::unique_ptr<Db::DataModule> m_dataModule;
    Dialogs::ScriptedMessages m_messages;
    Dialogs::ScriptedFileDialogs m_files;
};

// HomeTest with the built-in account set created and open.
class AccountSetTest : public HomeTest
{
protected:
    void SetUp() override;
    // The session of admin (role 100001) on the built-in set 总店, as after
    // a login: product info, no hand-over values, the set's settings read.
    void signInAsAdmin();
};

namespace TestDb {

// Every table's definition and rows, and every index, as text: two equal
// dumps mean two equal databases.
QString dump(Db::Connection &connection);
bool integrityOk(Db::Connection &connection);
// The names of the columns of a table, in order.
QStringList columnNames(Db::Connection &connection, const QString &table);

} // namespace TestDb
