// Builds the PDF manual from the Markdown chapters in one folder: every
// "*.md" in name order, each chapter ("# ...") on a new page unless the one
// before ended high on its page, a contents page first, page numbers at the
// foot of every page. Pictures are the PNG files the chapters name, scaled
// down to the text width where wider, each with its caption (the picture's
// text in the Markdown) printed under it. Inline code never breaks inside a
// name, and no page holds a mere few lines: a layout that would leave one
// fails with a message, so the chapters are mended rather than printed so.
//
// Usage: ormo_manual SOURCE_FOLDER OUTPUT.pdf
// Runs without a display (QT_QPA_PLATFORM=offscreen is set when none is).

#include <QAbstractTextDocumentLayout>
#include <QDir>
#include <QFontMetricsF>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextFrame>
#include <QTextLayout>
#include <QTextTable>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {
constexpr int dpi = 300;
constexpr double marginMm = 20.0;
const char *const title = "ORMO Manual";
// Fewer lines than this on a page look like a page left behind.
constexpr int minimumLines = 6;

struct heading_t {
  QString text;
  int level = 1;
  int page = 0; // within the body, from 0
};

double mmToDots(double mm) {
  return mm / 25.4 * dpi;
}

// The captions of the pictures, in the order the chapters show them.
QStringList captionsOf(const QString &markdown) {
  static const QRegularExpression picture(QStringLiteral("!\\[([^\\]]*)\\]\\([^)]+\\)"));
  QStringList captions;
  for (auto it = picture.globalMatch(markdown); it.hasNext();)
    captions << it.next().captured(1).simplified();
  return captions;
}

bool readChapters(const QString &folder, QString &markdown, QString &error) {
  const QDir dir(folder);
  const QStringList names = dir.entryList({QStringLiteral("*.md")}, QDir::Files, QDir::Name);
  if (names.isEmpty()) {
    error = QStringLiteral("no chapters (*.md) in %1").arg(folder);
    return false;
  }
  for (const QString &name : names) {
    QFile file(dir.filePath(name));
    if (!file.open(QIODevice::ReadOnly)) {
      error = QStringLiteral("cannot read %1").arg(file.fileName());
      return false;
    }
    markdown += QString::fromUtf8(file.readAll());
    markdown += QStringLiteral("\n\n");
  }
  return true;
}

// Fonts sized for paper, chapters on new pages, headings kept with what
// follows them.
void shapeBlocks(QTextDocument &doc) {
  QTextCursor cursor(&doc);
  bool first = true;
  for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
    QTextBlockFormat format = block.blockFormat();
    const int level = format.headingLevel();
    if (level == 0)
      continue;
    if (level == 1 && !first)
      format.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
    first = false;
    format.setTopMargin(level == 1 ? 0 : 14);
    format.setBottomMargin(6);
    cursor.setPosition(block.position());
    cursor.setBlockFormat(format);
    cursor.select(QTextCursor::BlockUnderCursor);
    QTextCharFormat chars;
    chars.setFontPointSize(level == 1 ? 20 : level == 2 ? 14 : 12);
    chars.setFontWeight(QFont::Bold);
    cursor.mergeCharFormat(chars);
  }
}

// Marks a caption's block, so that it can be kept with its picture.
constexpr int captionProperty = QTextFormat::UserProperty + 1;

// Every picture must exist (a missing one would leave a hole in the manual)
// and fit the text width; a screen picture shows at a 96 dpi size at most.
// Its caption stands in a block of its own right under it.
bool scaleImages(QTextDocument &doc, const QDir &base, double textWidth,
                 const QStringList &captions, QString &error) {
  // Positions first: changing a format while walking the fragments would
  // split and merge them under the walk.
  QList<int> positions;
  for (QTextBlock block = doc.begin(); block.isValid(); block = block.next())
    for (auto it = block.begin(); !it.atEnd(); ++it)
      if (it.fragment().charFormat().isImageFormat())
        for (int i = 0; i < it.fragment().length(); ++i)
          positions.append(it.fragment().position() + i);
  for (int position : positions) {
    QTextCursor cursor(&doc);
    cursor.setPosition(position);
    cursor.setPosition(position + 1, QTextCursor::KeepAnchor);
    QTextImageFormat image = cursor.charFormat().toImageFormat();
    if (!image.isValid()) {
      // The cursor reports the format before its position: read it ahead.
      QTextCursor ahead(&doc);
      ahead.setPosition(position + 1);
      image = ahead.charFormat().toImageFormat();
    }
    const QString path = base.filePath(image.name());
    const QImage picture(path);
    if (picture.isNull()) {
      error = QStringLiteral("cannot read the picture %1").arg(path);
      return false;
    }
    // Image sizes are in screen pixels: the layout scales them to the
    // printer's resolution itself.
    const double width = std::min(textWidth * 96.0 / dpi, double(picture.width()));
    image.setName(path);
    image.setWidth(width);
    image.setHeight(width * picture.height() / picture.width());
    doc.addResource(QTextDocument::ImageResource, QUrl(path), picture);
    cursor.setCharFormat(image);
  }
  if (positions.size() != captions.size()) {
    error =
        QStringLiteral("%1 pictures but %2 captions").arg(positions.size()).arg(captions.size());
    return false;
  }
  // From the last picture back, so that the positions before stay true.
  QTextCharFormat captionChars;
  captionChars.setFontItalic(true);
  captionChars.setFontPointSize(9);
  for (qsizetype i = positions.size() - 1; i >= 0; --i) {
    if (captions.at(i).isEmpty())
      continue;
    QTextCursor cursor(&doc);
    cursor.setPosition(positions.at(i) + 1);
    cursor.movePosition(QTextCursor::EndOfBlock);
    QTextBlockFormat centred;
    centred.setAlignment(Qt::AlignHCenter);
    centred.setBottomMargin(10);
    centred.setProperty(captionProperty, true);
    cursor.insertBlock(centred, captionChars);
    cursor.insertText(captions.at(i), captionChars);
  }
  return true;
}

