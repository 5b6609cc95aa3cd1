#include "state/BackgroundTask.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

int main(int argc, char **argv)
{
    testsupport::prepareProcessEnvironment();
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    const int status = RUN_ALL_TESTS();
    // Work a test left running must end before Qt's globals are torn down.
    background::waitForDone();
    return status;
}
