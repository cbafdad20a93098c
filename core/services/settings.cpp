/*
 * Reads and writes the account set's company row and its single jxc_xtcs parameter row for the
 * settings window, and uses the schema registry for column widths and defaults. saveValue is the
 * window's save path: it checks the name and short name, then, in one transaction, updates or
 * inserts the company row and rebuilds the parameter row. rewriteParameters starts from the stored
 * row and lays the window's values over it, except for the carried columns. It then derives the
 * dependent values from their switches and deletes and reinserts the row. restoreDefaults has the
 * schema create the parameter table again and writes the previously stored version back into it.
 */
#include "settings.h"

#include "db/connection.h"
#include "db/datamodule.h"
#include "db/dberror.h"
#include "db/numbers.h"
#include "db/rows.h"
#include "db/sql.h"
#include "db/tx.h"
#include "schema/schema.h"
#include "services/session.h"
#include "services/text.h"

#include <QRegularExpression>
#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace {

const QString companyTable = u"jxc_company"_s;
const QString parameterTable = u"jxc_xtcs"_s;

// The company fields in the window's order, with the length the window
// keeps of each (0: the column's width alone).
struct CompanyField
{
    QString column;
    int ownLimit;
    // The Company member this column is read into and written from.
    QString Settings::Company::*value;
};

// The order must match the placeholders of the update and the insert in updateCompany (name, short
// name, telephone, address), because their values are appended in this order.
const CompanyField companyFields[] = {
    {u"c_name"_s, 32, &Settings::Company::name},
    {u"c_jc"_s, 16, &Settings::Company::shortName},
    {u"c_tele"_s, 0, &Settings::Company::tele},
    {u"c_address"_s, 100, &Settings::Company::address},
};

// Not the window's to change: the schema version and the hidden payment
// values always come from the stored row.
const QString versionColumn = u"cs_employdate"_s;
const QString scanPayColumn = u"cs_wxzf"_s;
const QString merchantIdColumn = u"cs_mchid"_s;
const QString merchantKeyColumn = u"cs_key"_s;

// Columns whose value follows from a switch beside them.
const QString roundTotalsColumn = u"cs_zjews"_s;
// cs_jews is forced to 0 when cs_zjews is off; cs_zdzk is forced to 0 when cs_jhzk is off or the
// rate is negative.
const QString totalDecimalsColumn = u"cs_jews"_s;
const QString discountsColumn = u"cs_jhzk"_s;
const QString minDiscountColumn = u"cs_zdzk"_s;

// Columns whose value from the window rewriteParameters ignores, keeping the stored or default
// one. The match is exact, so callers pass lower-case names, as rewriteParameters does.
bool isCarried(const QString &column)
{
    return column == versionColumn || column == scanPayColumn || column == merchantIdColumn
        || column == merchantKeyColumn;
}

// Matches case-insensitively, so "CS_KC" finds cs_kc; the pointer points into the registry's
// table.
const Schema::Column *findColumn(const Schema::Table &table, const QString &column)
{
    for (const Schema::Column &c : table.columns) {
        if (c.name.compare(column, Qt::CaseInsensitive) == 0)
            return &c;
    }
    return nullptr;
}

// The value of a column in the default row of a new set; null when the
// registry gives none.
QVariant defaultValue(const Schema::Table &table, const QString &column)
{
    // Only the first default row is used, and the column is found by its position in
    // defaults.columns.
    if (table.defaults.rows.isEmpty())
        return {};
    for (qsizetype i = 0; i < table.defaults.columns.size(); ++i) {
        if (table.defaults.columns.at(i).compare(column, Qt::CaseInsensitive) == 0)
            return table.defaults.rows.first().value(i);
    }
    return {};
}

// A value as it is stored: flags 1/0, everything else as given.
QVariant storedForm(const QVariant &value)
{
    // true becomes 1 and false becomes 0; ints and texts are stored exactly as given.
    if (value.typeId() == QMetaType::Bool)
        return value.toBool() ? 1 : 0;
    return value;
}

