#pragma once

#include "app/Startup.h"

#include <QApplication>
#include <QCoreApplication>
#include <QTest>

// Qt Test's main, ended the way the program ends (Startup::Finish): the test object and the
// application object are gone first, the libraries' static destructors never run.
template <class Application, class TestObject> int RunTests(int argc, char** argv)
{
    QTest::Internal::callInitMain<TestObject>();
    Application app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    TestObject test;
    return QTest::qExec(&test, argc, argv);
}

#define VARNIO_TEST_MAIN_OF(Application, TestObject)                                                         \
    int main(int argc, char** argv)                                                                          \
    {                                                                                                        \
        Startup::Finish(RunTests<Application, TestObject>(argc, argv));                                      \
    }

#define VARNIO_TEST_MAIN(TestObject) VARNIO_TEST_MAIN_OF(QApplication, TestObject)
#define VARNIO_TEST_GUILESS_MAIN(TestObject) VARNIO_TEST_MAIN_OF(QCoreApplication, TestObject)
