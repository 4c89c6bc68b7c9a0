/*
 * Writes analysis results to a binary block and reads them back as fields that each begin with a
 * one-byte code. A row's readResultField() is given the code, takes the payload through the shared
 * readers, resolves names to entities through the installed finder and marks the row updated. Rows
 * whose subject or case is missing write nothing. The readers check lengths against what the
 * stream still holds and refuse values that are not finite. Member-force rows also derive stresses
 * and maxima as stations arrive, and resultIndex finds rows by their subject.
 */
#include "entities/resultrows.h"

#include "entities/abssectype.h"
#include "entities/entitytype.h"
#include "entities/groupresult.h"
#include "entities/objmember.h"
#include "entities/objnode.h"

#include <QDataStream>
#include <QIODevice>
#include <QtEndian>
#include <cmath>
#include <cstring>
#include <limits>
#include <algorithm>
#include <cmath>

namespace {
// One pointer for the whole process, read without a lock: install it before any thread starts
// reading results.
resultEntityFinder_t entityFinder = nullptr;

// What the stream can still deliver; a stream without device delivers nothing.
qint64 bytesLeft(QDataStream &in) {
  QIODevice *d = in.device();
  return d ? d->bytesAvailable() : 0;
}

bool streamOk(const QDataStream &in) {
  return in.status() == QDataStream::Ok;
}

void writeDoubles(QDataStream &out, const double *x, int n) {
  for (int i = 0; i < n; ++i)
    out << x[i];
}

// The first value that is not finite, in value; false when all are.
bool firstNonFinite(const double *x, int n, double &value) {
  for (int i = 0; i < n; ++i)
    if (!std::isfinite(x[i])) {
      value = x[i];
      return true;
    }
  return false;
}
bool firstNonFinite(const std::vector<vector6> &list, double &value) {
  for (const vector6 &v : list)
    if (firstNonFinite(v.v, 6, value))
      return true;
  return false;
}

// std::less gives a total order even for pointers to unrelated objects, which the plain < operator
// does not promise; sorting and bisection both depend on it.
bool lessSubject(const abstractEntity *a, const abstractEntity *b) {
  return std::less<const void *>()(a, b);
}
} // namespace

void setResultEntityFinder(resultEntityFinder_t finder) {
  entityFinder = finder;
}

// ---------------------------------------------------------------- common

abstractResultRow *newResultRow(int typeCode) {
  // A new row has neither subject nor case. Set resultCase before reading fields into it: member
  // rows look up the rows of their end nodes through the case.
  switch (typeCode) {
  case entityType::typeDisplacement:
    return new abstractDisplacement;
  case entityType::typeOscillation:
    return new abstractOscillation;
  case entityType::typeAcceleration:
    return new abstractAcceleration;
  case entityType::typeVelocity:
    return new abstractVelocity;
  case entityType::typeReaction:
    return new abstractReaction;
  case entityType::typeMemberForce:
    return new abstractFEM;
  case entityType::typeFlexure:
    return new abstractFlexure;
  case entityType::typeResponse:
    return new abstractResponse;
  case entityType::typeFootfallResponse:
    return new abstractFootfallResponse;
  default:
    return nullptr;
  }
}

QStringList abstractResultRow::sanityMessages() const {
  QStringList list;
  if (!subject())
    list << missingSubjectMessage();
  if (!resultCase)
    list << QStringLiteral("ERR:Invalid resultcase");
  return list;
}

bool abstractResultRow::writesNonFinite(double &) const {
  return false;
}

// Decodes what QDataStream writes for a QString: a byte count, then UTF-16 with the high byte
// first, so "AB" is the count 4 and the bytes 00 41 00 42. Decoding by hand lets the count be
// checked before memory is allocated for it. The writing stream must keep its default big-endian
// order.
bool abstractResultRow::readName(QDataStream &in, QString &name) {
  quint32 bytes = 0;
  in >> bytes;
  if (!streamOk(in))
    return false;
  // The count that stands for a null string. No characters follow it, and lookUp() resolves the
  // null name to no entity.
  if (bytes == 0xFFFFFFFFu) {
    name = QString();
    return true;
  }
  // A text is UTF-16: an odd length or one beyond the block is damage.
  if ((bytes & 1u) || qint64(bytes) > bytesLeft(in)) {
    in.setStatus(QDataStream::ReadCorruptData);
    return false;
  }
  QByteArray raw(int(bytes), Qt::Uninitialized);
  if (in.readRawData(raw.data(), int(bytes)) != int(bytes)) {
    in.setStatus(QDataStream::ReadPastEnd);
    return false;
  }
  name.resize(int(bytes / 2));
  const uchar *p = reinterpret_cast<const uchar *>(raw.constData());
  for (int i = 0; i < name.size(); ++i)
    name[i] = QChar(ushort((p[2 * i] << 8) | p[2 * i + 1]));
  return true;
}