bool flagSet(const QVariant &value)
{
    // Uses the same off texts as the forms, through Session::isTrue on the value's text.
    return Session::isTrue(Db::valueText(value));
}

QVariant trimmedText(const QVariant &value)
{
    // Null stays null instead of becoming empty text, so a NULL merchant id is written back as
    // NULL.
    if (value.isNull())
        return value;
    return Db::valueText(value).trimmed();
}

} // namespace

namespace Settings {

int textWidth(const QString &table, const QString &column)
{
    // The width comes from the type declared in the schema registry, not from the database file.
    const Schema::Column *c = findColumn(Schema::table(table), column);
    if (!c)
        throw DbError(DbError::Kind::Usage, u"textWidth"_s,
                      u"no column "_s + column + u" in "_s + table);
    // Only varchar(n) or nvarchar(n), in any case, give a width: "nvarchar(32)" gives 32, while
    // "text" or a bare "varchar" give 0.
    static const QRegularExpression sized(u"^n?varchar\\((\\d+)\\)$"_s,
                                          QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = sized.match(c->type.trimmed());
    return m.hasMatch() ? m.captured(1).toInt() : 0;
}

int companyMaxLength(const QString &column)
{
    // c_name in a column of width 50 gives min(32, 50) = 32. c_tele, whose own limit is 0, gives
    // its width alone, and so does a column not in companyFields.
    const int width = textWidth(companyTable, column);
    for (const CompanyField &f : companyFields) {
        if (f.column == column && f.ownLimit > 0)
            return width > 0 ? std::min(f.ownLimit, width) : f.ownLimit;
    }
    return width;
}

Company readCompany()
{
    const Db::Rows rows = Db::openQuerySelect(
        u"select c_name, c_jc, c_tele, c_address from jxc_company order by id limit 1"_s);
    Company company;
    // With no company row, an empty Company is returned.
    if (rows.isEmpty())
        return company;
    for (const CompanyField &f : companyFields)
        company.*f.value = rows[0].text(f.column);
    return company;
}

QString storedCompanyText(const QString &column, const QString &typed)
{
    // Trims, sanitizes, then cuts to the allowed length: with a limit of 16, a 20-character short
    // name keeps its first 16 characters.
    const QString text = Text::sanitizeTextLight(typed.trimmed());
    const int length = companyMaxLength(column);
    return length > 0 ? text.left(length) : text;
}

bool companyComplete(const Company &typed)
{
    // Only the name and short name are required; whitespace alone counts as empty.
    return !typed.name.trimmed().isEmpty() && !typed.shortName.trimmed().isEmpty();
}

void updateCompany(const Company &typed)
{
    updateCompany(typed, Db::accountSet());
}

void updateCompany(const Company &typed, Db::Connection &connection)
{
    // The check uses the connection given, so writing through another connection needs a
    // transaction open there.
    Db::requireTx(connection, "updateCompany");
    Db::Params values;
    for (const CompanyField &f : companyFields)
        values << storedCompanyText(f.column, typed.*f.value);
    // No condition: the set keeps one company row, and should it hold more,
    // each prints the same company.
    const int changed = Db::execSql(
        connection, u"update jxc_company set c_name=?, c_jc=?, c_tele=?, c_address=?"_s, values);
    // The update has no condition, so zero changed rows means the table is empty; the first
    // company row is then inserted with c_sn '100001'.
    if (changed == 0) {
        Db::execSql(connection, u"insert into jxc_company (c_sn, c_name, c_jc, c_tele, c_address) "
                    "values ('100001', ?, ?, ?, ?)"_s,
                    values);
    }
}

Parameters readParameters()
{
    const Db::Rows rows = Db::openQuerySelect(u"select * from jxc_xtcs order by id limit 1"_s);
    Parameters values;
    if (rows.isEmpty())
        return values;
    // Keys are lower-cased column names, and id is left out, so callers look up "cs_kc" whatever
    // case the table declared.
    for (int i = 0; i < rows.columns().size(); ++i) {
        const QString column = rows.columns().at(i).toLower();
        if (column != u"id"_s)
            values.insert(column, rows.cell(0, i));
    }
    return values;
}

void rewriteParameters(const Parameters &values)
{
    Db::Connection &connection = Db::accountSet();
    Db::requireTx(connection, "rewriteParameters");
    const Schema::Table &definition = Schema::table(parameterTable);
    // Every key is checked against the schema before anything is read or written, so one unknown
    // key rejects the whole save.
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        if (!findColumn(definition, it.key()))
            throw DbError(DbError::Kind::Usage, u"rewriteParameters"_s,
                          it.key() + u" is not a system parameter"_s);
    }

    // The new row starts as the stored one, column by column as the table
    // has them now, so nothing the window does not show is lost.
    const Db::Rows stored = Db::openQuerySelect(
        connection, u"select * from jxc_xtcs order by id limit 1"_s);
    QStringList columns;
    QHash<QString, QVariant> row;
    // With no stored row, the columns still come from the select's column list, and each takes the
    // registry default.
    for (int i = 0; i < stored.columns().size(); ++i) {
        const QString column = stored.columns().at(i).toLower();
        if (column == u"id"_s)
            continue;
        columns << column;
        row.insert(column, stored.isEmpty() ? defaultValue(definition, column)
                                            : stored.cell(0, i));
    }

    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        const QString column = it.key().toLower();
        // A carried column keeps the stored or default value gathered above, whatever the window
        // sent.
        if (isCarried(column))
            continue;
        if (!columns.contains(column))
            columns << column; // a set not yet upgraded: the insert fails and says so
        row.insert(column, storedForm(it.value()));
    }

