#pragma once

#include <QTest>

namespace mirelo::test {

// Points HOME, the XDG folders and the runtime folder at a fresh temporary tree, removed at
// exit, so that no test reads or writes the user's settings, lock or data; also selects the
// offscreen platform when none is set. Runs before the application object exists.
void prepareTestEnvironment();

// The temporary tree made by prepareTestEnvironment().
QString testHome();

} // namespace mirelo::test

#define MIRELO_TEST_MAIN_WITH(AppClass, TestObject)                                                \
    int main(int argc, char** argv)                                                                \
    {                                                                                              \
        mirelo::test::prepareTestEnvironment();                                                    \
        AppClass app(argc, argv);                                                                  \
        AppClass::setOrganizationName(QStringLiteral("Mirelo"));                                   \
        AppClass::setApplicationName(QStringLiteral("Mirelo"));                                    \
        TestObject tc;                                                                             \
        QTEST_SET_MAIN_SOURCE_PATH                                                                 \
        return QTest::qExec(&tc, argc, argv);                                                      \
    }

// Core tests run without a window: a QCoreApplication only.
#define MIRELO_TEST_MAIN_CORE(TestObject) MIRELO_TEST_MAIN_WITH(QCoreApplication, TestObject)
// Widget tests, on the offscreen platform unless QT_QPA_PLATFORM says otherwise.
#define MIRELO_TEST_MAIN(TestObject) MIRELO_TEST_MAIN_WITH(QApplication, TestObject)