namespace {
// Set by a read that met a NaN or an infinity; the block reader says so.
thread_local bool nonFiniteMet = false;

// Returns false so that a reader can refuse and leave in one statement. The stream keeps the
// corrupt status until it is reset, so later streamOk() tests fail too.
bool refuseNonFinite(QDataStream &in) {
  nonFiniteMet = true;
  in.setStatus(QDataStream::ReadCorruptData);
  return false;
}
} // namespace

// The flag outlives the read that set it, until someone asks on the same thread. Asking before a
// read as well keeps an earlier refusal from being taken for a new one.
bool abstractResultRow::takeNonFiniteRefusal() {
  const bool met = nonFiniteMet;
  nonFiniteMet = false;
  return met;
}

bool abstractResultRow::readDoubles(QDataStream &in, double *x, int n) {
  // Tested ahead of the first value, so a short stream leaves x untouched. Eight bytes a value
  // holds while the stream is at double precision, its default.
  if (bytesLeft(in) < qint64(n) * 8) {
    in.setStatus(QDataStream::ReadPastEnd);
    return false;
  }
  for (int i = 0; i < n; ++i)
    in >> x[i];
  if (!streamOk(in))
    return false;
  // By now x is filled, so a refusal leaves the refused values in it. A caller that must keep its
  // old values passes a local array, as readVectors() does.
  for (int i = 0; i < n; ++i)
    if (!std::isfinite(x[i]))
      return refuseNonFinite(in);
  return true;
}

bool abstractResultRow::readStations(QDataStream &in, std::vector<vector6> &list) {
  // Stations are appended to the list, not put in its place, so a row may spread them over several
  // fields. The payload is a count followed by 48 bytes a station, six doubles of 8 bytes.
  qint32 n = 0;
  in >> n;
  if (!streamOk(in))
    return false;
  // A count the block cannot hold is damage, not a reason to allocate.
  if (n < 0 || qint64(n) * 48 > bytesLeft(in)) {
    in.setStatus(QDataStream::ReadCorruptData);
    return false;
  }
  // The stations come as one raw block, decoded at once: per-double stream
  // reads would dominate the reading of large results.
  QByteArray raw(int(n) * 48, Qt::Uninitialized);
  if (n > 0 && in.readRawData(raw.data(), raw.size()) != raw.size()) {
    in.setStatus(QDataStream::ReadPastEnd);
    return false;
  }
  const uchar *p = reinterpret_cast<const uchar *>(raw.constData());
  // Grown by doubling: an exact reserve per field would copy the whole list
  // for every field of a row that arrives in many small ones.
  const std::size_t need = list.size() + std::size_t(n);
  // With 100 stations in a capacity of 100, a field of one station needs 101 and reserves 200; the
  // next 99 such fields then copy nothing.
  if (need > list.capacity())
    list.reserve(std::max(need, 2 * list.capacity()));
  for (qint32 i = 0; i < n; ++i) {
    vector6 v;
    for (int k = 0; k < 6; ++k, p += 8) {
      // The byte order is turned in a 64-bit integer, and memcpy moves the bits into the double
      // without breaking the aliasing rules.
      const quint64 bits = qFromBigEndian<quint64>(p);
      std::memcpy(&v.v[k], &bits, 8);
      if (!std::isfinite(v.v[k]))
        return refuseNonFinite(in);
    }
    list.push_back(v);
  }
  return true;
}

void abstractResultRow::writeName(QDataStream &out, const abstractEntity *entity) {
  if (entity && entity->link)
    out << entity->link->name.toString();
  else
    out << QString(); // the null text
}

