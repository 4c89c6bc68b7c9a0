#pragma once
// Reads back an OpenDocument text that Qt's ODF writer made, as far as tests
// need: the "content.xml" member of the zip file, and the text of every
// table cell and paragraph in it.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

struct odfFile {
  explicit odfFile(const QString &path);
  // The unpacked member of the zip file; empty when it is not there.
  static QByteArray zipMember(const QByteArray &zip, const QString &name);

  bool valid = false; // a zip file whose content.xml parsed
  QByteArray content; // content.xml
  // The paragraphs outside tables, in order.
  QStringList paragraphs;
  // Each table's rows, each row's cells' texts (paragraphs joined by "\n").
  QList<QList<QStringList>> tables;
};