// A name in inline code ("office-gb.lib.ormo", "gb-office.lib.ormo") must not
// break at its hyphen or slash, as the layout would: a name that the layout
// splits over two lines starts a new line instead. A line separator, not an
// invisible joiner inside the name, so that the PDF's text still holds the
// name as written and a search finds it.
bool breakBeforeSplitName(QTextDocument &doc) {
  doc.documentLayout()->documentSize(); // lays out every block
  for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
    const QTextLayout *lines = block.layout();
    if (!lines)
      continue;
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QTextFragment fragment = it.fragment();
      if (!fragment.charFormat().fontFixedPitch())
        continue;
      const QString text = fragment.text();
      int start = 0;
      while (start < text.size()) {
        int end = int(text.indexOf(QLatin1Char(' '), start));
        if (end < 0)
          end = int(text.size());
        const QStringView word = QStringView(text).mid(start, end - start);
        if (word.contains(QLatin1Char('-')) || word.contains(QLatin1Char('/'))) {
          const int first = fragment.position() + start - block.position();
          const QTextLine a = lines->lineForTextPosition(first);
          const QTextLine b = lines->lineForTextPosition(first + int(word.size()) - 1);
          if (a.isValid() && b.isValid() && a.lineNumber() != b.lineNumber() &&
              a.textStart() != first) {
            QTextCursor cursor(&doc);
            cursor.setPosition(block.position() + first);
            cursor.insertText(QString(QChar::LineSeparator));
            return true;
          }
        }
        start = end + 1;
      }
    }
  }
  return false;
}

void keepCodeNamesWhole(QTextDocument &doc) {
  // One name at a time: each new line moves the text after it.
  for (int i = 0; i < 1000 && breakBeforeSplitName(doc); ++i) {
  }
}

double pageOf(double y, double pageHeight) {
  return std::floor(y / pageHeight);
}

// The page of a block's first line.
double firstLinePage(QTextDocument &doc, const QTextBlock &block, double pageHeight) {
  double at = doc.documentLayout()->blockBoundingRect(block).top();
  if (const QTextLayout *lines = block.layout(); lines && lines->lineCount() > 0)
    at += lines->lineAt(0).y() + lines->lineAt(0).height() / 2;
  return pageOf(at, pageHeight);
}

// A caption stands on the page of its picture: where the layout would put
// it at the top of the next page, the picture goes there too. One at a time,
// as each move shifts what follows.
bool movePictureToItsCaption(QTextDocument &doc, double pageHeight) {
  doc.documentLayout()->documentSize(); // lays out every block
  for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
    if (!block.blockFormat().boolProperty(captionProperty))
      continue;
    const QTextBlock picture = block.previous();
    QTextBlockFormat format = picture.blockFormat();
    if (!picture.isValid() || format.pageBreakPolicy() == QTextFormat::PageBreak_AlwaysBefore ||
        firstLinePage(doc, picture, pageHeight) == firstLinePage(doc, block, pageHeight))
      continue;
    format.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
    QTextCursor(picture).setBlockFormat(format);
    return true;
  }
  return false;
}

void keepCaptionsWithPictures(QTextDocument &doc, double pageHeight) {
  for (int i = 0; i < 1000 && movePictureToItsCaption(doc, pageHeight); ++i) {
  }
}

