#pragma once
// The fields of the CSV records of a table, in UTF-8 and in place: a
// cell's text is simplified, left empty when empty, written bare when it
// reads as a number, quoted otherwise (inner quotes doubled). A cell of two
// lines gives a field to each of two records; lines after the second are
// dropped.

#include <QByteArray>
#include <QByteArrayView>
#include <QStringView>
#include <cstring>
#include <utility>
#include <vector>

// Bytes being composed through a cursor, their room grown in large steps:
// a byte costs a store, not a call (exports write every cell).
class csvBuffer {
public:
  csvBuffer() = default;
  // The cursor points into the buffer's own storage: a copy would write
  // into bytes it shares with the original. Moving hands the storage over.
  csvBuffer(const csvBuffer &) = delete;
  csvBuffer &operator=(const csvBuffer &) = delete;
  csvBuffer(csvBuffer &&other) noexcept { swap(other); }
  csvBuffer &operator=(csvBuffer &&other) noexcept {
    csvBuffer(std::move(other)).swap(*this);
    return *this;
  }
  void swap(csvBuffer &other) noexcept {
    storage.swap(other.storage);
    std::swap(start, other.start);
    std::swap(at, other.at);
    std::swap(end, other.end);
  }

  void put(char c) {
    if (at == end)
      grow(1);
    *at++ = c;
  }
  void put(const char *text, qsizetype n) {
    if (end - at < n)
      grow(n);
    std::memcpy(at, text, std::size_t(n));
    at += n;
  }
  void put(const csvBuffer &other) { put(other.start, other.size()); }
  // Room for n bytes at the cursor; advance() takes what was written.
  char *room(qsizetype n) {
    if (end - at < n)
      grow(n);
    return at;
  }
  void advance(qsizetype n) { at += n; }
  qsizetype size() const { return at - start; }
  QByteArrayView view() const { return QByteArrayView(start, size()); }
  void clear() { at = start; }
  void reserve(qsizetype n) {
    if (end - start < n)
      grow(n - size());
  }
  // The bytes written; the buffer is empty afterwards.
  QByteArray take();

private:
  void grow(qsizetype n);

  QByteArray storage;
  char *start = nullptr;
  char *at = nullptr;
  char *end = nullptr;
};

// Appends one line of a cell's text as a field.
void appendCsvField(csvBuffer &out, QStringView piece);
// Appends a cell's text: its first line's field to `first`, its second
// line's to `second`; true when the second line is not empty.
bool appendCsvCell(csvBuffer &first, csvBuffer &second, QStringView text);
// Appends x with that many decimals as the tables show it: bare, or its
// text quoted when it is not finite.
void appendCsvNumber(csvBuffer &out, double x, int decimals);

// Appends a record of cells separated by commas, the second lines' fields
// to a second record: cell(column, first, second) appends a cell's fields
// and tells whether its second line has text; true when any has.
template <typename Cell>
bool composeCsvRecord(const std::vector<int> &columns, csvBuffer &first, csvBuffer &second,
                      Cell cell) {
  bool twoLines = false;
  bool firstField = true;
  for (int column : columns) {
    if (!firstField) {
      first.put(',');
      second.put(',');
    }
    firstField = false;
    if (cell(column, first, second))
      twoLines = true;
  }
  return twoLines;
}

// A table that writes its rows' CSV records itself, without an item model
// or a string per cell: the fields of a row's cells in the given columns,
// the cells' first lines to `first`, their second lines to `second`; true
// when a second line has text.
class csvRecordSource {
public:
  virtual ~csvRecordSource() = default;
  virtual bool appendCsvRecord(int row, const std::vector<int> &columns, csvBuffer &first,
                               csvBuffer &second) const = 0;
};
