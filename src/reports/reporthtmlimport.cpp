#include "reports/reporthtmlimport.h"

#include "reports/reportpages.h"

#include <QHash>
#include <QTextBlock>
#include <QTextBoundaryFinder>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>
#include <algorithm>
#include <utility>
#include <vector>

namespace {
// Shorter tables are imported as they are: the rows made directly pay
// only where the kinds of rows repeat.
constexpr qsizetype fewestRows = 16;

// Set beside the block's own property where a cell's text is kept whole
// (true when the block had that property already), so that the mark comes
// off again leaving the format as the HTML made it.
constexpr int keptWhole = QTextFormat::UserProperty + 0x4b57;
// A longer word (a file's path) may still break.
constexpr qsizetype longestWord = 32;

// A header's quantity with its unit in brackets ("Mass (kg/m)") is kept on
// one line up to this length; a longer text still breaks between its words.
constexpr qsizetype longestLabel = 16;

bool isBlank(char16_t c) {
  return c != 0xa0 && QChar::isSpace(c);
}

// One short word that Qt's line breaking could break inside.
bool wordBreakable(QStringView text) {
  if (text.size() < 2 || text.size() > longestWord)
    return false;
  // Letters, digits, points and commas, and a sign in front of a number or
  // its exponent never break among themselves: most cells hold only these.
  bool plain = true;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const char16_t c = text[i].unicode();
    const bool ascii = (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') ||
                       (c >= u'A' && c <= u'Z') || c == u'.' || c == u',';
    const bool sign = (c == u'-' || c == u'+') &&
                      (i == 0 || (i >= 2 && (text[i - 1] == u'e' || text[i - 1] == u'E') &&
                                  (text[i - 2].isDigit() || text[i - 2] == u'.')));
    plain = plain && (ascii || sign);
  }
  if (plain)
    return false;
  unsigned char buffer[longestWord + 1];
  QTextBoundaryFinder finder(QTextBoundaryFinder::Line, text.data(), text.size(), buffer,
                             sizeof buffer);
  const qsizetype next = finder.toNextBoundary();
  return next > 0 && next < text.size();
}

// One short word that Qt could break inside, or a short label whose unit
// in brackets it could break ("Mass (kg/" over "m)").
bool breakable(QStringView text) {
  qsizetype end = 0;
  while (end < text.size() && !isBlank(text[end].unicode()))
    ++end;
  if (end == text.size())
    return wordBreakable(text);
  if (text.size() > longestLabel)
    return false;
  for (qsizetype start = 0; start < text.size(); start = ++end) {
    end = start;
    while (end < text.size() && !isBlank(text[end].unicode()))
      ++end;
    const QStringView word = text.sliced(start, end - start);
    if (word.startsWith(u'(') && word.endsWith(u')') && wordBreakable(word))
      return true;
  }
  return false;
}

// The longest number a cell holds.
constexpr qsizetype longestNumber = 40;
// Where words break for want of room, a unit is a short word: a longer
// one (a name) breaks where it must for its table to fit the page.
constexpr qsizetype longestUnit = 12;

// A number, blanks around it: digits with a sign, points or commas and an
// exponent.
bool isNumber(QStringView text) {
  text = text.trimmed();
  bool digits = false;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const char16_t c = text[i].unicode();
    if (c >= u'0' && c <= u'9') {
      digits = true;
      continue;
    }
    const bool exponent = (c == u'e' || c == u'E') && digits && i + 1 < text.size();
    const bool sign =
        (c == u'-' || c == u'+') && (i == 0 || text[i - 1] == u'e' || text[i - 1] == u'E');
    if (!(exponent || sign || c == u'.' || c == u','))
      return false;
  }
  return digits;
}

