/*
 * Swaps the document's hook for creating report windows for one that passes the call on to the
 * installed creator and notes the window it returns. The constructor empties the shared list of
 * windows, and windows(), titles() and the destructor work from that list. The text readers walk
 * the window's QTextDocument instead, paragraphs() by blocks and tables() by frames.
 */
#include "reportwindows.h"

#include "document/document.h"
#include "reports/widgetreport.h"

#include <QPointer>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>

namespace {
// The windows made through the document's hooks, in order.
QList<QPointer<widgetReport>> made;
widgetReport *(*installedCreate)(document *, const QString &, QWidget *) = nullptr;

// Needs installedCreate to be set, so the constructor saves the old hook before it puts this one
// in.
widgetReport *recordingCreate(document *doc, const QString &title, QWidget *parent) {
  widgetReport *w = installedCreate(doc, title, parent);
  made << w;
  return w;
}
} // namespace

openedReports::openedReports() {
  installReportWindow();
  installedCreate = document::reportWindowHooks.create;
  document::reportWindowHooks.create = recordingCreate;
  made.clear();
}

openedReports::~openedReports() {
  // windows() hands out a separate list without the windows already deleted, so nothing is deleted
  // twice.
  for (widgetReport *r : windows())
    delete r;
  made.clear();
}

QList<widgetReport *> openedReports::windows() const {
  QList<widgetReport *> mine;
  for (const QPointer<widgetReport> &r : made)
    if (r)
      mine << r;
  return mine;
}
QStringList openedReports::titles() const {
  QStringList t;
  for (widgetReport *r : windows())
    t << r->windowTitle();
  return t;
}

QList<QStringList> openedReports::paragraphs(widgetReport *window) {
  QList<QStringList> out;
  QTextBlock b = window->document()->begin();
  // The first block, the title, is stepped over before the loop looks at anything.
  for (b = b.next(); b.isValid(); b = b.next())
    if (!QString(b.text()).remove(QChar::LineSeparator).isEmpty() &&
        !qobject_cast<QTextTable *>(window->document()->frameAt(b.position())))
      out << b.text().split(QChar::LineSeparator);
  return out;
}

QList<QStringList> openedReports::tables(widgetReport *window) {
  QList<QStringList> out;
  // Looks at the direct children of the root frame, so a table nested in a cell is not listed.
  for (QTextFrame *f : window->document()->rootFrame()->childFrames())
    if (auto *t = qobject_cast<QTextTable *>(f)) {
      QStringList rows;
      for (int r = 0; r < t->rows(); ++r) {
        QStringList cells;
        for (int c = 0; c < t->columns(); ++c)
          cells << t->cellAt(r, c).firstCursorPosition().block().text();
        rows << cells.join(QLatin1Char('|'));
      }
      out << rows;
    }
  return out;
}
