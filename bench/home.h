#pragma once

// The program folder the benchmarks of one program share: a temporary
// folder made the program's home, with the built-in account set created
// (every table of the books) and opened. Made on first use.

#include "apppaths.h"
#include "db/datamodule.h"
#include "schema/firststart.h"

#include <QTemporaryDir>

namespace Bench {

struct ProgramFolder
{
    QTemporaryDir dir;
    Db::DataModule dataModule;
    ProgramFolder()
    {
        qputenv("PALVEX_HOME", dir.path().toUtf8());
        AppPaths::reset();
        FirstStart::openBuiltInSet();
    }
};

inline ProgramFolder &programFolder()
{
    static ProgramFolder folder;
    return folder;
}

} // namespace Bench