// What a cell keeps on one line. Where words break only where Unicode
// allows: one short word that Qt could break, or a short label whose unit
// in brackets it could break. Where words also break for want of room (the
// printed pages, so that every table fits the page): a number; one short
// word of more than letters, digits, points, commas and signs (a unit);
// a short label with its unit in brackets; a short word of letters alone
// (a label such as "Density": a name of the model holds a digit as a rule);
// in a table's head, where no name stands, also short lines ("Moment-Y"
// over "(kNm)": broken, its second line read "-Y").
// Anything else there, a long name above all, breaks where its column runs
// out of room.
bool keptOnOneLine(QStringView text, bool wordsBreak, bool head = false) {
  if (!wordsBreak)
    return breakable(text);
  if (head) {
    bool short_ = true;
    for (qsizetype from = 0; from <= text.size() && short_;) {
      qsizetype to = text.indexOf(QChar::LineSeparator, from);
      if (to < 0)
        to = text.size();
      short_ = to - from <= longestUnit;
      from = to + 1;
    }
    if (short_)
      return true;
  }
  if (text.size() <= longestUnit && !text.isEmpty() &&
      std::all_of(text.begin(), text.end(), [](QChar c) { return c.isLetter(); }))
    return true;
  if (text.size() <= longestNumber && isNumber(text))
    return true;
  if (text.size() <= longestUnit && !text.contains(u' ') && breakable(text))
    return true;
  if (text.size() > longestUnit || text.contains(u' ') || text.size() < 2)
    return text.size() <= longestLabel && breakable(text);
  // A short word of plain characters is no unit; any other is.
  for (qsizetype i = 0; i < text.size(); ++i) {
    const char16_t c = text[i].unicode();
    if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') ||
          c == u'.' || c == u',' || c == u'-' || c == u'+'))
      return true;
  }
  return false;
}

QTextBlockFormat keptWholeFormat(QTextBlockFormat format) {
  if (!format.nonBreakableLines()) {
    format.setProperty(keptWhole, format.hasProperty(QTextFormat::BlockNonBreakableLines));
    format.setNonBreakableLines(true);
  }
  return format;
}

// The format without the mark: as the HTML made it.
QTextBlockFormat unmarked(QTextBlockFormat format) {
  if (!format.hasProperty(keptWhole))
    return format;
  if (format.boolProperty(keptWhole))
    format.setNonBreakableLines(false);
  else
    format.clearProperty(QTextFormat::BlockNonBreakableLines);
  format.clearProperty(keptWhole);
  return format;
}

// Whether the document's words break for want of room.
bool wordsBreak(const QTextDocument &doc) {
  return doc.defaultTextOption().wrapMode() != QTextOption::WordWrap;
}

void keepWhole(const QTextBlock &block, bool keep, bool head) {
  const QTextBlockFormat format = block.blockFormat();
  if (keep ? format.nonBreakableLines() ||
                 block.length() - 1 > std::max(longestWord, longestNumber) ||
                 !keptOnOneLine(block.text(), wordsBreak(*block.document()), head)
           : !format.hasProperty(keptWhole))
    return;
  QTextCursor(block).setBlockFormat(keep ? keptWholeFormat(format) : unmarked(format));
}

void keepWhole(QTextFrame *frame, bool keep);

void keepWhole(QTextFrame::iterator it, bool inCell, bool keep, bool head = false) {
  for (; !it.atEnd(); ++it)
    if (QTextFrame *child = it.currentFrame())
      keepWhole(child, keep);
    else if (inCell)
      keepWhole(it.currentBlock(), keep, head);
}

void keepWhole(QTextFrame *frame, bool keep) {
  auto *table = qobject_cast<QTextTable *>(frame);
  if (!table) {
    keepWhole(frame->begin(), false, keep);
    return;
  }
  const int head = table->format().headerRowCount();
  for (int r = 0; r < table->rows(); ++r)
    for (int c = 0; c < table->columns(); ++c)
      if (const QTextTableCell cell = table->cellAt(r, c); cell.row() == r && cell.column() == c)
        keepWhole(cell.begin(), true, keep, r < head);
}

// White space other than the blank and the no-break space: the HTML
// reading folds it as it folds blanks, which the kinds of rows do not tell.
bool otherSpace(uint code) {
  return code != 0x20 && code != 0xa0 && QChar::isSpace(code);
}

