// One main for every GoogleTest executable. Suites that need a Qt event loop
// or widgets get the one application object created here, for the whole run.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QtGlobal>

#include <cstdlib>
#include <memory>

namespace {
std::unique_ptr<QCoreApplication> makeApplication(int &argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    return std::make_unique<QCoreApplication>(argc, argv);
}
}

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    auto app = makeApplication(argc, argv);
    return RUN_ALL_TESTS();
}
