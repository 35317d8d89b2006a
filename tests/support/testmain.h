#pragma once

#include "programnames.h"

#include <QTest>

namespace mirelo::test {

// Points HOME, the XDG folders and the runtime folder at a fresh temporary tree, removed at
// exit, so that no test reads or writes the user's settings, lock or data; sets the C locale,
// so that the program speaks its own Japanese; also selects the offscreen platform when none
// is set. Runs before the application object exists.
void prepareTestEnvironment();

// The temporary tree made by prepareTestEnvironment().
QString testHome();

// A test that needs a second process of its own (for instance one running as another user)
// re-runs its executable with "--child" as the first argument; `childMain(argc, argv)` then runs
// instead of the test object, before any application object exists, and its result (0 or more)
// is the exit status. Returns -1 when the executable was not started that way.
int runChildIfAsked(int argc, char** argv, int (*childMain)(int, char**));

} // namespace mirelo::test

#define MIRELO_TEST_MAIN_WITH_CHILD(AppClass, TestObject, childMain)                               \
    int main(int argc, char** argv)                                                                \
    {                                                                                              \
        if (const int child = mirelo::test::runChildIfAsked(argc, argv, childMain); child >= 0) {  \
            return child;                                                                          \
        }                                                                                          \
        mirelo::test::prepareTestEnvironment();                                                    \
        AppClass app(argc, argv);                                                                  \
        mirelo::setProgramNames();                                                                 \
        TestObject tc;                                                                             \
        QTEST_SET_MAIN_SOURCE_PATH                                                                 \
        return QTest::qExec(&tc, argc, argv);                                                      \
    }

#define MIRELO_TEST_MAIN_WITH(AppClass, TestObject)                                                \
    MIRELO_TEST_MAIN_WITH_CHILD(AppClass, TestObject, static_cast<int (*)(int, char**)>(nullptr))

#define MIRELO_TEST_MAIN_CORE_WITH_CHILD(TestObject, childMain)                                    \
    MIRELO_TEST_MAIN_WITH_CHILD(QCoreApplication, TestObject, childMain)

// Core tests run without a window: a QCoreApplication only.
#define MIRELO_TEST_MAIN_CORE(TestObject) MIRELO_TEST_MAIN_WITH(QCoreApplication, TestObject)
// Widget tests, on the offscreen platform unless QT_QPA_PLATFORM says otherwise.
#define MIRELO_TEST_MAIN(TestObject) MIRELO_TEST_MAIN_WITH(QApplication, TestObject)