// The text of a cell's HTML without tags, or false when it holds what this
// reading does not know (an entity other than these, a character that
// breaks a line or a block).
bool plainText(QStringView html, QString &text) {
  text.clear();
  text.reserve(html.size());
  for (qsizetype i = 0; i < html.size(); ++i) {
    const QChar c = html[i];
    if (c.unicode() < 0x20 || c == QChar::LineSeparator || c == QChar::ParagraphSeparator ||
        c == QChar::ObjectReplacementCharacter || c.unicode() == 0xfdd0 || c.unicode() == 0xfdd1 ||
        otherSpace(c.unicode()))
      return false;
    if (c != u'&') {
      text += c;
      continue;
    }
    // The HTML reading takes a name of at most eight characters.
    const qsizetype end = html.indexOf(u';', i);
    if (end < 0 || end - i > 9)
      return false;
    const QStringView name = html.mid(i + 1, end - i - 1);
    i = end;
    static const std::pair<const char *, char16_t> named[] = {
        {"amp", u'&'}, {"lt", u'<'}, {"gt", u'>'}, {"quot", u'"'}, {"apos", u'\''}, {"nbsp", 0xa0}};
    bool known = false;
    for (const auto &[n, value] : named)
      if (name == QLatin1String(n)) {
        text += QChar(value);
        known = true;
      }
    if (known)
      continue;
    if (name.size() < 2 || name[0] != u'#')
      return false;
    const bool hex = name[1] == u'x' || name[1] == u'X';
    const QStringView digits = name.mid(hex ? 2 : 1);
    // Only plain digits: the number reading would also take a sign or
    // blanks, which the HTML reading does not.
    for (const QChar d : digits)
      if (!(d.isDigit() && d.unicode() < 0x80) &&
          !(hex && ((d >= u'a' && d <= u'f') || (d >= u'A' && d <= u'F'))))
        return false;
    bool ok = false;
    const uint code = digits.toUInt(&ok, hex ? 16 : 10);
    // 0x80-0x9f are read as the Windows code page's characters.
    if (!ok || code < 0x20 || (code >= 0x80 && code <= 0x9f) || code > 0xffff ||
        QChar::isSurrogate(code) || code == 0x2028 || code == 0x2029 || code == 0xfffc ||
        code == 0xfdd0 || code == 0xfdd1 || otherSpace(code))
      return false;
    text += QChar(char16_t(code));
  }
  return true;
}

// A row of a table: the kind it is (its HTML with the texts of its plain
// cells left out) and those texts.
struct row_t {
  QString kind;
  std::vector<QString> texts; // by cell; empty for a cell of markup
  std::vector<bool> markup;
};

bool readRow(QStringView html, row_t &row) {
  row.kind.clear();
  row.texts.clear();
  row.markup.clear();
  if (!html.startsWith(QLatin1String("<tr")) || html.size() < 4 ||
      !(html[3] == u'>' || html[3].isSpace()))
    return false;
  qsizetype at = html.indexOf(u'>');
  if (at < 0)
    return false;
  row.kind += html.left(++at);
  QString text;
  while (html.mid(at).startsWith(QLatin1String("<td"))) {
    const qsizetype open = html.indexOf(u'>', at);
    if (open < 0 || !(html[at + 3] == u'>' || html[at + 3].isSpace()))
      return false;
    const QStringView tag = html.mid(at, open + 1 - at);
    // Spans and widths shape the table, not only the row.
    if (tag.contains(QLatin1String("span"), Qt::CaseInsensitive) ||
        tag.contains(QLatin1String("width"), Qt::CaseInsensitive))
      return false;
    const qsizetype close = html.indexOf(QLatin1String("</td>"), open);
    if (close < 0)
      return false;
    const QStringView content = html.mid(open + 1, close - open - 1);
    row.kind += tag;
    if (content.contains(u'<')) {
      if (content.contains(QLatin1String("<t"), Qt::CaseInsensitive) ||
          content.contains(QLatin1String("</t"), Qt::CaseInsensitive))
        return false;
      row.kind += content;
      row.texts.emplace_back();
      row.markup.push_back(true);
    } else {
      if (!plainText(content, text))
        return false;
      // Where the text has spaces that a cell may keep or drop: leading,
      // trailing, doubled; each way is a kind of its own.
      if (!text.isEmpty())
        row.kind += QChar(1 + (text.front() == u' ' ? 2 : 0) + (text.back() == u' ' ? 4 : 0) +
                          (text.contains(QLatin1String("  ")) ? 8 : 0));
      row.texts.push_back(text);
      row.markup.push_back(false);
    }
    row.kind += QLatin1String("</td>");
    at = close + 5;
  }
  const QStringView rest = html.mid(at).trimmed();
  return !row.texts.empty() && (rest.isEmpty() || rest == QLatin1String("</tr>"));
}