void abstractResultRow::writeStations(QDataStream &out, const std::vector<vector6> &list) {
  // Has to mirror readStations() byte for byte. Three stations take 4 + 3 * 48 = 148 bytes; an
  // empty list still writes its count of 0, so the field stays readable.
  out << qint32(list.size());
  QByteArray raw(int(list.size()) * 48, Qt::Uninitialized);
  uchar *p = reinterpret_cast<uchar *>(raw.data());
  for (const vector6 &v : list)
    for (int k = 0; k < 6; ++k, p += 8) {
      quint64 bits;
      std::memcpy(&bits, &v.v[k], 8);
      qToBigEndian<quint64>(bits, p);
    }
  out.writeRawData(raw.constData(), raw.size());
}

abstractEntity *abstractResultRow::lookUp(document *doc, int typeCode, const QString &name) {
  if (!entityFinder || name.isEmpty())
    return nullptr;
  // The prefixed name goes first so that N1 in a file binds to the "___N1" being read, even if the
  // document already holds another N1.
  if (abstractEntity *e = entityFinder(doc, typeCode, QStringLiteral("___%1").arg(name)))
    return e;
  return entityFinder(doc, typeCode, name);
}

bool readResultFieldAndUpdate(abstractEntity *row, QDataStream &in, document *doc, quint8 code) {
  if (!row)
    return false;
  const bool taken = row->readResultField(in, doc, code);
  if (taken)
    row->update();
  return taken;
}

// ---------------------------------------------------------------- node rows

abstractEntity *abstractNodeResult::subject() const {
  return node;
}

QString abstractNodeResult::missingSubjectMessage() const {
  return QStringLiteral("ERR:Invalid node");
}

bool abstractNodeResult::readNode(QDataStream &in, document *doc) {
  QString name;
  if (!readName(in, name))
    return false;
  // A name that finds nothing makes node null but still counts as read: its bytes are consumed and
  // the stream stays in step. sanityMessages() then reports the missing subject. The cast relies
  // on the finder returning only nodes for this type code.
  node = static_cast<objNode *>(lookUp(doc, entityType::typeNode, name));
  return true;
}

void abstractNodeResult::writeVectors(QDataStream &out, const vector3 &a, const vector3 &b) const {
  if (!node || !resultCase)
    return;
  out << qint8(1);
  writeName(out, node);
  out << qint8(2);
  writeDoubles(out, a.v, 3);
  writeDoubles(out, b.v, 3);
}

bool abstractNodeResult::readVectors(QDataStream &in, document *doc, quint8 code, vector3 &a,
                                     vector3 &b) {
  if (code == 1)
    return readNode(in, doc);
  // An unknown code consumes nothing and leaves the stream status Ok, which sets it apart from a
  // damaged field.
  if (code != 2)
    return false;
  double x[6];
  if (!readDoubles(in, x, 6))
    return false;
  a = vector3(x[0], x[1], x[2]);
  b = vector3(x[3], x[4], x[5]);
  return true;
}

QString abstractDisplacement::typeName() const {
  return QStringLiteral("Displacement");
}
// The order of the two vectors must match the one in readResultField(). abstractOscillation
// inherits both methods, so a change here alters its record too.
void abstractDisplacement::writeResult(QDataStream &out) const {
  writeVectors(out, offset, rotation);
}
bool abstractDisplacement::writesNonFinite(double &value) const {
  // The same condition as in writeVectors(): a row that is not written has no value to report,
  // whatever it holds.
  return node && resultCase &&
         (firstNonFinite(offset.v, 3, value) || firstNonFinite(rotation.v, 3, value));
}
bool abstractDisplacement::readResultField(QDataStream &in, document *doc, quint8 code) {
  if (!readVectors(in, doc, code, offset, rotation))
    return false;
  update();
  return true;
}

QString abstractOscillation::typeName() const {
  return QStringLiteral("Oscillation");
}

QString abstractAcceleration::typeName() const {
  return QStringLiteral("Acceleration");
}
void abstractAcceleration::writeResult(QDataStream &out) const {
  writeVectors(out, linear, rotation);
}
bool abstractAcceleration::readResultField(QDataStream &in, document *doc, quint8 code) {
  if (!readVectors(in, doc, code, linear, rotation))
    return false;
  update();
  return true;
}

