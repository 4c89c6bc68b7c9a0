#pragma once
// A message presenter for tests: records every box and answers from a script,
// so no test blocks on a dialog. Installed for its lifetime.

#include "models/messagepresenter.h"

#include <QList>
#include <QStringList>

class scriptedPresenter : public messagePresenter {
public:
  struct shown_t {
    kind_t kind;
    QString title;
    QString text;
  };

  scriptedPresenter() { install(this); }
  ~scriptedPresenter() override { install(nullptr); }

  answer_t show(kind_t kind, const QString &title, const QString &text, buttons_t,
                answer_t defaultAnswer, QWidget *) override {
    shown.append({kind, title, text});
    return answers.isEmpty() ? defaultAnswer : answers.takeFirst();
  }
  void pushWaitCursor() override { ++cursorDepth; }
  void popCursor() override { --cursorDepth; }

  QStringList texts() const {
    QStringList t;
    for (const shown_t &s : shown)
      t << s.text;
    return t;
  }

  QList<shown_t> shown;
  QList<answer_t> answers; // given in order; the default answer when empty
  int cursorDepth = 0;
};
