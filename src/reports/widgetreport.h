#pragma once
// The small read-only HTML report window: a centred title, then sections
// appended one after another, each a heading, a paragraph of explanation
// and a list of names or a table of renamed names. Partly failed deletions,
// copies and consolidations and file imports use it to name the items
// concerned. Every name, title and text is escaped: a name is never markup.

#include "entities/ptrarray.h"

#include <QMap>
#include <QStringList>
#include <QTextBrowser>

class abstractEntity;
class document;

class widgetReport : public QTextBrowser {
  Q_OBJECT
public:
  widgetReport(::document *doc, const QString &title, QWidget *parent);
  QSize sizeHint() const override;

  // The document reported on (QTextEdit::document() is the text).
  ::document *doc = nullptr;

public slots:
  void slot_nameMappingTable(QString title, QString text, QMap<QString, QString> map);
  void slot_nameListTable(QString title, QString text, QStringList names);
  void slot_entityListTable(QString title, QString text, ptrarray<abstractEntity> entities);

private:
  // Appends a section as a new block, leaving the view where the user had
  // scrolled it.
  void appendKeepingScroll(const QString &html);
};

// Installs the report window into the document's hooks, so that the layers
// below, which cannot name it, open and fill it.
void installReportWindow();