QString abstractVelocity::typeName() const {
  return QStringLiteral("Velocity");
}

QString abstractReaction::typeName() const {
  return QStringLiteral("Reaction");
}
void abstractReaction::writeResult(QDataStream &out) const {
  writeVectors(out, force, moment);
}
bool abstractReaction::writesNonFinite(double &value) const {
  return node && resultCase &&
         (firstNonFinite(force.v, 3, value) || firstNonFinite(moment.v, 3, value));
}
bool abstractReaction::readResultField(QDataStream &in, document *doc, quint8 code) {
  if (!readVectors(in, doc, code, force, moment))
    return false;
  update();
  return true;
}

// ---------------------------------------------------------------- responses

QString abstractResponse::typeName() const {
  return QStringLiteral("Response");
}

void abstractResponse::writeResult(QDataStream &out) const {
  if (!node || !resultCase)
    return;
  out << qint8(1);
  writeName(out, node);
  out << qint8(2) << time;
  writeDoubles(out, displacement.v, 6);
  writeDoubles(out, velocity.v, 6);
  writeDoubles(out, acceleration.v, 6);
  out << qint8(3);
  writeDoubles(out, perception.v, 6);
}

bool abstractResponse::readResultField(QDataStream &in, document *doc, quint8 code) {
  if (code == 1) {
    if (!readNode(in, doc))
      return false;
  } else if (code == 2) {
    // The time and three vectors of six make 1 + 3 * 6 = 19 doubles. x[1] to x[6] are the
    // displacement, x[7] to x[12] the velocity and x[13] to x[18] the acceleration, as
    // writeResult() orders them. The local array keeps the row unchanged if the read fails.
    double x[19];
    if (!readDoubles(in, x, 19))
      return false;
    time = x[0];
    std::copy(x + 1, x + 7, displacement.v);
    std::copy(x + 7, x + 13, velocity.v);
    std::copy(x + 13, x + 19, acceleration.v);
  } else if (code == 3) {
    if (!readDoubles(in, perception.v, 6))
      return false;
  } else {
    return false;
  }
  update();
  return true;
}

QStringList abstractResponse::sanityMessages() const {
  QStringList list = abstractResultRow::sanityMessages();
  // Also catches a row whose code 2 field never arrived, as time starts at 0.
  if (time <= 0.0)
    list << QStringLiteral("ERR:Invalid time");
  return list;
}

QString abstractFootfallResponse::typeName() const {
  return QStringLiteral("FootfallResponse");
}

void abstractFootfallResponse::writeResult(QDataStream &out) const {
  // The critical node is as necessary as the subject here: without it the whole row is left out of
  // the block.
  if (!node || !resultCase || !criticalNode)
    return;
  out << qint8(1);
  writeName(out, node);
  writeName(out, criticalNode);
  out << qint8(2) << criticalFrequency << peak << rms << perception;
}

bool abstractFootfallResponse::readResultField(QDataStream &in, document *doc, quint8 code) {
  if (code == 1) {
    QString critical;
    // Code 1 carries two names in this class, so both must be read before the field counts as
    // taken. Either may resolve to null without failing it.
    if (!readNode(in, doc) || !readName(in, critical))
      return false;
    criticalNode = static_cast<objNode *>(lookUp(doc, entityType::typeNode, critical));
  } else if (code == 2) {
    double x[4];
    if (!readDoubles(in, x, 4))
      return false;
    criticalFrequency = x[0];
    peak = x[1];
    rms = x[2];
    perception = x[3];
  } else {
    return false;
  }
  update();
  return true;
}

QStringList abstractFootfallResponse::sanityMessages() const {
  QStringList list = abstractResultRow::sanityMessages();
  if (!criticalNode)
    list << QStringLiteral("ERR:Invalid critical node");
  if (criticalFrequency <= 0.001)
    list << QStringLiteral("ERR:Invalid critical frequency");
  return list;
}

// ---------------------------------------------------------------- member rows

abstractEntity *abstractMemberResult::subject() const {
  return member;
}

bool abstractMemberResult::isValid() const {
  return member && member->isValid();
}

QString abstractMemberResult::missingSubjectMessage() const {
  return QStringLiteral("ERR:Invalid member");
}

