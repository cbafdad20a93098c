#pragma once

#include <QStringList>

// The first start of a program folder: the catalogue data/codeinfo.db with
// its built-in account set "100001", and that set's database data/jxc.db
// with every table, are created when missing. Existing files are never
// touched. A file whose creation fails is removed again, so the next start
// tries afresh instead of finding half a database.
namespace FirstStart {

// Creates what is missing; returns the file names created.
QStringList ensureDatabases();

// ensureDatabases(), then the built-in account set is opened.
void openBuiltInSet();

} // namespace FirstStart
