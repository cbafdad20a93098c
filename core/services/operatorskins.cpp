/*
 * Reads and writes the jxc_skin rows that tie each operator to a skin name. skinOf reads the
 * operator's row; when it has no name, it calls store inside a transaction of its own. store needs
 * an open transaction and either updates the existing row or inserts one.
 */
#include "operatorskins.h"

#include "db/connection.h"
#include "db/datamodule.h"
#include "db/sql.h"
#include "db/tx.h"

using namespace Qt::Literals::StringLiterals;

namespace OperatorSkins {

QString firstStored()
{
    return Db::getSqlValue(u"SELECT skin_name FROM jxc_skin ORDER BY id LIMIT 1"_s);
}

QString skinOf(const QString &operatorName, const QString &defaultSkin)
{
    const QString name = Db::getSqlValue(u"SELECT skin_name FROM jxc_skin WHERE a_name = ?"_s,
                                         {operatorName});
    if (!name.isEmpty())
        return name;
    // store requires an open Tx, so skinOf opens one here and commits it before returning the
    // default.
    Db::Tx tx;
    store(operatorName, defaultSkin);
    tx.commit();
    return defaultSkin;
}

void store(const QString &operatorName, const QString &skinName)
{
    Db::requireTx(Db::accountSet(), "OperatorSkins::store");
    if (Db::exists(u"SELECT 1 FROM jxc_skin WHERE a_name = ?"_s, {operatorName}))
        Db::execSql(u"UPDATE jxc_skin SET skin_name = ? WHERE a_name = ?"_s,
                    {skinName, operatorName});
    else
        Db::execSql(u"INSERT INTO jxc_skin (skin_name, a_name) VALUES (?, ?)"_s,
                    {skinName, operatorName});
}

} // namespace OperatorSkins
