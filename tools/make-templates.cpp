// Writes the import templates shipped in resources/模板文件/ from the table in
// core/sheet/templates.cpp. The files come out byte for byte the same on
// every run, so regenerating changes only what the table changed.
//
// Usage: make-templates <folder>     (the folder is created when missing)

#include "sheet/templates.h"

#include <QCoreApplication>
#include <QDir>
#include <QTextStream>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream err(stderr);
    const QStringList args = app.arguments();
    if (args.size() != 2) {
        err << "usage: make-templates <folder>\n";
        return 2;
    }
    const QString folder = args.at(1);
    if (!QDir().mkpath(folder)) {
        err << "cannot create " << folder << '\n';
        return 1;
    }
    try {
        QTextStream out(stdout);
        for (const QString &path : Sheet::writeTemplates(folder))
            out << path << '\n';
    } catch (const Sheet::SheetError &e) {
        err << e.reason() << '\n';
        return 1;
    }
    return 0;
}
