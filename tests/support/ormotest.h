#pragma once
// Registry of the Qt Test classes of one test executable. Each class adds
// itself with ORMO_TEST(name); the shared main runs the class named on the
// command line (or all of them), so CTest can run each class on its own.
#include <QObject>
#include <QtTest>
#include <functional>

namespace ormotest {
using factory_t = std::function<QObject *()>;
int registerTest(const char *name, factory_t make);

// Whether this process is a child that runInChild started.
bool isChild();
// Runs the current test function, on its current data row only, again in a
// child process of this executable and waits for it. Empty when the child
// passed; else how it ended, with its output.
QString runInChild();
} // namespace ormotest

// The rest of the test function runs in a child process, so that a crash
// there fails this test alone and is told as such.
#define ORMO_RUN_IN_CHILD()                                                                        \
  do {                                                                                             \
    if (!ormotest::isChild()) {                                                                    \
      const QString childFailure = ormotest::runInChild();                                         \
      QVERIFY2(childFailure.isEmpty(), qPrintable(childFailure));                                  \
      return;                                                                                      \
    }                                                                                              \
  } while (false)

#define ORMO_TEST(cls)                                                                             \
  static const int ormoTestRegistered_##cls =                                                      \
      ormotest::registerTest(#cls, [] { return static_cast<QObject *>(new cls); });

// A class that needs a window manager: left out of the folder's CTest
// entries, run by an entry of its own on a display with one.
#define ORMO_TEST_UNDER_WINDOW_MANAGER(cls) ORMO_TEST(cls)