// A chapter starts on a new page, unless the chapter before it ended in the
// upper part of its page: then it follows on that page.
void breakChapters(QTextDocument &doc, double pageHeight) {
  QAbstractTextDocumentLayout *layout = doc.documentLayout();
  for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
    QTextBlockFormat format = block.blockFormat();
    if (format.headingLevel() != 1 ||
        format.pageBreakPolicy() != QTextFormat::PageBreak_AlwaysBefore)
      continue;
    const QTextBlock before = block.previous();
    if (!before.isValid())
      continue;
    const double bottom = layout->blockBoundingRect(before).bottom();
    const double used = bottom - pageOf(bottom - 1, pageHeight) * pageHeight;
    if (used >= 0.4 * pageHeight)
      continue;
    format.setPageBreakPolicy(QTextFormat::PageBreak_Auto);
    format.setTopMargin(mmToDots(10));
    QTextCursor cursor(block);
    cursor.setBlockFormat(format);
  }
}

// The lines each page holds; a picture counts for the lines of its height.
QList<int> linesPerPage(QTextDocument &doc, double pageHeight) {
  QList<int> pages(doc.pageCount(), 0);
  QAbstractTextDocumentLayout *layout = doc.documentLayout();
  const double lineHeight = QFontMetricsF(doc.defaultFont(), layout->paintDevice()).lineSpacing();
  for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
    const QTextLayout *lines = block.layout();
    const double top = layout->blockBoundingRect(block).top();
    for (int i = 0; lines && i < lines->lineCount(); ++i) {
      const QTextLine line = lines->lineAt(i);
      const int page = int(pageOf(top + line.y() + line.height() / 2, pageHeight));
      if (page >= 0 && page < pages.size())
        pages[page] += std::max(1, int(line.height() / lineHeight));
    }
  }
  return pages;
}

QList<heading_t> headings(QTextDocument &doc, double pageHeight) {
  QList<heading_t> list;
  for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
    const int level = block.blockFormat().headingLevel();
    if (level != 1 && level != 2)
      continue;
    // The page of the heading's text, not of the space above it.
    list.append({block.text().trimmed(), level, int(firstLinePage(doc, block, pageHeight))});
  }
  return list;
}

// The title and the contents: one line per chapter and section with its
// page number, at the right.
void buildContents(QTextDocument &contents, const QList<heading_t> &list, int firstBodyPage) {
  QTextCursor cursor(&contents);
  QTextBlockFormat centred;
  centred.setAlignment(Qt::AlignHCenter);
  centred.setBottomMargin(40);
  QTextCharFormat big;
  big.setFontPointSize(28);
  big.setFontWeight(QFont::Bold);
  cursor.setBlockFormat(centred);
  cursor.insertText(QString::fromLatin1(title), big);

  QTextBlockFormat heading;
  heading.setBottomMargin(12);
  QTextCharFormat headingChars;
  headingChars.setFontPointSize(16);
  headingChars.setFontWeight(QFont::Bold);
  cursor.insertBlock(heading, headingChars);
  cursor.insertText(QStringLiteral("Contents"));

  QTextTableFormat tableFormat;
  tableFormat.setBorder(0);
  tableFormat.setCellPadding(2);
  tableFormat.setWidth(QTextLength(QTextLength::PercentageLength, 100));
  tableFormat.setColumnWidthConstraints({QTextLength(QTextLength::PercentageLength, 90),
                                         QTextLength(QTextLength::PercentageLength, 10)});
  QTextTable *table = cursor.insertTable(int(list.size()), 2, tableFormat);
  QTextCharFormat chapter;
  chapter.setFontPointSize(11);
  chapter.setFontWeight(QFont::Bold);
  QTextCharFormat section;
  section.setFontPointSize(10);
  QTextBlockFormat right;
  right.setAlignment(Qt::AlignRight);
  QTextBlockFormat indented;
  indented.setLeftMargin(mmToDots(6));
  for (int row = 0; row < list.size(); ++row) {
    const heading_t &h = list.at(row);
    const QTextCharFormat &chars = h.level == 1 ? chapter : section;
    QTextCursor cell = table->cellAt(row, 0).firstCursorPosition();
    if (h.level == 2)
      cell.setBlockFormat(indented);
    cell.insertText(h.text, chars);
    cell = table->cellAt(row, 1).firstCursorPosition();
    cell.setBlockFormat(right);
    cell.insertText(QString::number(firstBodyPage + h.page), chars);
  }
}

