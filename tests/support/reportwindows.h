#pragma once
// The report windows opened while one of these lives: it installs the
// report window, records the windows made through the document's hooks,
// reads their sections back as text and deletes them when it goes.

#include <QList>
#include <QStringList>

class widgetReport;

class openedReports {
public:
  openedReports();
  ~openedReports();
  openedReports(const openedReports &) = delete;
  openedReports &operator=(const openedReports &) = delete;

  // The windows opened since, oldest first.
  QList<widgetReport *> windows() const;
  QStringList titles() const;
  // The text blocks of a window after its title and outside its tables,
  // each split into its lines (a "<br>" starts a new line within a block);
  // blocks without text are left out.
  static QList<QStringList> paragraphs(widgetReport *window);
  // The rows of each table of a window, each row's cells joined by "|".
  static QList<QStringList> tables(widgetReport *window);
};
