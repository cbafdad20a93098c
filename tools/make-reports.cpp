// Writes the report templates shipped in resources/report/ from their
// definitions in report/templates*.cpp. The files come out byte for byte the
// same on every run, so regenerating changes only what a definition changed.
//
// Usage: make-reports <folder>     (the folder is created when missing)

#include "templates.h"

#include <QCoreApplication>
#include <QDir>
#include <QTextStream>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream err(stderr);
    const QStringList args = app.arguments();
    if (args.size() != 2) {
        err << "usage: make-reports <folder>\n";
        return 2;
    }
    const QString folder = args.at(1);
    if (!QDir().mkpath(folder)) {
        err << "cannot create " << folder << '\n';
        return 1;
    }
    try {
        QTextStream out(stdout);
        for (const QString &path : Report::Templates::writeAll(folder))
            out << path << '\n';
    } catch (const Report::ReportError &e) {
        err << e.text() << '\n';
        return 1;
    }
    return 0;
}
