#include "endofrun.h"
#include "ormotest.h"

#include <QApplication>
#include <map>
#include <memory>

namespace ormotest {
static std::map<QString, factory_t> &registry() {
  static std::map<QString, factory_t> r;
  return r;
}
int registerTest(const char *name, factory_t make) {
  registry()[QString::fromLatin1(name)] = std::move(make);
  return 0;
}
} // namespace ormotest

// Usage: test_<folder> [className] [Qt Test options...]
int main(int argc, char **argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName("ORMO");
  QApplication::setOrganizationName("Lumbrix Ltd.");
  QStringList args = app.arguments();
  QString only;
  if (args.size() > 1 && !args[1].startsWith('-')) {
    only = args[1];
    args.removeAt(1);
  }
  int failures = 0;
  bool found = false;
  for (auto &[name, make] : ormotest::registry()) {
    if (!only.isEmpty() && name != only)
      continue;
    found = true;
    std::unique_ptr<QObject> test(make());
    failures += QTest::qExec(test.get(), args);
  }
  ormotest::closeRemainingWindows();
  if (!found) {
    fprintf(stderr, "no test class named %s\n", qPrintable(only));
    return 2;
  }
  return failures == 0 ? 0 : 1;
}