bool abstractMemberResult::readMember(QDataStream &in, document *doc) {
  QString name;
  if (!readName(in, name))
    return false;
  member = static_cast<objMember *>(lookUp(doc, entityType::typeMember, name));
  return true;
}

QString abstractFEM::typeName() const {
  return QStringLiteral("Member-force");
}

void abstractFEM::writeResult(QDataStream &out) const {
  if (!member || !resultCase)
    return;
  out << qint8(1);
  writeName(out, member);
  out << qint8(2);
  writeStations(out, actions);
  out << qint8(3);
  writeStations(out, deflections);
}

bool abstractFEM::writesNonFinite(double &value) const {
  // The global end forces are not written (NaN where no axes form).
  return member && resultCase &&
         (firstNonFinite(actions, value) || firstNonFinite(deflections, value));
}

bool abstractFEM::readResultField(QDataStream &in, document *doc, quint8 code) {
  const std::size_t before = actions.size();
  const objMember *was = member;
  // Whether the derived values cover the stations read so far.
  const bool current = stress.size() == before;
  if (!readFieldOnly(in, doc, code))
    return false;
  update();
  // Adding only the new stations is right while stress covers the old ones and the member, whose
  // section the stresses rest on, is the same. If stations come before the member's name, stress
  // stays empty; the name then changes member, and everything is derived from station 0.
  if (current && member == was)
    extendExtremes(before);
  else
    computeExtremes();
  return true;
}

bool abstractFEM::readFieldOnly(QDataStream &in, document *doc, quint8 code) {
  // No update() and no derived values here: after the last field the caller has to run
  // computeExtremes(), or stress and the maxima do not match the stations.
  if (code == 1) {
    if (!readMember(in, doc))
      return false;
  } else if (code == 2) {
    if (!readStations(in, actions))
      return false;
  } else if (code == 3) {
    if (!readStations(in, deflections))
      return false;
  } else {
    return false;
  }
  return true;
}

void abstractFEM::deriveGlobalEndForces() {
  // Set ahead of the early return as well, so a row left at NaN is also marked as derived.
  globalEndForcesDerived = true;
  if (!member || !member->axesValid || actions.empty()) {
    for (int i = 0; i < 12; ++i)
      globalEndForces[i] = std::numeric_limits<double>::quiet_NaN();
    return;
  }
  const vector3 *axes[3] = {&member->direction, &member->major(), &member->minor()};
  const vector6 *ends[2] = {&actions.front(), &actions.back()};
  // A station holds the action of the part towards end B on the part towards
  // end A: at end A that is the force on the member, at end B its opposite.
  const double sign[2] = {1.0, -1.0};
  // The result holds end A's force and moment in 0 to 5 and end B's in 6 to 11. For a member along
  // global z with an axial force of 5 at its last station and no shear, the sum for k = 2 is 5,
  // and element 6 + 0 + 2 = 8 becomes -5.
  for (int end = 0; end < 2; ++end)
    for (int part = 0; part < 2; ++part) // forces, then moments
      for (int k = 0; k < 3; ++k) {
        double sum = 0.0;
        for (int axis = 0; axis < 3; ++axis)
          sum += (*axes[axis])[k] * (*ends[end])[3 * part + axis];
        globalEndForces[6 * end + 3 * part + k] = sign[end] * sum;
      }
}

void abstractFEM::computeExtremes() {
  extendExtremes(0);
}

