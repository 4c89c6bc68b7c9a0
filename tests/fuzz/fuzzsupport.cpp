#include "fuzzsupport.h"

#include "document/document.h"
#include "endofrun.h"
#include "models/messagepresenter.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <cstdlib>
#include <memory>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
// The fast unwinder stops at the first system library built without frame
// pointers, so a leak inside Qt's font set-up would show without the
// fontconfig frames its suppression names. The targets draw nothing with
// GL, so they can afford full unwinding (the GL tests cannot: Mesa's
// driver deadlocks under it). Options given in ASAN_OPTIONS still win:
// tools/test fuzzes with the fast unwinder and leak checks off, then
// replays the corpus under these defaults to find and name leaks.
extern "C" const char *__asan_default_options() {
  return "fast_unwind_on_malloc=0";
}
#endif
#endif

namespace {
class silentPresenter : public messagePresenter {
public:
  answer_t show(kind_t, const QString &, const QString &, buttons_t, answer_t defaultAnswer,
                QWidget *) override {
    return defaultAnswer;
  }
  void pushWaitCursor() override {}
  void popCursor() override {}
};

// Ends the run's windows, then its application. libFuzzer ends the process
// with exit(), and the replay main returns from main(); either way the
// static objects Qt made after the application (thread storages among
// them) went before an application held in a static, which then ended its
// thread's data over them: a crash in QOpenGLContext::doneCurrent at exit.
// Held in the main thread's own storage instead, it ends before any static
// object, as an application in main() does.
struct runEnd_t {
  std::unique_ptr<QApplication> app;
  ~runEnd_t() {
    ormotest::closeRemainingWindows();
    app.reset();
  }
};
} // namespace

namespace ormofuzz {
void startApplication(int *argc, char ***argv) {
  // The targets draw nothing; they must run where no display exists.
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  static thread_local runEnd_t end;
  end.app = std::make_unique<QApplication>(*argc, *argv);
  QApplication::setApplicationName("ORMO");
  QApplication::setOrganizationName("Lumbrix Ltd.");
  static silentPresenter presenter;
  messagePresenter::install(&presenter);
}

void leaveOutRegionalLibraries(document &doc) {
  static QTemporaryDir folder;
  // Each code followed by a dot claims that region.
  const QString path = folder.filePath(QStringLiteral("none.gb.eu.us.ca.au.jp.ru.sa.lib.ormo"));
  if (!QFile::exists(path)) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write("<ormo version=\"0.20\">\n</ormo>\n") < 0)
      abort();
  }
  doc.libraryFolder = folder.path() + QLatin1Char('/');
}

bool builtInLibraries() {
  static const bool builtIn = qgetenv("ORMO_FUZZ_LIBRARIES") == "builtin";
  return builtIn;
}

void chooseLibraries(document &doc) {
  if (builtInLibraries())
    doc.libraryFolder.clear(); // no user's folder: every built-in library
  else
    leaveOutRegionalLibraries(doc);
}

void settleEvents() {
  QCoreApplication::sendPostedEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
} // namespace ormofuzz
