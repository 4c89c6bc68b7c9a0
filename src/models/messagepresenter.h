#pragma once
// Every modal message, question and wait cursor of the program goes through
// the one presenter, so that tests can install a scripted one that records
// the texts and answers without ever blocking on a dialog.

#include <QString>

#include <memory>

class QWidget;

class messagePresenter {
public:
  enum kind_t { information, warning, critical, question };
  enum answer_t { answerOk, answerYes, answerNo, answerCancel };
  // Save/Discard, Merge/Overwrite and Create/Rename answer Yes for the
  // first and No for the second.
  enum buttons_t {
    buttonsOk,
    buttonsYesNo,
    buttonsYesNoCancel,
    buttonsOkCancel,
    buttonsSaveDiscardCancel,
    buttonsMergeOverwriteCancel,
    buttonsCreateRenameCancel,
    // Abort answers Cancel.
    buttonsYesAbort
  };

  virtual ~messagePresenter() = default;

  // Shows one modal box titled `title` (the application name when empty).
  virtual answer_t show(kind_t kind, const QString &title, const QString &text,
                        buttons_t buttons = buttonsOk, answer_t defaultAnswer = answerOk,
                        QWidget *parent = nullptr) = 0;
  virtual void pushWaitCursor() = 0;
  virtual void popCursor() = 0;

  // Work in the window's thread that has taken a while: shown, with how far
  // it has come, until the object is gone; the person may ask it to stop.
  class progress_t {
  public:
    virtual ~progress_t() = default;
    // The step under way; `total` 0 when its length is unknown.
    virtual void setStep(const QString &text, long long done = 0, long long total = 0) = 0;
    // Whether the person asked the work to stop; asked as it goes on.
    virtual bool stopRequested() = 0;
  };
  // A presenter that shows nothing shows no progress and never stops.
  virtual std::unique_ptr<progress_t> startProgress(const QString &title, const QString &text);

  // The presenter in use; the dialog presenter unless another was installed.
  static messagePresenter &instance();
  // Installs a presenter (not owned); null restores the dialog presenter.
  static void install(messagePresenter *presenter);

  // Shorthands for the common boxes.
  static void inform(const QString &text, const QString &title = QString());
  static void warn(const QString &text, const QString &title = QString());
  static void fail(const QString &text, const QString &title = QString());
  static answer_t ask(const QString &text, buttons_t buttons = buttonsYesNo,
                      answer_t defaultAnswer = answerYes, const QString &title = QString());
};

// The program's presenter: Qt message boxes and the application override cursor.
class dialogPresenter : public messagePresenter {
public:
  answer_t show(kind_t kind, const QString &title, const QString &text, buttons_t buttons,
                answer_t defaultAnswer, QWidget *parent) override;
  void pushWaitCursor() override;
  void popCursor() override;
  // A window-modal progress box with a Stop button over the window in use.
  std::unique_ptr<progress_t> startProgress(const QString &title, const QString &text) override;
};

// Pushes the wait cursor for the life of the object.
class waitCursorScope {
public:
  waitCursorScope() { messagePresenter::instance().pushWaitCursor(); }
  ~waitCursorScope() { messagePresenter::instance().popCursor(); }
  waitCursorScope(const waitCursorScope &) = delete;
  waitCursorScope &operator=(const waitCursorScope &) = delete;
};