// A table whose rows are made directly: its rows' kinds, the first row of
// each kind (the first row is the first of its kind), and the rows.
struct table_t {
  qsizetype firstRow = 0; // where its rows start in the HTML
  qsizetype end = 0;      // of "</table"
  std::vector<int> kindOf;
  std::vector<qsizetype> firstOfKind;
  std::vector<row_t> rows;
};

// How a cell of a kind of row is made.
struct cellLook_t {
  QTextCharFormat cell;
  QTextBlockFormat block;                                  // as the HTML made it
  QTextBlockFormat wholeBlock;                             // its word kept whole
  bool whole = false;                                      // the markup's word is kept whole
  QTextCharFormat text;                                    // of plain text
  std::vector<std::pair<QString, QTextCharFormat>> markup; // what the markup made
};

// The cells of the table's row as the import made them, checked against
// what the HTML of the row says; false when they differ.
bool readLook(const QTextTable &table, int r, const row_t &row, std::vector<cellLook_t> &looks) {
  const int columns = table.columns();
  if (int(row.texts.size()) != columns)
    return false;
  looks.assign(std::size_t(columns), cellLook_t());
  for (int c = 0; c < columns; ++c) {
    const QTextTableCell cell = table.cellAt(r, c);
    if (!cell.isValid() || cell.row() != r || cell.column() != c || cell.rowSpan() != 1 ||
        cell.columnSpan() != 1)
      return false;
    const QTextBlock block = cell.firstCursorPosition().block();
    if (block != cell.lastCursorPosition().block())
      return false;
    cellLook_t &look = looks[std::size_t(c)];
    look.cell = cell.format();
    look.block = unmarked(block.blockFormat());
    look.wholeBlock = keptWholeFormat(look.block);
    look.whole = block.blockFormat().hasProperty(keptWhole);
    QString made;
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QTextFragment f = it.fragment();
      made += f.text();
      look.markup.emplace_back(f.text(), f.charFormat());
    }
    if (row.markup[std::size_t(c)])
      continue;
    if (made != row.texts[std::size_t(c)])
      return false;
    for (const auto &part : look.markup)
      if (part.second != look.markup.front().second)
        return false;
    if (!look.markup.empty())
      look.text = look.markup.front().second;
    look.markup.clear();
  }
  return true;
}

// Makes the rows of the table after the first, the first of each kind
// standing after the first row, and takes those away.
bool makeRows(QTextTable &table, QTextCursor &cursor, const table_t &t) {
  const int kinds = int(t.firstOfKind.size());
  const int first = table.rows() - kinds; // the table's first row
  // Frames inside (the import makes one for a picture in a cell) are not
  // copied.
  if (first < 0 || !table.childFrames().isEmpty())
    return false;
  std::vector<std::vector<cellLook_t>> looks(static_cast<std::size_t>(kinds));
  for (int k = 0; k < kinds; ++k)
    if (!readLook(table, first + k, t.rows[std::size_t(t.firstOfKind[std::size_t(k)])],
                  looks[std::size_t(k)]))
      return false;
  const int made = int(t.rows.size()) - 1;
  const bool numbersWhole = wordsBreak(*table.document());
  table.appendRows(made);
  const int columns = table.columns();
  for (int i = 1; i <= made; ++i) {
    const int r = first + kinds + i - 1;
    const row_t &row = t.rows[std::size_t(i)];
    const std::vector<cellLook_t> &look = looks[std::size_t(t.kindOf[std::size_t(i)])];
    for (int c = 0; c < columns; ++c) {
      QTextTableCell cell = table.cellAt(r, c);
      const cellLook_t &l = look[std::size_t(c)];
      cell.setFormat(l.cell);
      cursor.setPosition(cell.firstPosition());
      if (!row.markup[std::size_t(c)]) {
        const QString &text = row.texts[std::size_t(c)];
        cursor.setBlockFormat(keptOnOneLine(text, numbersWhole) ? l.wholeBlock : l.block);
        if (!text.isEmpty())
          cursor.insertText(text, l.text);
        continue;
      }
      cursor.setBlockFormat(l.whole ? l.wholeBlock : l.block);
      for (const auto &[text, format] : l.markup)
        cursor.insertText(text, format);
    }
  }
  if (kinds > 1) {
    table.removeRows(first + 1, kinds - 1);
    // Removing rows can leave an empty cell of the row before them with a
    // removed cell's block format: the first row's are set again.
    for (int c = 0; c < columns; ++c) {
      cursor.setPosition(table.cellAt(first, c).firstPosition());
      const cellLook_t &l = looks[0][std::size_t(c)];
      cursor.setBlockFormat(l.whole ? l.wholeBlock : l.block);
    }
  }
  return table.rows() == first + int(t.rows.size());
}