    // The merchant id and key are carried but still trimmed, so stored surrounding spaces are
    // dropped on every save.
    row.insert(merchantIdColumn, trimmedText(row.value(merchantIdColumn)));
    row.insert(merchantKeyColumn, trimmedText(row.value(merchantKeyColumn)));
    // With rounding off, cs_jews is written as 0 whatever the window sent: cs_zjews "0" with
    // cs_jews "3" stores 0.
    if (!flagSet(row.value(roundTotalsColumn)))
        row.insert(totalDecimalsColumn, 0);
    // A rate of "-0.5" is negative and becomes 0; a non-numeric text reads 0.0 and is kept as it
    // is.
    if (!flagSet(row.value(discountsColumn)) || row.value(minDiscountColumn).toDouble() < 0)
        row.insert(minDiscountColumn, 0);

    QStringList marks;
    Db::Params params;
    for (const QString &column : columns) {
        // Column names are built into the SQL text, so each is checked as an identifier; the
        // values go in as bound parameters in the same column order.
        Db::requireIdentifier(column, "rewriteParameters");
        marks << u"?"_s;
        params << row.value(column);
    }
    // Delete and then insert leaves exactly one row, and both run inside the transaction requireTx
    // demanded above.
    Db::execSql(connection, u"delete from jxc_xtcs"_s);
    Db::execSql(connection, u"insert into jxc_xtcs ("_s + columns.join(u',') + u") values ("_s
                                + marks.join(u',') + u')',
                params);
}

void saveValue(const Company &company, const Parameters &values)
{
    // The check runs before the transaction opens, so a missing name changes nothing.
    if (!companyComplete(company))
        throw DbError(DbError::Kind::Usage, u"saveValue"_s,
                      u"the company name and short name are required"_s);
    // The company and the parameters commit together; an exception from either leaves tx
    // uncommitted.
    Db::Tx tx;
    updateCompany(company);
    rewriteParameters(values);
    tx.commit();
}

void restoreDefaults()
{
    Db::Connection &connection = Db::accountSet();
    Db::Tx tx(connection);
    // The version is read before the table is created again and written back after it, so
    // restoring the defaults leaves the set's schema version as it was.
    const QString version = Db::getSqlValue(
        connection, u"select cs_employdate from jxc_xtcs order by id limit 1"_s);
    Schema::createTable(connection, parameterTable);
    // An update without a condition sets the version on every row that createTable left.
    Db::execSql(connection, u"update jxc_xtcs set cs_employdate=?"_s, {version});
    tx.commit();
}

} // namespace Settings
