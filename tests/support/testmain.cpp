#include "application.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <unistd.h>

// Every test binary runs under the program's own QApplication (offscreen),
// so widgets can be made and the error backstop of notify() is in place.
int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    if (!qEnvironmentVariableIsSet("PALVEX_SCREENSHOTS"))
        qputenv("PALVEX_SCREENSHOTS", PALVEX_SCREENSHOT_DIR);
    if (!qEnvironmentVariableIsSet("XDG_RUNTIME_DIR")) {
        const QString runtime = QDir::tempPath() + QStringLiteral("/palvex-runtime-%1").arg(getuid());
        QDir().mkpath(runtime);
        QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", runtime.toUtf8());
    }
    Application app(argc, argv);
    return RUN_ALL_TESTS();
}
