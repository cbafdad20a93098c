// A second process for the tests of restores, first starts and adding and
// deleting account sets. With PALVEX_KILL_AT set ("step" or "step#n") it
// kills itself with SIGKILL when the routine it runs passes that named step
// (the n-th time), as a kill at that moment would; the step "write" is every
// statement that writes, so "write#n" kills in the middle of a transaction.
// Only this test program reads the variable.
//
//   filechild restore <backup file> <target file name> [open]
//       restores over data/<target>; "open" opens the target as the
//       account set first, as the backup window does
//   filechild firststart
//       the first start: the databases created and the built-in set opened
//   filechild addset <name>
//       adds an account set; prints its code
//   filechild deleteset <code>
//       deletes the account set of that code
//   filechild hold <database file>
//       keeps the file open (and writes a row to jxc_log when "write" is
//       typed) until its input ends; prints "ready" once it is open
#include "db/connection.h"
#include "db/datamodule.h"
#include "db/dberror.h"
#include "db/filecopy.h"
#include "db/sql.h"
#include "db/tx.h"
#include "schema/firststart.h"
#include "services/accountsets.h"
#include "services/restore.h"

#include <QCoreApplication>
#include <csignal>
#include <cstdio>
#include <iostream>
#include <string>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    // "step" kills at the first passing of the step, "step#n" at the n-th.
    const QByteArray killAt = qgetenv("PALVEX_KILL_AT");
    if (!killAt.isEmpty()) {
        const QList<QByteArray> parts = killAt.split('#');
        const QByteArray step = parts[0];
        const int passing = parts.size() > 1 ? parts[1].toInt() : 1;
        Db::setFileStepHook([step, passing, count = 0](const char *passed) mutable {
            if (step == passed && ++count == passing)
                std::raise(SIGKILL);
        });
        if (step == "write")
            Db::setWriteHook([passing, count = 0](const QString &) mutable {
                if (++count == passing)
                    std::raise(SIGKILL);
            });
    }
    try {
        Db::DataModule dataModule;
        if (args.value(0) == QLatin1String("restore") && args.size() >= 3) {
            if (args.value(3) == QLatin1String("open"))
                Db::openAccountSet(args[2]);
            const QString reason = Restore::restoreDatabase(args[1], args[2]);
            std::printf("%s\n", reason.toUtf8().constData());
            return reason.isEmpty() ? 0 : 2;
        }
        if (args.value(0) == QLatin1String("firststart")) {
            FirstStart::openBuiltInSet();
            return 0;
        }
        if (args.value(0) == QLatin1String("addset") && args.size() >= 2) {
            Db::openCatalogue();
            std::printf("%s\n", AccountSets::addAccountSet(args[1], {}).toUtf8().constData());
            return 0;
        }
        if (args.value(0) == QLatin1String("deleteset") && args.size() >= 2) {
            Db::openCatalogue();
            const QString id = Db::getSqlValue(
                Db::catalogue(), QStringLiteral("select id from jxc_xtzt where zt_sn = ?"), {args[1]});
            AccountSets::deleteAccountSet(id.toLongLong());
            return 0;
        }
        if (args.value(0) == QLatin1String("hold") && args.size() >= 2) {
            Db::Connection connection(QStringLiteral("hold"));
            connection.open(args[1]);
            Db::getSqlValue(connection, QStringLiteral("select count(*) from sqlite_master"));
            std::printf("ready\n");
            std::fflush(stdout);
            std::string line;
            while (std::getline(std::cin, line)) {
                if (line == "write") {
                    Db::Tx tx(connection);
                    Db::execSql(connection,
                                QStringLiteral("insert into jxc_log (log_note) values ('另一个程序')"));
                    tx.commit();
                    std::printf("written\n");
                    std::fflush(stdout);
                }
            }
            return 0;
        }
    } catch (const DbError &e) {
        std::fprintf(stderr, "%s\n", e.text().toUtf8().constData());
        return 3;
    }
    std::fprintf(stderr, "usage: filechild restore|firststart|addset|deleteset|hold ...\n");
    return 1;
}
