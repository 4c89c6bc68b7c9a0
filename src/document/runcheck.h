#pragma once
// The model check window: a read-only browser that shows its first words at
// once and the model check report when asked (the main window asks 100 ms
// after showing it, so that the words are seen while the check runs).

#include <QTextBrowser>

class document;

class runCheck : public QTextBrowser {
  Q_OBJECT
public:
  explicit runCheck(::document *doc, QWidget *parent = nullptr);
  QSize sizeHint() const override { return QSize(640, 400); }

public slots:
  void slot_run();

private:
  ::document *doc;
};
