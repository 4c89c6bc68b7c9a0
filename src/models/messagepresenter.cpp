/*
 * Puts messages and questions to the person through the presenter in force and turns the clicked
 * button into one of four answers. The static shorthands go through instance() to the virtual
 * show(); the dialog version picks an owner window, builds the buttons, runs the box and maps its
 * result. Progress is split the same way: an object that shows nothing by default, a real box from
 * the dialog presenter. Both kinds of box push an arrow on Qt's stack of override cursors, so each
 * push needs its own pop.
 */
#include "models/messagepresenter.h"

#include "models/boxowner.h"

#include <QApplication>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <algorithm>

namespace {
// Not owned: whoever installs a presenter must keep it alive until another one, or null, takes its
// place.
messagePresenter *installed = nullptr;

QString titleOr(const QString &title) {
  return title.isEmpty() ? QCoreApplication::applicationName() : title;
}
} // namespace

messagePresenter &messagePresenter::instance() {
  static dialogPresenter dialogs;
  return installed ? *installed : dialogs;
}

void messagePresenter::install(messagePresenter *presenter) {
  installed = presenter;
}

// A modal window wins over the active one, so that a box raised from an open dialog belongs to
// that dialog; the fallback counts only when there is neither.
QWidget *boxOwner(QWidget *fallback) {
  if (QWidget *modal = QApplication::activeModalWidget())
    return modal;
  if (QWidget *active = QApplication::activeWindow())
    return active;
  return fallback;
}

namespace {
// Lets callers report steps and ask about a stop without testing for null when nothing is
// displayed.
class unseenProgress : public messagePresenter::progress_t {
public:
  void setStep(const QString &, long long, long long) override {}
  bool stopRequested() override { return false; }
};

class progressBox : public messagePresenter::progress_t {
public:
  progressBox(const QString &title, const QString &text)
      : box(text, QCoreApplication::translate("ormo", "Stop"), 0, 0, boxOwner(nullptr)) {
    box.setWindowTitle(titleOr(title));
    box.setWindowModality(Qt::ApplicationModal);
    box.setMinimumDuration(0);
    // Reaching the maximum would otherwise reset and hide the box, though another step may follow
    // the one that has just come to 1000.
    box.setAutoReset(false);
    box.setAutoClose(false);
    // The work runs under a wait cursor; the box takes clicks.
    QApplication::setOverrideCursor(Qt::ArrowCursor);
    box.show();
  }
  // Takes back the arrow pushed by the constructor; a copy would do so twice, hence no copying.
  ~progressBox() override { QApplication::restoreOverrideCursor(); }
  progressBox(const progressBox &) = delete;
  progressBox &operator=(const progressBox &) = delete;
  void setStep(const QString &text, long long done, long long total) override {
    box.setLabelText(text);
    // The bar counts in thousandths, whatever the step's own counts.
    if (total <= 0) {
      // Minimum and maximum both 0 make the bar a busy indicator, and the return keeps a zero
      // total out of the division below.
      box.setRange(0, 0);
      return;
    }
    box.setRange(0, 1000);
    // 3 of 8 gives 375; a count past the total, such as 9 of 8, is held at 1000.
    box.setValue(int(std::min(done, total) * 1000 / total));
  }
  bool stopRequested() override { return box.wasCanceled(); }

private:
  QProgressDialog box;
};
} // namespace

std::unique_ptr<messagePresenter::progress_t> messagePresenter::startProgress(const QString &,
                                                                              const QString &) {
  return std::make_unique<unseenProgress>();
}

std::unique_ptr<messagePresenter::progress_t> dialogPresenter::startProgress(const QString &title,
                                                                             const QString &text) {
  return std::make_unique<progressBox>(title, text);
}

void messagePresenter::inform(const QString &text, const QString &title) {
  // The shorthands take the text first, show() the title first; the arguments left out here take
  // the defaults declared in messagePresenter, a lone OK button and no parent.
  instance().show(information, title, text);
}

void messagePresenter::warn(const QString &text, const QString &title) {
  instance().show(warning, title, text);
}

void messagePresenter::fail(const QString &text, const QString &title) {
  instance().show(critical, title, text);
}