void paintPages(QPainter &painter, QPdfWriter &writer, QTextDocument &doc, int firstPage,
                int &pageNumber, bool &firstOfFile, const QRectF &body, double footerY) {
  const double height = doc.pageSize().height();
  QFont footerFont = doc.defaultFont();
  footerFont.setPointSize(9);
  for (int page = 0; page < doc.pageCount(); ++page) {
    if (!firstOfFile)
      writer.newPage();
    firstOfFile = false;
    painter.save();
    painter.translate(body.left(), body.top() - page * height);
    QAbstractTextDocumentLayout::PaintContext context;
    // A picture that starts right at the next page's top edge only touches
    // this page: it is not drawn here.
    context.clip = QRectF(0, page * height, body.width(), height - 0.5);
    painter.setClipRect(context.clip);
    doc.documentLayout()->draw(&painter, context);
    painter.restore();
    pageNumber = firstPage + page;
    painter.setFont(footerFont);
    painter.drawText(QRectF(body.left(), footerY, body.width(), mmToDots(8)), Qt::AlignHCenter,
                     QString::number(pageNumber));
  }
}
} // namespace

int main(int argc, char **argv) {
  if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  const QStringList args = QCoreApplication::arguments();
  if (args.size() != 3) {
    std::fprintf(stderr, "usage: ormo_manual SOURCE_FOLDER OUTPUT.pdf\n");
    return 2;
  }
  const QString folder = args.at(1);
  QString markdown, error;
  if (!readChapters(folder, markdown, error)) {
    std::fprintf(stderr, "ormo_manual: %s\n", qPrintable(error));
    return 1;
  }

  // Written to a temporary file first, so that a failed build never leaves
  // half a manual beside the program.
  QSaveFile out(args.at(2));
  if (!out.open(QIODevice::WriteOnly)) {
    std::fprintf(stderr, "ormo_manual: cannot write %s\n", qPrintable(args.at(2)));
    return 1;
  }
  QPdfWriter writer(&out);
  writer.setResolution(dpi);
  writer.setPageSize(QPageSize(QPageSize::A4));
  writer.setPageMargins(QMarginsF(0, 0, 0, 0));
  writer.setTitle(QString::fromLatin1(title));
  writer.setCreator(QStringLiteral("ORMO"));
  const QRectF paper(0, 0, writer.width(), writer.height());
  const double margin = mmToDots(marginMm);
  const QRectF body = paper.adjusted(margin, margin, -margin, -margin - mmToDots(6));
  const double footerY = paper.bottom() - margin;

  QFont font(QStringLiteral("DejaVu Sans"));
  font.setPointSize(10);
  auto prepare = [&](QTextDocument &doc) {
    doc.documentLayout()->setPaintDevice(&writer);
    doc.setDefaultFont(font);
    doc.setDocumentMargin(0);
    doc.setPageSize(body.size());
  };

  QTextDocument text;
  prepare(text);
  // The chapters hold no HTML: "<new>" and the like are the program's own
  // texts and must show as written.
  text.setMarkdown(markdown, QTextDocument::MarkdownFeatures(QTextDocument::MarkdownDialectGitHub |
                                                             QTextDocument::MarkdownNoHTML));
  shapeBlocks(text);
  if (!scaleImages(text, QDir(folder), body.width(), captionsOf(markdown), error)) {
    std::fprintf(stderr, "ormo_manual: %s\n", qPrintable(error));
    return 1;
  }
  breakChapters(text, body.height());
  keepCodeNamesWhole(text);
  keepCaptionsWithPictures(text, body.height());
  const QList<int> lines = linesPerPage(text, body.height());
  for (int page = 0; page < lines.size(); ++page)
    if (lines.at(page) < minimumLines) {
      std::fprintf(stderr,
                   "ormo_manual: page %d of the chapters holds only %d lines (at least %d "
                   "wanted): mend the chapters\n",
                   int(page + 1), lines.at(page), minimumLines);
      return 1;
    }
  const QList<heading_t> list = headings(text, body.height());

  // The contents' own length decides where the body starts: lay it out
  // once with a guess, then again with the pages it really takes.
  int contentsPages = 1;
  QTextDocument contents;
  for (int pass = 0; pass < 3; ++pass) {
    contents.clear();
    prepare(contents);
    buildContents(contents, list, contentsPages + 1);
    if (contents.pageCount() == contentsPages)
      break;
    contentsPages = contents.pageCount();
  }

  QPainter painter;
  if (!painter.begin(&writer)) {
    std::fprintf(stderr, "ormo_manual: cannot paint the PDF\n");
    return 1;
  }
  int pageNumber = 0;
  bool firstOfFile = true;
  paintPages(painter, writer, contents, 1, pageNumber, firstOfFile, body, footerY);
  paintPages(painter, writer, text, pageNumber + 1, pageNumber, firstOfFile, body, footerY);
  painter.end();
  if (!out.commit()) {
    std::fprintf(stderr, "ormo_manual: cannot write %s\n", qPrintable(args.at(2)));
    return 1;
  }
  std::printf("%s: %d pages\n", qPrintable(args.at(2)), pageNumber);
  return 0;
}
