#pragma once
// Result rows: one line of analysis results for one node or member in one
// result case. Rows are nameless entities held by the result tables of their
// case; they refer to nodes, members and the case by plain pointers (no
// registered references), so the document empties results before it changes
// the structure. Each row writes and reads its own fields of the binary
// result block.

#include "entities/abstractentity.h"
#include "entities/vectors.h"

#include <QString>
#include <vector>

class groupResult;
class objNode;
class objMember;
class QDataStream;

// Finds the node (type code 17) or member (20) of the given name in the
// document's tables, ignoring case; null when there is none. The document
// installs it; without one every name resolves to nothing.
using resultEntityFinder_t = abstractEntity *(*)(document *doc, int typeCode, const QString &name);
void setResultEntityFinder(resultEntityFinder_t finder);

// The base of the nine row classes: the owning case and the subject.
class abstractResultRow : public abstractEntity {
public:
  explicit abstractResultRow(int typeCode) : abstractEntity() { setTypeCode(typeCode); }

  // The node or member the row refers to; null when it names nothing.
  virtual abstractEntity *subject() const = 0;
  // Whether a value the row writes into the result block is not finite
  // (which no reader takes); the first such value in value.
  virtual bool writesNonFinite(double &value) const;
  QStringList sanityMessages() const override;

  groupResult *resultCase = nullptr;

  // Helpers of the record readers; each fails (false) on a short or damaged
  // stream, never reading more than the stream still holds.
  static bool readName(QDataStream &in, QString &name);
  static bool readDoubles(QDataStream &in, double *x, int n);
  static bool readStations(QDataStream &in, std::vector<vector6> &list);
  // Whether the last refused read met a value that is not finite (a NaN or
  // an infinity, which no result may hold); asking clears it.
  static bool takeNonFiniteRefusal();
  static void writeName(QDataStream &out, const abstractEntity *entity);
  static void writeStations(QDataStream &out, const std::vector<vector6> &list);
  // Looks a name read from a file up: first as it is named while a file is
  // read ("___" + name), then under the plain name.
  static abstractEntity *lookUp(document *doc, int typeCode, const QString &name);

protected:
  // The "ERR:Invalid node" / "ERR:Invalid member" message of a missing subject.
  virtual QString missingSubjectMessage() const = 0;
};

// A new empty row of the class the type code names (194 to 205); null for a
// code that names no row class.
abstractResultRow *newResultRow(int typeCode);

// Rows of a node.
class abstractNodeResult : public abstractResultRow {
public:
  using abstractResultRow::abstractResultRow;
  abstractEntity *subject() const override;

  objNode *node = nullptr;

protected:
  QString missingSubjectMessage() const override;
  bool readNode(QDataStream &in, document *doc);
  // The record of the rows of two vectors: code 1 the node name, code 2 six
  // doubles.
  void writeVectors(QDataStream &out, const vector3 &a, const vector3 &b) const;
  bool readVectors(QDataStream &in, document *doc, quint8 code, vector3 &a, vector3 &b);
};

// Translation and rotation of a node (m, rad).
class abstractDisplacement : public abstractNodeResult {
public:
  abstractDisplacement() : abstractNodeResult(194) {}
  QString typeName() const override;
  bool writesNonFinite(double &value) const override;
  void writeResult(QDataStream &out) const override;
  bool readResultField(QDataStream &in, document *doc, quint8 code) override;

  vector3 offset;
  vector3 rotation;

protected:
  explicit abstractDisplacement(int typeCode) : abstractNodeResult(typeCode) {}
};

// The mode shape at a node of a natural mode (dimensionless).
class abstractOscillation : public abstractDisplacement {
public:
  abstractOscillation() : abstractDisplacement(203) {}
  QString typeName() const override;
};

// Linear and rotational acceleration of a node (m/s^2, rad/s^2).
class abstractAcceleration : public abstractNodeResult {
public:
  abstractAcceleration() : abstractNodeResult(196) {}
  QString typeName() const override;
  void writeResult(QDataStream &out) const override;
  bool readResultField(QDataStream &in, document *doc, quint8 code) override;

  vector3 linear;
  vector3 rotation;

protected:
  explicit abstractAcceleration(int typeCode) : abstractNodeResult(typeCode) {}
};

// Linear and rotational velocity of a node (m/s, rad/s).
class abstractVelocity : public abstractAcceleration {
public:
  abstractVelocity() : abstractAcceleration(197) {}
  QString typeName() const override;
};

// Support force and moment (N, N m).
class abstractReaction : public abstractNodeResult {
public:
  abstractReaction() : abstractNodeResult(199) {}
  QString typeName() const override;
  bool writesNonFinite(double &value) const override;
  void writeResult(QDataStream &out) const override;
  bool readResultField(QDataStream &in, document *doc, quint8 code) override;

