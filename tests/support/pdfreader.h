#pragma once
// Reads back a PDF file that Qt's PDF writer made, as far as tests need:
// its header, pages and their sizes, the images each page draws with the
// rectangle they are drawn into, and the text of each page (through the
// fonts' Unicode maps); and the words of each page with their boxes, as
// pdftotext -bbox reads them.

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>

struct pdfFile {
  struct image_t {
    int width = 0, height = 0; // the image's own pixels
    // Where it is drawn, in the coordinates of the painter that drew it
    // (the printer's device pixels from the page rectangle's corner).
    QRectF placed;
    QImage pixels; // when stored as JPEG
  };
  struct page_t {
    QSizeF size; // points
    QList<image_t> images;
    // The text of each text block, in drawing order; runs of white space
    // read as one blank.
    QStringList texts;
  };

  explicit pdfFile(const QString &path);
  bool isPdf() const { return bytes.startsWith("%PDF"); }
  // The count the page tree states.
  int pageCount = -1;
  QList<page_t> pages;
  QByteArray bytes;

  // A word and its box on the page, in points from the page's top left.
  struct word_t {
    QString text;
    QRectF box;
  };
  struct wordPage_t {
    QSizeF size; // points
    QList<word_t> words;
  };
  // Whether pdftotext runs here.
  static bool wordsReadable();
  // The pages as pdftotext -bbox reads them; empty when it cannot run.
  static QList<wordPage_t> wordBoxes(const QString &path);
};
