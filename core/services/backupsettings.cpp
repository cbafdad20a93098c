/*
 * Reads and writes the backup settings row of jxc_backup on the open account set's connection.
 * load takes the first row by id. save and saveFolderAndExit each refuse to run outside a
 * transaction on that set, so their changes are committed or dropped as one.
 */
#include "backupsettings.h"

#include "db/datamodule.h"
#include "db/sql.h"
#include "db/tx.h"
#include "services/session.h"

using namespace Qt::Literals::StringLiterals;

namespace BackupSettings {

std::optional<Settings> load()
{
    const Db::Rows rows = Db::openQuerySelect(
        u"select back_auto, back_sj, back_days, back_path, back_exit from jxc_backup "
        u"order by id limit 1"_s);
    if (rows.isEmpty())
        return std::nullopt;
    const Db::Row row = rows[0];
    Settings s;
    s.autoBackup = Session::isTrue(row.text(u"back_auto"_s));
    s.hours = int(row.integer(u"back_sj"_s));
    s.days = int(row.integer(u"back_days"_s));
    s.path = row.text(u"back_path"_s);
    s.onExit = Session::isTrue(row.text(u"back_exit"_s));
    return s;
}

void save(const Settings &settings)
{
    Db::requireTx(Db::accountSet(), "BackupSettings::save");
    const QString path = settings.path.trimmed();
    // Every row is deleted before the insert, so a successful save leaves a single row.
    Db::execSql(u"delete from jxc_backup"_s);
    Db::execSql(u"insert into jxc_backup (back_auto, back_exit, back_sj, back_days, back_path) "
                u"values (?, ?, ?, ?, ?)"_s,
                {settings.autoBackup ? 1 : 0, settings.onExit ? 1 : 0, settings.hours,
                 settings.days, path.size() <= maxPathLength ? path : QString()});
}

void saveFolderAndExit(const QString &path, bool onExit)
{
    Db::requireTx(Db::accountSet(), "BackupSettings::saveFolderAndExit");
    // The row changed is the first by id, the same one load reads. An empty id means the table has
    // no row yet.
    const QString id = Db::getSqlValue(u"select id from jxc_backup order by id limit 1"_s);
    if (id.isEmpty()) {
        Db::execSql(u"insert into jxc_backup (back_auto, back_exit, back_sj, back_days, back_path) "
                    u"values (0, ?, 1, 7, ?)"_s,
                    {onExit ? 1 : 0, path.trimmed()});
        return;
    }
    Db::execSql(u"update jxc_backup set back_path = ?, back_exit = ? where id = ?"_s,
                {path.trimmed(), onExit ? 1 : 0, id.toLongLong()});
}

} // namespace BackupSettings
