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
  // `stopAfterQuestions` times (never when negative). With `seenProgress`,
  // the program's own progress box shows the steps, and it stops when the
  // person asks it to.
  class scriptedProgress : public progress_t {
  public:
    scriptedProgress(scriptedPresenter *owner, std::unique_ptr<progress_t> seen)
        : owner(owner), seen(std::move(seen)) {}
    ~scriptedProgress() override { ++owner->progressEnded; }
    void setStep(const QString &text, long long done, long long total) override {
      owner->progressSteps << text;
      if (seen)
        seen->setStep(text, done, total);
    }
    bool stopRequested() override {
      if (seen)
        return seen->stopRequested();
      return owner->stopAfterQuestions >= 0 && ++asked > owner->stopAfterQuestions;
    }

  private:
    scriptedPresenter *owner;
    std::unique_ptr<progress_t> seen;
    int asked = 0;
  };
  std::unique_ptr<progress_t> startProgress(const QString &title, const QString &text) override {
    progressShown.append({information, title, text});
    return std::make_unique<scriptedProgress>(
        this, seenProgress ? dialogPresenter().startProgress(title, text) : nullptr);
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
  bool seenProgress = false;
};
