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
} // namespace ormotest

#define ORMO_TEST(cls)                                                                             \
  static const int ormoTestRegistered_##cls =                                                      \
      ormotest::registerTest(#cls, [] { return static_cast<QObject *>(new cls); });

// A class that needs a window manager: left out of the folder's CTest
// entries, run by an entry of its own on a display with one.
#define ORMO_TEST_UNDER_WINDOW_MANAGER(cls) ORMO_TEST(cls)