  vector3 force;
  vector3 moment;
};

// A forced-dynamic response at a node.
class abstractResponse : public abstractNodeResult {
public:
  abstractResponse() : abstractNodeResult(198) {}
  QString typeName() const override;
  void writeResult(QDataStream &out) const override;
  bool readResultField(QDataStream &in, document *doc, quint8 code) override;
  QStringList sanityMessages() const override;

  double time = 0.0;
  vector6 displacement;
  vector6 velocity;
  vector6 acceleration;
  vector6 perception;
};

// A footfall response at a node.
class abstractFootfallResponse : public abstractNodeResult {
public:
  abstractFootfallResponse() : abstractNodeResult(205) {}
  QString typeName() const override;
  void writeResult(QDataStream &out) const override;
  bool readResultField(QDataStream &in, document *doc, quint8 code) override;
  QStringList sanityMessages() const override;

  objNode *criticalNode = nullptr;
  double criticalFrequency = 0.0;
  double peak = 0.0;
  double rms = 0.0;
  double perception = 0.0;
};

// Rows of a member.
class abstractMemberResult : public abstractResultRow {
public:
  using abstractResultRow::abstractResultRow;
  abstractEntity *subject() const override;
  // Set and valid itself.
  bool isValid() const override;

  objMember *member = nullptr;

protected:
  QString missingSubjectMessage() const override;
  bool readMember(QDataStream &in, document *doc);
};

// Member actions along a member of one case.
class abstractFEM : public abstractMemberResult {
public:
  abstractFEM() : abstractMemberResult(201) {}
  QString typeName() const override;
  bool writesNonFinite(double &value) const override;
  void writeResult(QDataStream &out) const override;
  bool readResultField(QDataStream &in, document *doc, quint8 code) override;

  // Caches the end displacement rows, then derives the stresses and maxima
  // from the actions and the member's section type.
  void computeExtremes();
  // Reads one field without deriving anything: the block reader derives once
  // per row when the whole case is read.
  bool readFieldOnly(QDataStream &in, document *doc, quint8 code);
  // The global end forces of a row whose source holds only the local ones (a
  // model file): the forces acting on the member at its ends, so that they
  // and the loads along the member balance. End A is the first station,
  // end B minus the last, each turned into global axes by the member's local
  // axes (x along the member, y major, z minor): F = R^T f with the axes as
  // the rows of R. Where the axes cannot be formed
  // (or the row has no stations) every value is NaN: not computed, shown
  // blank. Marks the row as derived.
  void deriveGlobalEndForces();

  abstractDisplacement *endA = nullptr;
  abstractDisplacement *endB = nullptr;
  std::vector<vector6> actions;     // Fx, Fy, Fz (N), Mx, My, Mz (N m) per station
  std::vector<vector6> deflections; // dx, dy, dz (m), rx, ry, rz (rad) per station
  std::vector<double> stress;       // combined stress per station (Pa)
  vector12 globalEndForces;
  // Whether globalEndForces came from the local forces rather than from the
  // analysis (derived again once the members' axes are settled).
  bool globalEndForcesDerived = false;
  vector6 maxActions;
  double maxStress = 0.0;

private:
  // The derived values once stations from `from` on have arrived, the ones
  // before already folded in (the reader's form: a row read as many small
  // fields costs no more than one read whole).
  void extendExtremes(std::size_t from);
};

// The mode shape along a member of a natural mode.
class abstractFlexure : public abstractMemberResult {
public:
  abstractFlexure() : abstractMemberResult(204) {}
  QString typeName() const override;
  bool writesNonFinite(double &value) const override;
  void writeResult(QDataStream &out) const override;
  bool readResultField(QDataStream &in, document *doc, quint8 code) override;

  // Caches the oscillation rows of the member's end nodes once.
  void resolveEndDisplacements();

  abstractOscillation *endA = nullptr;
  abstractOscillation *endB = nullptr;
  std::vector<vector6> stations;
};

// The by-subject index of a result table: its rows ordered by the node or
// member they refer to (by address), searched by bisection.
class resultIndex : public ptrarray<abstractResultRow> {
public:
  // The rows in row order, then sorted by subject; not sorted by address.
  void rebuild(const std::vector<abstractResultRow *> &rows);
  template <typename T> void rebuild(const std::vector<T *> &rows) {
    rebuild(std::vector<abstractResultRow *>(rows.begin(), rows.end()));
  }
  // Inserts ahead of the rows of the same subject, once.
  void insert(abstractResultRow *row);
  abstractResultRow *findByEntity(const abstractEntity *subject) const;

private:
  const_iterator lowerBound(const abstractEntity *subject) const;
};

// The reader's entry for one field code: reads the field and, when it was
// taken, marks the row changed once more.
bool readResultFieldAndUpdate(abstractEntity *row, QDataStream &in, document *doc, quint8 code);
