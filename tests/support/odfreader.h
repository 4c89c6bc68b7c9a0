#pragma once
// Reads back an OpenDocument text that Qt's ODF writer made, as far as tests
// need: the "content.xml" member of the zip file, the text of every table
// cell and paragraph in it, and how wide each table and its columns are
// written.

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
  // Each table's alignment, width and its columns' widths as written, in
  // points (-1 for a width not written, or not as a length).
  struct tableWidths {
    QString align;
    double width = -1;
    QList<double> columns;
  };
  QList<tableWidths> widths;
  // A length's points ("481.9pt", "17cm"); -1 for no length.
  static double points(const QString &length);
};
