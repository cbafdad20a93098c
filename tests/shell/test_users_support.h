/*
 * Gives the user tests two helpers: exec runs one statement in its own committed transaction, and
 * child finds a named widget and fails the test when none is found.
 */
#pragma once

#include "db/sql.h"
#include "db/tx.h"
#include "fixture.h"
#include "modalscript.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <utility>


namespace UsersTest {

inline void exec(const QString &sql, const Db::Params &params = {})
{
    Db::Tx tx;
    Db::execSql(sql, params);
    tx.commit();
}

template<class W>
W *child(QWidget *window, const QString &name)
{
    W *w = window->findChild<W *>(name);
    EXPECT_NE(w, nullptr) << name.toStdString();
    return w;
}

} // namespace UsersTest