messagePresenter::answer_t messagePresenter::ask(const QString &text, buttons_t buttons,
                                                 answer_t defaultAnswer, const QString &title) {
  return instance().show(question, title, text, buttons, defaultAnswer);
}

messagePresenter::answer_t dialogPresenter::show(kind_t kind, const QString &title,
                                                 const QString &text, buttons_t buttons,
                                                 answer_t defaultAnswer, QWidget *parent) {
  // Indexed by kind_t, so the order must follow that enum.
  static const QMessageBox::Icon icons[] = {QMessageBox::Information, QMessageBox::Warning,
                                            QMessageBox::Critical, QMessageBox::Question};
  QMessageBox box(icons[kind], titleOr(title), text, QMessageBox::NoButton, boxOwner(parent));
  // Set only for the two button sets with custom buttons; once the box has closed, a pointer that
  // is not null selects the comparison by clicked button.
  QAbstractButton *merge = nullptr, *overwrite = nullptr;
  auto toButton = [](answer_t a) {
    switch (a) {
    case answerYes:
      return QMessageBox::Yes;
    case answerNo:
      return QMessageBox::No;
    case answerCancel:
      return QMessageBox::Cancel;
    default:
      return QMessageBox::Ok;
    }
  };
  switch (buttons) {
  case buttonsOk:
    box.setStandardButtons(QMessageBox::Ok);
    break;
  case buttonsYesNo:
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    break;
  case buttonsYesNoCancel:
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    break;
  case buttonsOkCancel:
    box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
    break;
  case buttonsSaveDiscardCancel:
    box.setStandardButtons(QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel);
    break;
  case buttonsMergeOverwriteCancel:
    merge = box.addButton(QCoreApplication::translate("ormo", "Merge"), QMessageBox::NoRole);
    overwrite =
        box.addButton(QCoreApplication::translate("ormo", "Overwrite"), QMessageBox::NoRole);
    box.addButton(QMessageBox::Cancel);
    break;
  case buttonsCreateRenameCancel:
    merge = box.addButton(QCoreApplication::translate("ormo", "Create"), QMessageBox::AcceptRole);
    overwrite =
        box.addButton(QCoreApplication::translate("ormo", "Rename"), QMessageBox::AcceptRole);
    box.addButton(QMessageBox::Cancel);
    break;
  case buttonsYesAbort:
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::Abort);
    break;
  }
  if (buttons == buttonsSaveDiscardCancel || buttons == buttonsMergeOverwriteCancel ||
      buttons == buttonsYesAbort)
    box.setDefaultButton(nullptr); // these questions take no answer by Enter alone
  else if (buttons == buttonsCreateRenameCancel)
    box.setDefaultButton(defaultAnswer == answerYes ? static_cast<QPushButton *>(merge)
                         : defaultAnswer == answerNo
                             ? static_cast<QPushButton *>(overwrite)
                             : static_cast<QPushButton *>(box.button(QMessageBox::Cancel)));
  else
    box.setDefaultButton(toButton(defaultAnswer));
  // A box shown under a wait cursor must still show the arrow.
  QApplication::setOverrideCursor(Qt::ArrowCursor);
  const int result = box.exec();
  QApplication::restoreOverrideCursor();
  // The custom first and second buttons answer Yes and No.
  if (merge || overwrite) {
    // The result of exec() names no standard button for a custom one, so the click is compared by
    // pointer; anything else, such as Cancel, becomes answerCancel.
    if (box.clickedButton() == merge)
      return answerYes;
    return box.clickedButton() == overwrite ? answerNo : answerCancel;
  }
  // Save and Discard share the answers of Yes and No, so callers test the same values whatever the
  // labels say; OK reaches the default.
  switch (result) {
  case QMessageBox::Save:
  case QMessageBox::Yes:
    return answerYes;
  case QMessageBox::Discard:
  case QMessageBox::No:
    return answerNo;
  case QMessageBox::Cancel:
  case QMessageBox::Abort:
    return answerCancel;
  default:
    return answerOk;
  }
}

void dialogPresenter::pushWaitCursor() {
  // Override cursors nest: a box shown meanwhile pushes its arrow and pops it, and the wait cursor
  // is back.
  QApplication::setOverrideCursor(Qt::WaitCursor);
}

void dialogPresenter::popCursor() {
  QApplication::restoreOverrideCursor();
}
