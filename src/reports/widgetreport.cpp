/*
 * Builds report windows that list names or renamed pairs as HTML, and hands the document the
 * functions that open and fill them. Those hooks point here once installReportWindow has run. An
 * entity list is reduced to strings and then takes the path of a plain name list. Name lists and
 * mappings are each put together as one string, which appendKeepingScroll adds in a single step,
 * so an empty list or map adds no heading either.
 */
#include "reports/widgetreport.h"

#include "document/document.h"
#include "entities/abstractentity.h"
#include "models/messagepresenter.h"

#include <QScrollBar>
#include <algorithm>

namespace {
// Names per paragraph of a name list, rows per table of a mapping.
constexpr int namesPerParagraph = 5;
// A long mapping is split into several tables, so the From and To headings come back every 25
// rows.
constexpr int rowsPerTable = 25;

QString reportStyleSheet() {
  return QStringLiteral(
      " h1 { margin-top:0px; margin-bottom:0px; margin-left:0px; margin-right:0px; "
      "-qt-block-indent:0; font-family:'SanSerif'; font-size:12px; font-weight:600; "
      "color:#aa0000 }"
      " h2 { margin-top:16px; margin-bottom:0px; margin-left:0px; margin-right:0px; "
      "-qt-block-indent:0; font-family:'SanSerif'; font-size:12px; font-weight:600; }"
      " p { margin-top:0px; margin-bottom:0px; margin-left:0px; margin-right:0px; "
      "-qt-block-indent:0; font-family:'SanSerif'; font-size:14px; }"
      " th { padding-left:8px; padding-right:8px; padding-top:8px; padding-bottom:8px; "
      "text-indent:0px; font-family:'SanSerif'; font-size:12px; font-weight:600; }"
      " td { border-style:none; padding-left:8px; padding-right:8px; text-indent:0px; "
      "font-family:'SanSerif'; font-size:10px; }");
}

QString escaped(const QString &text) {
  return text.toHtmlEscaped();
}
} // namespace

widgetReport::widgetReport(::document *owner, const QString &title, QWidget *parent)
    : QTextBrowser(parent), doc(owner) {
  // The dialog flag makes this a window of its own even when a parent is given; without it the
  // browser would be laid inside the parent.
  setWindowFlags(windowFlags() | Qt::Dialog);
  // Closing deletes the object, so it must be created with new, and a pointer kept elsewhere is
  // dead after the close.
  setAttribute(Qt::WA_DeleteOnClose, true);
  setWindowTitle(title);
  setOpenLinks(false);
  // Must come before setHtml: a default style sheet does not restyle text that is already in the
  // document.
  document()->setDefaultStyleSheet(reportStyleSheet());
  setHtml(QStringLiteral("<h1 align=\"center\">%1</h1>").arg(escaped(title)));
  verticalScrollBar()->setValue(0);
  // A report belongs to its model: it goes with it rather than outliving it
  // with a stale pointer (and is never left behind at exit).
  if (owner)
    connect(owner, &QObject::destroyed, this, [this] { delete this; });
}

QSize widgetReport::sizeHint() const {
  return QSize(480, 320);
}

void widgetReport::appendKeepingScroll(const QString &html) {
  // Read before the append, which may scroll the view, and put back afterwards.
  const int position = verticalScrollBar()->value();
  append(html);
  verticalScrollBar()->setValue(position);
}

// QMap iterates in key order, so the rows come out sorted by the old name.
void widgetReport::slot_nameMappingTable(QString title, QString text, QMap<QString, QString> map) {
  if (map.isEmpty())
    return;
  waitCursorScope wait;
  // Both substituted in one pass: a "%2" in the title stays as it is.
  QString html = QStringLiteral("<hr><h2>%1</h2><p>%2</p><br>").arg(escaped(title), escaped(text));
  int row = 0;
  for (auto it = map.cbegin(); it != map.cend(); ++it, ++row) {
    // With 60 entries, tables start at rows 0, 25 and 50 and hold 25, 25 and 10 rows.
    if (row % rowsPerTable == 0) {
      if (row > 0)
        html += QStringLiteral("</table>");
      html += QStringLiteral("<table border=\"0\"><tr><th>From</th><th>To</th></tr>");
    }
    html += QStringLiteral("<tr><td>%1</td><td>%2</td></tr>")
                .arg(escaped(it.key()), escaped(it.value()));
  }
  // The map is not empty here, so a table is still open.
  html += QStringLiteral("</table>");
  appendKeepingScroll(html);
}

// The list is taken by value, so sorting it leaves the caller's order alone.
void widgetReport::slot_nameListTable(QString title, QString text, QStringList names) {
  if (names.isEmpty())
    return;
  waitCursorScope wait;
  QString html = QStringLiteral("<h2>%1</h2><p>%2</p>").arg(escaped(title), escaped(text));
  // Plain (case-sensitive) order: Beam before beam.
  std::sort(names.begin(), names.end());
  for (int k = 0; k < names.size(); ++k) {
    // Seven names make two paragraphs: k = 0 to 4, then 5 and 6. The first closes because it is
    // full, the second because the names end.
    const int place = k % namesPerParagraph;
    if (place == 0)
      html += QStringLiteral("<p>");
    else
      html += QStringLiteral("<br>");
    html += escaped(names.at(k));
    if (place == namesPerParagraph - 1 || k == names.size() - 1)
      html += QStringLiteral("</p>");
  }
  appendKeepingScroll(html);
}

// Null entries are dropped; if nothing remains, slot_nameListTable returns without adding a
// section.
void widgetReport::slot_entityListTable(QString title, QString text,
                                        ptrarray<abstractEntity> entities) {
  QStringList names;
  names.reserve(int(entities.items.size()));
  for (const abstractEntity *e : entities.items)
    if (e)
      names << e->typeAndName();
  slot_nameListTable(title, text, names);
}

namespace {
widgetReport *makeReport(::document *doc, const QString &title, QWidget *parent) {
  return new widgetReport(doc, title, parent);
}
void showRaised(widgetReport *window) {
  window->show();
  window->raise();
}
void entityList(widgetReport *window, const QString &title, const QString &text,
                const ptrarray<abstractEntity> &entities) {
  window->slot_entityListTable(title, text, entities);
}
void nameMapping(widgetReport *window, const QString &title, const QString &text,
                 const QMap<QString, QString> &map) {
  window->slot_nameMappingTable(title, text, map);
}
void nameList(widgetReport *window, const QString &title, const QString &text,
              const QStringList &names) {
  window->slot_nameListTable(title, text, names);
}
} // namespace

void installReportWindow() {
  // The functions are matched to the hooks by position, so their order here must follow the order
  // of the hooks' declaration.
  document::reportWindowHooks = {makeReport, showRaised, entityList, nameMapping, nameList};
}

#include "moc_widgetreport.cpp"