// The document from the HTML with the long tables' rows made directly;
// false when the document is not as the HTML says.
bool importRows(QTextDocument &doc, const QString &html,
                const std::function<void(QTextDocument &)> &edit) {
  const std::vector<reportHtmlTable> tables = reportHtmlTables(html);
  std::vector<table_t> made(tables.size());
  bool any = false;
  for (std::size_t i = 0; i < tables.size(); ++i) {
    const reportHtmlTable &t = tables[i];
    if (t.end < 0 || t.headEnd <= 0 || qsizetype(t.rows.size()) < fewestRows)
      continue;
    table_t &m = made[i];
    m.firstRow = t.rows.front();
    m.end = t.end;
    m.rows.resize(t.rows.size());
    m.kindOf.resize(t.rows.size());
    QHash<QString, int> kinds;
    for (std::size_t r = 0; r < t.rows.size(); ++r) {
      const qsizetype to = r + 1 < t.rows.size() ? t.rows[r + 1] : t.end;
      if (!readRow(QStringView(html).mid(t.rows[r], to - t.rows[r]), m.rows[r]))
        return false;
      const auto kind = kinds.constFind(m.rows[r].kind);
      if (kind != kinds.constEnd()) {
        m.kindOf[r] = *kind;
        continue;
      }
      m.kindOf[r] = int(m.firstOfKind.size());
      kinds.insert(m.rows[r].kind, m.kindOf[r]);
      m.firstOfKind.push_back(qsizetype(r));
    }
    any = true;
  }
  if (!any)
    return false;
  // The HTML with the first row of each kind in place of the rows.
  QString reduced;
  qsizetype at = 0;
  for (std::size_t i = 0; i < tables.size(); ++i) {
    const table_t &m = made[i];
    if (m.rows.empty())
      continue;
    reduced += QStringView(html).mid(at, m.firstRow - at);
    for (const qsizetype r : m.firstOfKind) {
      const reportHtmlTable &t = tables[i];
      const qsizetype to = std::size_t(r) + 1 < t.rows.size() ? t.rows[std::size_t(r) + 1] : t.end;
      reduced += QStringView(html).mid(t.rows[std::size_t(r)], to - t.rows[std::size_t(r)]);
    }
    at = m.end;
  }
  reduced += QStringView(html).mid(at);
  doc.setHtml(reduced);

  std::vector<QTextTable *> docTables;
  for (QTextFrame *frame : doc.rootFrame()->childFrames())
    if (auto *table = qobject_cast<QTextTable *>(frame))
      docTables.push_back(table);
  if (docTables.size() != tables.size())
    return false;
  QTextCursor cursor(&doc);
  cursor.beginEditBlock();
  // The rows kept from the HTML; those made get their marks as they are made.
  keepWhole(doc.rootFrame(), true);
  bool ok = true;
  for (std::size_t i = 0; i < tables.size() && ok; ++i)
    if (!made[i].rows.empty())
      ok = makeRows(*docTables[i], cursor, made[i]);
  if (ok && edit)
    edit(doc);
  cursor.endEditBlock();
  return ok;
}
} // namespace

bool setReportHtml(QTextDocument &doc, const QString &html,
                   const std::function<void(QTextDocument &)> &edit) {
  if (importRows(doc, html, edit))
    return true;
  doc.setHtml(html);
  QTextCursor cursor(&doc);
  cursor.beginEditBlock();
  keepWhole(doc.rootFrame(), true);
  if (edit)
    edit(doc);
  cursor.endEditBlock();
  return false;
}

void keepCellWordsWhole(QTextDocument &doc, bool keep) {
  QTextCursor cursor(&doc);
  cursor.beginEditBlock();
  keepWhole(doc.rootFrame(), keep);
  cursor.endEditBlock();
}