void abstractFEM::extendExtremes(std::size_t from) {
  // The loop below can only raise the maxima, so a fresh start has to clear them first.
  if (from == 0) {
    maxActions = vector6();
    maxStress = 0.0;
  }
  if (resultCase && member) {
    // An end is looked up only while it is null: a displacement row that joins the case later can
    // still be found by a later call, and one already found is kept.
    if (!endA && member->nodeA)
      endA = resultCase->displacements->findByEntity(member->nodeA);
    if (!endB && member->nodeB)
      endB = resultCase->displacements->findByEntity(member->nodeB);
  }
  // Without a section type there is nothing to divide by. stress is not grown here, so new
  // stations leave it shorter than actions, and the next readResultField() derives from the start.
  if (!member || !member->sectionType) {
    maxActions = vector6();
    maxStress = 0.0;
    return;
  }
  const double *values = member->sectionType->values;
  const double area = values[absSecType::valueArea];
  const double zxx = values[absSecType::valueZxx];
  const double zyy = values[absSecType::valueZyy];
  stress.resize(actions.size(), 0.0);
  // A section without area or modulus gives no stress rather than an infinity.
  auto part = [](double x, double d) { return d != 0.0 ? std::fabs(x) / d : 0.0; };
  for (std::size_t i = from; i < actions.size(); ++i) {
    const vector6 &a = actions[i];
    for (int k = 0; k < 6; ++k)
      maxActions[k] = std::max(maxActions[k], std::fabs(a[k]));
    // Only axial force and the two bending moments count; shear and torsion enter maxActions
    // alone. An axial force of -1000 on an area of 0.01 without bending gives u = 100000, a stress
    // of -100000 and a maxStress of at least 100000: the sign follows the axial force, the maximum
    // ignores it.
    const double u = part(a[0], area) + part(a[4], zyy) + part(a[5], zxx);
    stress[i] = a[0] < 0.0 ? -u : u;
    maxStress = std::max(maxStress, u);
  }
}

QString abstractFlexure::typeName() const {
  return QStringLiteral("Flexure");
}

void abstractFlexure::writeResult(QDataStream &out) const {
  if (!member || !resultCase)
    return;
  out << qint8(1);
  writeName(out, member);
  out << qint8(2);
  writeStations(out, stations);
}

bool abstractFlexure::writesNonFinite(double &value) const {
  return member && resultCase && firstNonFinite(stations, value);
}

bool abstractFlexure::readResultField(QDataStream &in, document *doc, quint8 code) {
  if (code == 1) {
    if (!readMember(in, doc))
      return false;
  } else if (code == 2) {
    if (!readStations(in, stations))
      return false;
  } else {
    return false;
  }
  update();
  // Tried after every field taken, not just the member's name, so an end that was not found gets
  // another chance.
  resolveEndDisplacements();
  return true;
}

void abstractFlexure::resolveEndDisplacements() {
  if (!member || !resultCase)
    return;
  if (!endA && member->nodeA)
    endA = resultCase->oscillations->findByEntity(member->nodeA);
  if (!endB && member->nodeB)
    endB = resultCase->oscillations->findByEntity(member->nodeB);
}

// ---------------------------------------------------------------- index

void resultIndex::rebuild(const std::vector<abstractResultRow *> &rows) {
  items = rows;
  // std::sort is not stable, so rows of the same subject end up in no fixed order among
  // themselves.
  std::sort(items.begin(), items.end(), [](const abstractResultRow *a, const abstractResultRow *b) {
    return lessSubject(a->subject(), b->subject());
  });
  // The base class bisects by the rows' own addresses while the sorted flag holds. These rows are
  // ordered by subject instead, so the flag must be off for find(), contains() and remove() to
  // scan the array and find their row.
  setFlags(flags() & ~flagSorted);
}

resultIndex::const_iterator resultIndex::lowerBound(const abstractEntity *subject) const {
  // Relies on the rows still being ordered by subject. If a row's node or member changes while it
  // is in the index, the order is broken until rebuild() runs.
  return std::lower_bound(items.begin(), items.end(), subject,
                          [](const abstractResultRow *row, const abstractEntity *s) {
                            return lessSubject(row->subject(), s);
                          });
}

void resultIndex::insert(abstractResultRow *row) {
  if (!row)
    return;
  const abstractEntity *subject = row->subject();
  auto it = lowerBound(subject);
  // Once only: the run of rows of the same subject is searched too.
  for (auto j = it; j != items.end() && (*j)->subject() == subject; ++j)
    if (*j == row)
      return;
  // The row lands in front of its subject's run, so findByEntity() returns the one inserted last.
  // The flags need no change: when one row becomes two, ptrarray takes the array as neither sorted
  // nor unique. The sum turns the const iterator into one that insert() accepts.
  items.insert(items.begin() + (it - items.cbegin()), row);
}

abstractResultRow *resultIndex::findByEntity(const abstractEntity *subject) const {
  // Gives the first row of the subject's run. A null subject is a key like the others and finds a
  // row that refers to nothing, if there is one.
  auto it = lowerBound(subject);
  if (it != items.end() && (*it)->subject() == subject)
    return *it;
  return nullptr;
}
