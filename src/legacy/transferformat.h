#pragma once
// The tokens of the plain-text transfer format ("*.ormox"): string lists,
// reals, axis records, and the reader that splits a record into fields.
// Reals are written and read without the C library's locale, so a file
// reads the same whatever the user's locale.

#include "entities/vectors.h"

#include <QStringList>
#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <unordered_map>
#include <vector>

class abstractEntity;
class objNode;

// One axis: a direction (possibly a normal to cross the member with) or a
// node to point at.
struct transferAxis_t {
  bool global = true;            // frame letter G, else L
  const objNode *node = nullptr; // the axis points at this node
  bool orthogonal = false;       // kind letter O, else P
  bool defined = false;          // built or read (a failed lookup gives false)
  vector3 direction;
};

// Record index of every written entity; an absent entity has index 0.
using transferIndex_t = std::unordered_map<const abstractEntity *, int>;

// The most characters a string list's item holds.
constexpr int transferItemLength = 254;

// Writes " %d" with the count, then " \"%s\"" with each item in Latin-1.
void writeStringList(std::FILE *file, const QStringList &list);
// A name as the format can carry it: Latin-1 characters only (others become
// "?"), no double quote (it becomes "'"), at most 254 bytes. `changed` tells
// whether anything had to go.
QString transferName(const QString &name, bool *changed);
// A library section's name in the three parts of a designation list: before
// the first "-", from there to the first ":", the rest (a missing part is
// empty, so "A-B" gives "A", "", "B"; a name with neither gives one part),
// each trimmed.
QStringList designationParts(const QString &name);
// The name a designation list gives back: its parts joined by "-" and ":",
// "Custom" standing for a missing part; empty when all are missing.
QString designationName(const QStringList &parts);

// The drawing shapes the import gives a section type, in the order it tries
// them: each by the model's name, the word of a file's shape list and the
// designations that name it ("RSA" an angle).
struct transferShapeRule_t {
  const char *shape;
  const char *exported;
  std::initializer_list<const char *> designations;
};
extern const transferShapeRule_t transferShapeRules[5];
// The model's name of the shape a designation names ("Angle" for "RSA", in
// any case); empty when none does.
QString transferShapeOf(const QString &designation);

// The unit direction a load along a global axis of this direction acts
// along when read (a direction too short to turn unit stays as it is).
vector3 transferLoadDirection(const vector3 &axis);

// Writes v with the digits of "%+e" ("%e" without `sign`), more only where
// six decimals would not read back the same double.
void writeReal(std::FILE *file, double v, bool sign = true);
// The same into a buffer of at least 32 bytes; returns the length.
int formatReal(char *buffer, double v, bool sign);

// The axis table of one letter. Equal axes (the same node, or no node, the
// same flags and directions that coincide) share one record: an exact match
// is a hash lookup, a near one looks in the neighbouring grid cells.
class transferAxisTable {
public:
  // The 1-based index of the axis, writing its record when it is new.
  int write(std::FILE *file, char letter, const transferAxis_t &axis,
            const transferIndex_t &indexTable);
  // The direction a write of the axis would give: that of the equal axis
  // already in the table, else its own.
  vector3 writtenDirection(const transferAxis_t &axis) const;
  int size() const { return int(axes.size()); }

private:
  struct key_t {
    std::int64_t c[3];
    int flags;
    bool operator==(const key_t &o) const {
      return c[0] == o.c[0] && c[1] == o.c[1] && c[2] == o.c[2] && flags == o.flags;
    }
  };
  struct keyHash {
    std::size_t operator()(const key_t &k) const;
  };
  static key_t exactKey(const transferAxis_t &axis);
  static key_t cellKey(const transferAxis_t &axis);
  int find(const transferAxis_t &axis) const;

  std::vector<transferAxis_t> axes;
  std::unordered_map<const objNode *, int> byNode;
  std::unordered_map<key_t, int, keyHash> byBits;
  std::unordered_map<key_t, std::vector<int>, keyHash> byCell;
};

// Reads the fields of transfer records from a stdio stream, as the
// conversions " %d", " %e", " %c", "%c" and literal characters would, but
// reals as doubles and independent of the locale.
class transferReader {
public:
  explicit transferReader(std::FILE *file) : file(file) {}
  int get() { return std::getc(file); }
  void unget(int c) {
    if (c != EOF)
      std::ungetc(c, file);
  }
  void skipSpace();
  // Discards the rest of the line, its line feed included.
  void skipLine();
  // " %d": false when no number stands there. Values past the int range
  // are held at its ends.
  bool readInt(long &value);
  // " %e": false when no number stands there (or it is out of range).
  bool readReal(double &value);
  // " %c": the next character that is not white space.
  bool readLetter(char &c);
  // "%c": the next character, whatever it is.
  bool readChar(char &c);
  // A literal character, after white space when `skip`.
  bool expect(char c, bool skip);
  // A string list: empty when malformed or its count lies outside 1..7.
  // An item longer than an item holds is cut to that length, and the rest
  // of it is passed over up to its closing quote (not beyond the line).
  QStringList readStringList();
  // The items cut since the last forgetCutItems, as read.
  const QStringList &cutItems() const { return cut; }
  void forgetCutItems() { cut.clear(); }

private:
  std::FILE *file;
  QStringList cut;
};
