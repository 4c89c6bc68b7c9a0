#include "fuzzsupport.h"

#include "models/messagepresenter.h"

#include <QApplication>
#include <cstdlib>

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
} // namespace

namespace ormofuzz {
void startApplication(int *argc, char ***argv) {
  // The targets draw nothing; they must run where no display exists.
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  static QApplication app(*argc, *argv);
  QApplication::setApplicationName("ORMO");
  QApplication::setOrganizationName("Lumbrix Ltd.");
  static silentPresenter presenter;
  messagePresenter::install(&presenter);
}

void settleEvents() {
  QCoreApplication::sendPostedEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
} // namespace ormofuzz
