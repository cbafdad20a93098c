#include "application.h"

#include <gtest/gtest.h>

// Every test binary runs under the program's own QApplication (offscreen),
// so widgets can be made and the error backstop of notify() is in place.
int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    Application app(argc, argv);
    return RUN_ALL_TESTS();
}
