/*
 * Collects test classes by name and runs them one after another in a single QApplication, all of
 * them or the one named first on the command line. A running test can also start this same program
 * again for its own function and get back what went wrong there. That works through runningClass,
 * which main sets before each class is run.
 */
#include "endofrun.h"
#include "ormotest.h"

#include <QApplication>
#include <QProcess>
#include <map>
#include <memory>

namespace ormotest {
// Built on first use, so a registration made while static objects are still being set up finds the
// map ready.
static std::map<QString, factory_t> &registry() {
  static std::map<QString, factory_t> r;
  return r;
}
int registerTest(const char *name, factory_t make) {
  registry()[QString::fromLatin1(name)] = std::move(make);
  return 0;
}

static QString runningClass;
static const char childVariable[] = "ORMO_TEST_CHILD";

bool isChild() {
  return qEnvironmentVariableIsSet(childVariable);
}

// Returns an empty string when the child passed, otherwise the reason followed by the child's
// output.
QString runInChild() {
  QString function = QString::fromLatin1(QTest::currentTestFunction());
  // Qt Test picks a single data row by "function:tag", so the child repeats just the current row.
  if (const char *tag = QTest::currentDataTag(); tag && *tag)
    function += QLatin1Char(':') + QString::fromUtf8(tag);
  QProcess child;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QString::fromLatin1(childVariable), QStringLiteral("1"));
  child.setProcessEnvironment(environment);
  child.setProcessChannelMode(QProcess::MergedChannels);
  child.start(QCoreApplication::applicationFilePath(), {runningClass, function});
  // Within the function's own limit (QTEST_FUNCTION_TIMEOUT, 5 minutes
  // unless set), so that a child that hangs is told here.
  const int limit = qEnvironmentVariableIsSet("QTEST_FUNCTION_TIMEOUT")
                        ? qEnvironmentVariableIntValue("QTEST_FUNCTION_TIMEOUT")
                        : 300000;
  // With the default limit this waits 300000 * 4 / 5 = 240000 ms, which leaves a minute to kill
  // the child and report.
  if (!child.waitForFinished(limit * 4 / 5)) {
    child.kill();
    child.waitForFinished();
    return QStringLiteral("the child did not end in time:\n") +
           QString::fromLocal8Bit(child.readAll());
  }
  const QString output = QString::fromLocal8Bit(child.readAll());
  if (child.exitStatus() != QProcess::NormalExit)
    return QStringLiteral("the child crashed (signal %1):\n%2").arg(child.exitCode()).arg(output);
  if (child.exitCode() != 0)
    return QStringLiteral("the child failed (exit code %1):\n%2").arg(child.exitCode()).arg(output);
  return QString();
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
    // The program's own name stays first, as qExec expects, and the class name goes because qExec
    // would take it for a test function.
    args.removeAt(1);
  }
  int failures = 0;
  bool found = false;
  for (auto &[name, make] : ormotest::registry()) {
    if (!only.isEmpty() && name != only)
      continue;
    found = true;
    ormotest::runningClass = name;
    std::unique_ptr<QObject> test(make());
    failures += QTest::qExec(test.get(), args);
  }
  ormotest::closeRemainingWindows();
  if (!found) {
    fprintf(stderr, "no test class named %s\n", qPrintable(only));
    return 2;
  }
  // The sum is not returned itself: an exit status may keep just its low eight bits, and 256
  // failures would then read as 0.
  return failures == 0 ? 0 : 1;
}
