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

  // Records the steps shown; asks to stop once it has been asked
  // `stopAfterQuestions` times (never when negative).
  class scriptedProgress : public progress_t {
  public:
    explicit scriptedProgress(scriptedPresenter *owner) : owner(owner) {}
    ~scriptedProgress() override { ++owner->progressEnded; }
    void setStep(const QString &text, long long, long long) override {
      owner->progressSteps << text;
    }
    bool stopRequested() override {
      return owner->stopAfterQuestions >= 0 && ++asked > owner->stopAfterQuestions;
    }

  private:
    scriptedPresenter *owner;
    int asked = 0;
  };
  std::unique_ptr<progress_t> startProgress(const QString &title, const QString &text) override {
    progressShown.append({information, title, text});
    return std::make_unique<scriptedProgress>(this);
  }

  QStringList texts() const {
    QStringList t;
    for (const shown_t &s : shown)
      t << s.text;
    return t;
  }

  QList<shown_t> shown;
  QList<answer_t> answers; // given in order; the default answer when empty
  int cursorDepth = 0;
  QList<shown_t> progressShown; // every progress started: its title and text
  QStringList progressSteps;
  int progressEnded = 0;
  int stopAfterQuestions = -1;
};
