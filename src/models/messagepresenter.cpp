#include "models/messagepresenter.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace {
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

void messagePresenter::inform(const QString &text, const QString &title) {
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
  static const QMessageBox::Icon icons[] = {QMessageBox::Information, QMessageBox::Warning,
                                            QMessageBox::Critical, QMessageBox::Question};
  QMessageBox box(icons[kind], titleOr(title), text, QMessageBox::NoButton, parent);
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
  case buttonsCreateRenameCancel:
    break;
  }
  QAbstractButton *create = nullptr;
  QAbstractButton *rename = nullptr;
  if (buttons == buttonsCreateRenameCancel) {
    create = box.addButton(QCoreApplication::translate("messagePresenter", "Create"),
                           QMessageBox::AcceptRole);
    rename = box.addButton(QCoreApplication::translate("messagePresenter", "Rename"),
                           QMessageBox::AcceptRole);
    box.addButton(QMessageBox::Cancel);
    if (defaultAnswer == answerYes)
      box.setDefaultButton(static_cast<QPushButton *>(create));
    else if (defaultAnswer == answerNo)
      box.setDefaultButton(static_cast<QPushButton *>(rename));
    else
      box.setDefaultButton(QMessageBox::Cancel);
  } else {
    box.setDefaultButton(toButton(defaultAnswer));
  }
  // A box shown under a wait cursor must still show the arrow.
  QApplication::setOverrideCursor(Qt::ArrowCursor);
  const int result = box.exec();
  QApplication::restoreOverrideCursor();
  if (create && box.clickedButton() == create)
    return answerYes;
  if (rename && box.clickedButton() == rename)
    return answerNo;
  if (buttons == buttonsCreateRenameCancel)
    return answerCancel;
  switch (result) {
  case QMessageBox::Yes:
    return answerYes;
  case QMessageBox::No:
    return answerNo;
  case QMessageBox::Cancel:
    return answerCancel;
  default:
    return answerOk;
  }
}

void dialogPresenter::pushWaitCursor() {
  QApplication::setOverrideCursor(Qt::WaitCursor);
}

void dialogPresenter::popCursor() {
  QApplication::restoreOverrideCursor();
}
