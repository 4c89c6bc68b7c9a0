// The legacy binary import: a "*.b87" model (typed items in numbered
// records) read into a reset document, its units turned into SI. Features
// that cannot be carried are listed after the import; a file that breaks
// the format's rules, or ends inside an item, is refused whole.

#include "document/document.h"

#include "app/appglobals.h"
#include "entities/abssheet.h"
#include "entities/abssectype.h"
#include "entities/groupcombination.h"
#include "entities/groupgroup.h"
#include "entities/grouploadcase.h"
#include "entities/objdistload.h"
#include "entities/objdof.h"
#include "entities/objmember.h"
#include "entities/objnode.h"
#include "entities/objnodeload.h"
#include "entities/readnames.h"
#include "fileformat/modelreader.h"
#include "legacy/legacyitems.h"
#include "models/messagepresenter.h"
#include "models/modelbaseclass.h"
#include "models/modelcombination.h"
#include "models/modeldof.h"
#include "models/modelgroup.h"
#include "models/modelloadcase.h"
#include "models/modelloads.h"
#include "models/modelmember.h"
#include "models/modelnode.h"
#include "models/modelsectionshape.h"
#include "models/modelsectiontype.h"
#include "models/modelsheetshells.h"

#include <QHash>
#include <cmath>
#include <vector>

namespace {
// An absolute tolerance: generator values and the offsets of a distributed load's ends from the
// member's ends count as zero below it.
constexpr double tiny = 1.0 / 1099511627776.0; // 2^-40
// The slots of the loadcase, settlement and group tables, and so the bits a group mask may use: a
// mask must lie below 1 << 12, which is 4096.
constexpr int tableSize = 12;

// The features the format has and the model cannot carry, in the order the
// warning lists them.
enum feature_t {
  featureParametrics,
  featureMemberAxis,
  featurePartialRun,
  featurePointLoads,
  featureSettlements,
  featureSwaycases,
  featureMemberEffects,
  featureGenerator,
  featureEffectiveMembers,
  featureZeroArea,
  featureCount
};
const char *const featureNames[featureCount] = {"Parametrics",
                                                "Invalid member axis",
                                                "Partial-run member loads",
                                                "Member point loads",
                                                "Settlements",
                                                "Swaycases",
                                                "Member effects",
                                                "Section generator",
                                                "Effective members",
                                                "Section types without area (density 0)"};

// One numbered slot of the file. The name is known from the start, but the entity stays null until
// something refers to the slot, so unused slots add nothing to the model.
template <typename T> struct caseEntry_t {
  QString name;
  T *entity = nullptr;
};

// The state of one import. Records are read in file order and make entities at once; support,
// spring and section type names wait for resolve(), while node and member numbers are looked up on
// the spot.
struct legacyImport_t {
  document *doc = nullptr;
  legacyReader in;
  qint32 version = 0;
  // Cleared when a rule of the format is broken. A file that ends early sets in.shortRead instead,
  // and importLegacyFile folds that into this flag after the last record.
  bool ok = true;
  bool noted[featureCount] = {};
  caseEntry_t<groupLoadcase> loadcases[tableSize];
  caseEntry_t<groupLoadcase> settlements[tableSize];
  caseEntry_t<groupGroup> groups[tableSize];
  // In the order of the rule lists in readSectionType, which picks a shape by the index of the
  // matching list.
  absSectionShape *shapes[5] = {};
  // By record number, for the generator records. A repeated number replaces the earlier type,
  // unlike the node and member tables below, where the first one stays.
  QHash<qint32, absSecType *> sectionTypes;
  // The support, spring and section type names nodes and members refer
  // to, resolved once every record is read, each name held once: a large
  // file names the same few again and again. Index 0 is no name. Each as
  // the file wrote it, and as the entity it names holds it.
  QStringList names{QString()};
  // Runs parallel to names: the same index gives both spellings, so the two lists must grow
  // together.
  QStringList acceptedNames{QString()};
  QHash<QString, int> nameIndex;
  // A name of the file enters the model as a model file's would: made
  // acceptable, with a remark.
  readNames nameRule;
  QStringList remarks;
  // The ints are indices into names and acceptedNames, with 0 for no name.
  struct nodeEntry_t {
    objNode *node;
    int restraint, springs;
  };
  struct memberEntry_t {
    objMember *member;
    int sectionType, dofA, dofB;
  };
  std::vector<nodeEntry_t> nodes;
  std::vector<memberEntry_t> members;
  QHash<qint32, objNode *> nodeByNumber; // the first of each number
  QHash<qint32, objMember *> memberByNumber;

  explicit legacyImport_t(const QByteArray &data) : in(data) {}

  // A new entity of the table; a table that makes none refuses the file.
  template <typename M> auto *make(M *model, const QString &name) {
    // Callers check for a short read before they come here, so a truncated record leaves no
    // half-filled entity. The flag is combined with its old value, so a success cannot hide an
    // earlier failure.
    auto *e = model->createEntity(name);
    ok = ok && e;
    return e;
  }
  // The name the model takes for one the file gives an entity of the table.
  QString nameFor(const modelBaseclass_statics *model, const QString &stored) {
    return nameRule.take(elementTagOf(doc, model), stored, remarks);
  }
  // Returns the index of a name, adding it when new. The lists start with the empty string, so the
  // first real name gets 1 and the same name later gets 1 again.
  int nameOf(const QString &name) {
    if (name.isEmpty())
      return 0;
    auto it = nameIndex.constFind(name);
    if (it == nameIndex.constEnd()) {
      // The size is taken before the append, which makes it the index the name is about to have.
      it = nameIndex.insert(name, int(names.size()));
      names << name;
      acceptedNames << readNames::held(name);
    }
    return *it;
  }
  // A number carried as a real.
  static qint32 numberOf(double v) {
    // The clamp keeps the conversion within the range of qint32: 2.6 gives 3 and 1e12 gives
    // 2000000000. For a NaN fmin returns its other operand, so that also ends as 2000000000, not
    // as an undefined conversion.
    return qint32(std::fmax(std::fmin(std::round(v), 2e9), -2e9));
  }

  // Makes the case on its first use, under the name the slot holds by then. The result can be
  // null, and ok is left alone, so callers test the pointer.
  groupLoadcase *loadcase(caseEntry_t<groupLoadcase> &entry) {
    if (!entry.entity)
      entry.entity = doc->loadcaseModel->createEntity(nameFor(doc->loadcaseModel, entry.name));
    return entry.entity;
  }
  // Takes a zero-based slot, the bit's position in the mask, and makes the group on first use as
  // loadcase() does.
  groupGroup *group(int k) {
    caseEntry_t<groupGroup> &entry = groups[k];
    if (!entry.entity)
      entry.entity = doc->groupModel->createEntity(nameFor(doc->groupModel, entry.name));
    return entry.entity;
  }
  // Group bits of a node or member: positive, none past the twelfth.
  template <typename T> void joinGroups(T *entity, qint32 bits) {
    // Zero is refused as well, so callers must not pass the 0 that stands in for a field an older
    // file lacks. A mask of 5 joins slots 0 and 2, and 4096 refuses the file.
    if (bits <= 0 || bits >= (1 << tableSize)) {
      ok = false;
      return;
    }
    for (int k = 0; k < tableSize; ++k)
      if (bits & (1 << k))
        if (groupGroup *g = group(k))
          entity->joinGroup(g);
  }
  // Loadcase bits carried as a real: positive, none past `lastBit`; bits
  // from `firstIgnored` up to `lastBit` are passed over.
  template <typename T> void joinLoadcases(T *load, double value, int firstIgnored, int lastBit) {
    // With lastBit 14 the limit is 32768. A value of 4097 has bits 0 and 12: it joins slot 0 and
    // passes over bit 12 when firstIgnored is 12. The negated comparison also refuses a NaN, and
    // the limit is tested before the conversion to an integer.
    const double bits = std::round(value);
    if (!(bits > 0) || bits >= std::ldexp(1.0, lastBit + 1)) {
      ok = false;
      return;
    }
    const qint64 mask = qint64(bits);
    for (int k = 0; k < firstIgnored && k < tableSize; ++k)
      if (mask & (qint64(1) << k))
        if (groupLoadcase *c = loadcase(loadcases[k]))
          load->joinLoadcase(c);
  }
  void rename(caseEntry_t<groupLoadcase> &entry, const QString &name) {
    entry.name = name; // a case made later takes it too
    // A load or combination earlier in the file may already have made the case under its former
    // name, so the entity is renamed and its table sorted again.
    if (entry.entity) {
      doc->loadcaseModel->renameUnique(entry.entity, nameFor(doc->loadcaseModel, name));
      doc->loadcaseModel->resortByName();
    }
  }

  void readRecord(qint32 type, qint32 number);
  void readTitle();
  void readNode(qint32 number);
  void readRestraint();
  void readSprings();
  void readMember(qint32 number);
  void readSectionType(qint32 number);
  void readNodeLoad();
  void readDistLoad();
  void readCaseNames(qint32 number);
  void readCombination();
  void readGroupName(qint32 number);
  void readGenerator(qint32 number);
  void resolve();
};

// Reads the items of one record. Types that merely note a feature leave their items unread; the
// skipItems call after each record deals with what remains.
void legacyImport_t::readRecord(qint32 type, qint32 number) {
  switch (type) {
  case 1:
    readTitle();
    break;
  case 2:
    readNode(number);
    break;
  case 3:
    readRestraint();
    break;
  case 4:
    readSprings();
    break;
  case 5:
    readMember(number);
    break;
  case 6:
    readSectionType(number);
    break;
  case 7:
    readNodeLoad();
    break;
  case 8:
    readDistLoad();
    break;
  case 9:
    noted[featurePointLoads] = true;
    break;
  case 10:
    noted[featureSettlements] = true;
    break;
  case 11:
    readCaseNames(number);
    break;
  case 12:
    readCombination();
    break;
  case 13:
    readGroupName(number);
    break;
  case 14:
    noted[featureSwaycases] = true;
    break;
  case 15:
    noted[featureMemberEffects] = true;
    break;
  case 16:
    readGenerator(number);
    break;
  case 17:
    noted[featureParametrics] = true;
    break;
  case 18:
    noted[featureEffectiveMembers] = true;
    break;
  // These types are accepted and ignored. Without the cases they would fall to the default branch
  // and refuse the file.
  case 128:
  case 129:
  case 130:
  case 131:
  case 132:
  case 160:
  case 256:
    break;
  default:
    ok = false;
    break;
  }
}

// Reads all eight lines before making the title, so a file that ends among them adds none.
void legacyImport_t::readTitle() {
  QStringList lines;
  for (int i = 0; i < 8; ++i)
    lines << in.readString();
  if (in.shortRead)
    return;
  absTitle *title = make(doc->titleModel, QString());
  if (!title)
    return;
  // A line is a title's text, taken as a model file reads it back: the
  // control characters a model file cannot hold (and a line break a title
  // line does not take) become spaces, and the ends are trimmed.
  for (QString line : lines) {
    for (QChar &c : line)
      if (c.unicode() < 0x20 && c != QLatin1Char('\t'))
        c = QLatin1Char(' ');
    title->appendEntry(line.trimmed());
  }
  title->recomputeAndPropagate();
}

void legacyImport_t::readNode(qint32 number) {
  const double x = in.readReal(3), y = in.readReal(3), z = in.readReal(3);
  const QString restraint = in.readString();
  const QString springs = in.readString();
  // An older file has no such item; reading one anyway would consume the start of what follows and
  // put the rest of the file out of step.
  const qint32 bits = version >= 322 ? in.readInteger() : 0;
  // The three texts have to be read to keep the place in the file; a non-empty one means the node
  // used a feature that is not carried.
  if (version >= 327)
    for (int i = 0; i < 3; ++i)
      if (!in.readString().isEmpty())
        noted[featureParametrics] = true;
  if (in.shortRead)
    return;
  objNode *node = make(doc->nodeModel, QString());
  if (!node)
    return;
  node->setX(x);
  node->setY(y);
  node->setZ(z);
  // The 0 of an older file would be refused by joinGroups, hence the version test.
  if (version >= 322)
    joinGroups(node, bits);
  // The restraint and spring records may come after the node, so just the name indices are kept
  // here and resolve() finds the entities.
  nodes.push_back({node, nameOf(restraint), nameOf(springs)});
  if (!nodeByNumber.contains(number)) // the first of a number is the one found
    nodeByNumber.insert(number, node);
  node->recomputeAndPropagate();
}

void legacyImport_t::readRestraint() {
  const QString name = in.readString();
  const qint32 bits = in.readInteger();
  if (in.shortRead)
    return;
  objDOF *dof = make(doc->dofModel, nameFor(doc->dofModel, name));
  if (!dof)
    return;
  // Keeps the low six bits and drops any above them: 0x47 is stored as 0x07.
  dof->restrained = quint8(bits & 0x3F);
  dof->updateHasSprings();
  dof->recomputeAndPropagate();
}

void legacyImport_t::readSprings() {
  const QString name = in.readString();
  // The first three rates are scaled by 1000 and the last three by 1e6. A first rate of 1.2346
  // becomes 1234.6 and is stored as 1235 by the rounding below.
  double rates[6];
  for (int i = 0; i < 6; ++i)
    rates[i] = in.readReal(6) * (i < 3 ? 1000.0 : 1e6);
  if (in.shortRead)
    return;
  objDOF *dof = make(doc->dofModel, nameFor(doc->dofModel, name));
  if (!dof)
    return;
  // Whole newtons per metre (or per radian), as the model file reads them:
  // the model opens again with the rates it was imported with.
  for (int i = 0; i < 6; ++i)
    dof->setSpringRate(i, std::round(rates[i]));
  dof->updateHasSprings();
  dof->recomputeAndPropagate();
}

// The end nodes are looked up as the member is read, so their records must come earlier in the
// file; a number not met yet gives a null node. The three names may refer to later records.
void legacyImport_t::readMember(qint32 number) {
  const qint32 a = in.readInteger();
  const qint32 b = in.readInteger();
  // Packs the axis: bits 16 to 23 hold the mode and the low 16 bits the number of a node, which
  // counts for mode 0.
  quint32 word = quint32(in.readInteger());
  const QString sectionType = in.readString();
  const QString dofA = in.readString();
  const QString dofB = in.readString();
  const qint32 bits = version >= 322 ? in.readInteger() : 0;
  if (in.shortRead)
    return;
  // Version 300 numbers the modes three lower. Adding 0x30000 turns 0x40000, 0x50000 and 0x60000
  // into the modes 7, 8 and 9 that the switch below expects.
  if (version == 300 && word > 0x30000u)
    word += 0x30000u;
  objMember *member = make(doc->memberModel, QString());
  if (!member)
    return;
  if (version >= 322) {
    joinGroups(member, bits);
    // Refused group bits end the record here; the member already made goes when importLegacyFile
    // resets the document.
    if (!ok)
      return;
  }
  member->setNodeA(nodeByNumber.value(a));
  member->setNodeB(nodeByNumber.value(b));
  // An unknown mode leaves this as constructed: the member is kept with the default axis and the
  // feature is noted, and the file is not refused.
  memberAxis_t axis;
  switch ((word >> 16) & 0xFF) {
  case 0:
    // A node axis needs a node number, so 0 refuses the file. A word of 0x0000002A names node 42.
    if ((word & 0xFFFF) == 0) {
      ok = false;
      return;
    }
    axis.mode = memberAxis_t::modeNode;
    axis.node = nodeByNumber.value(qint32(word & 0xFFFF));
    break;
  case 7:
    axis.mode = memberAxis_t::modeX;
    break;
  case 8:
    axis.mode = memberAxis_t::modeY;
    break;
  case 9:
    axis.mode = memberAxis_t::modeZ;
    break;
  default:
    noted[featureMemberAxis] = true;
    break;
  }
  member->setAxis(axis);
  members.push_back({member, nameOf(sectionType), nameOf(dofA), nameOf(dofB)});
  // As with nodes, the first member of a number is the one loads find.
  if (!memberByNumber.contains(number))
    memberByNumber.insert(number, member);
  member->recomputeAndPropagate();
}

void legacyImport_t::readSectionType(qint32 number) {
  const QString name = in.readString();
  // In file order; a field the file's version does not have is 0.
  double v[19] = {};
  for (int i = 0; i < 7; ++i)
    v[i] = in.readReal(6);
  // Each row gives the first version that has the fields, the index of the first one and their
  // count. A version 328 file fills v[7] to v[11] from the first two rows and leaves v[12] to
  // v[18] at 0.
  const struct {
    qint32 version;
    int first, count;
  } later[] = {{325, 7, 3}, {328, 10, 2}, {330, 12, 3}, {331, 15, 4}};
  for (const auto &group : later)
    if (version >= group.version)
      for (int i = 0; i < group.count; ++i)
        v[group.first + i] = in.readReal(6);
  const QString designation = version >= 320 ? in.readString() : QString();
  // The text is read and dropped to keep the place in the file.
  if (version >= 329)
    in.readString();
  if (in.shortRead)
    return;
  absSecType *type = make(doc->sectionTypeModel, nameFor(doc->sectionTypeModel, name));
  if (!type)
    return;
  // Lets a later generator record with the same number find this type.
  sectionTypes.insert(number, type);
  // The factors here and below bring the file's units to SI: an area of 50 becomes 0.005.
  const double area = v[6] * 1e-4;
  // The geometric values first, each detaching the library section, then
  // the material values, each detaching the material.
  type->setIxx(v[3] * 1e-8);
  type->setIyy(v[4] * 1e-8);
  type->setJ(v[5] * 1e-8);
  type->setArea(area);
  type->setDepth(v[7] * 1e-3);
  type->setWidth(v[8] * 1e-3);
  type->setZxx(v[10] * 1e-6);
  type->setZyy(v[11] * 1e-6);
  type->setFlange(v[12] * 1e-3);
  type->setWeb(v[13] * 1e-3);
  type->setD_t(v[15]);
  type->setB_t(v[16]);
  type->setSxx(v[17] * 1e-6);
  type->setSyy(v[18] * 1e-6);
  type->setE(v[0] * 1e9);
  type->setG(v[1] * 1e9);
  // A mass per metre over no area has no density to give.
  if (type->values[absSecType::valueArea] == 0 && v[2] != 0)
    noted[featureZeroArea] = true;
  // Divides by the area the type itself holds, so the area must be set before this. A mass of
  // 39.25 over 0.005 gives a density of 7850.
  type->setDensity(
      type->values[absSecType::valueArea] != 0 ? v[2] / type->values[absSecType::valueArea] : 0.0);
  type->setAlpha(v[9]);
  type->setPy(v[14] * 1e6);
  static const std::initializer_list<const char *> rules[5] = {{"RSJ", "BFB", "NFB", "UB", "UC"},
                                                               {"CHS"},
                                                               {"RHS", "SHS"},
                                                               {"RRSC", "RSC", "PFC"},
                                                               {"ERSA", "URSA", "RSA"}};
  // The first list with a text found anywhere in the designation wins, whatever the case:
  // "200UC46" contains "UC" and takes shapes[0]. A designation that matches nothing, an empty one
  // included, leaves the type's shape as it was.
  bool found = false;
  for (int r = 0; r < 5 && !found; ++r)
    for (const char *text : rules[r])
      if (designation.contains(QLatin1String(text), Qt::CaseInsensitive)) {
        type->setShape(shapes[r]);
        found = true;
        break;
      }
  type->recomputeAndPropagate();
}

// All eight fields are reals, the node number and the loadcase mask among them. The node must have
// been read before its load, otherwise the load gets a null node.
void legacyImport_t::readNodeLoad() {
  double v[8];
  for (double &x : v)
    x = in.readReal(6);
  if (in.shortRead)
    return;
  objNodeLoad *load = make(doc->nodeLoadModel, QString());
  if (!load)
    return;
  load->setNode(nodeByNumber.value(numberOf(v[0])));
  load->setLinear(vector3(v[1], v[2], v[3]) * 1000.0);
  load->setMoment(vector3(v[4], v[5], v[6]) * 1000.0);
  // The last bit allowed is 11, so the mask must be below 4096 and no bit is passed over.
  joinLoadcases(load, v[7], tableSize, tableSize - 1);
  load->recomputeAndPropagate();
}

void legacyImport_t::readDistLoad() {
  double v[13];
  for (double &x : v)
    x = in.readReal(6);
  if (in.shortRead)
    return;
  objDistLoad *load = make(doc->distLoadModel, QString());
  if (!load)
    return;
  // Members are found by number at once, so a load must follow its member in the file.
  objMember *member = memberByNumber.value(numberOf(v[0]));
  load->setMember(member);
  const double length = member ? member->length : 0.0;
  // The distances of the loaded run's ends along the member. A negative value is a fraction of the
  // length, and one below -1 is first raised by 1. On a member 8 long, -0.25 and -1.25 both give
  // 2, -1 gives 8, and -2.5 is still below -1 after the step and refuses the file.
  double ends[2] = {v[1], v[2]};
  for (double &e : ends) {
    if (e < -1) {
      e += 1.0;
      if (e < -1) {
        ok = false;
        return;
      }
    }
    if (e < 0)
      e = -e * length;
  }
  // The distances serve this test alone and are not stored. The load is made either way, with its
  // end values; a missing member also counts as a partial run.
  if (!member || std::fabs(ends[0]) >= tiny || std::fabs(ends[1] - length) >= tiny)
    noted[featurePartialRun] = true;
  // The components of the two ends alternate in the file: v[3], v[5] and v[7] belong to end A,
  // v[4], v[6] and v[8] to end B.
  load->setLinearA(vector3(v[3], v[5], v[7]) * 1000.0);
  load->setLinearB(vector3(v[4], v[6], v[8]) * 1000.0);
  load->setTorsionA(std::round(v[9] * 1000.0));
  load->setTorsionB(std::round(v[10] * 1000.0));
  // Bits 12 to 14 are allowed here but join nothing; a mask of 32768 or more refuses the file.
  joinLoadcases(load, v[11], tableSize, 14);
  if (!ok)
    return;
  // True for an odd number of either sign: 1 and -3 set it, 0 and 2 do not. Working in reals
  // avoids converting a value too large for an integer.
  load->localAxes = std::fmod(std::fabs(std::round(v[12])), 2.0) == 1.0;
  load->recomputeAndPropagate();
}

void legacyImport_t::readCaseNames(qint32 number) {
  const QString loadcaseName = in.readString();
  const QString settlementName = in.readString();
  if (in.shortRead)
    return;
  // A record numbered outside 1 to 12 is harmless while both names are empty; with a name it has
  // no slot to go to and the file is refused.
  if (number < 1 || number > tableSize) {
    if (!loadcaseName.isEmpty() || !settlementName.isEmpty())
      ok = false;
    return;
  }
  // An empty name keeps the slot's default name.
  if (!loadcaseName.isEmpty())
    rename(loadcases[number - 1], loadcaseName);
  if (!settlementName.isEmpty())
    rename(settlements[number - 1], settlementName);
}

void legacyImport_t::readCombination() {
  const QString name = in.readString();
  // The rest of an unnamed combination is left unread for the skip that follows the record.
  if (name.isEmpty())
    return;
  const quint32 A = quint32(in.readInteger());
  const quint32 B = quint32(in.readInteger());
  const qint32 n = in.readInteger();
  if (in.shortRead)
    return;
  groupCombination *combination = nullptr;
  // Bits of A select loadcases, which take the first factor of a row, and bits of B settlement
  // cases, which take the second. With no rows or no bits set, no combination is made yet, though
  // the rows are still read.
  const bool make = n > 0 && (A || B);
  if (make) {
    combination = doc->combinationModel->createEntity(nameFor(doc->combinationModel, name));
    if (!combination) {
      ok = false;
      return;
    }
  }
  for (qint32 i = 0; i < n && !in.shortRead && ok; ++i) {
    const double f1 = in.readReal(3);
    const double f2 = in.readReal(3);
    if (!make || in.shortRead)
      continue;
    // The masks have 32 bits and a shift by 32 or more is undefined, so later rows count as unset;
    // their factors are read and dropped.
    const bool bitA = i < 32 && (A >> i) & 1u;
    const bool bitB = i < 32 && (B >> i) & 1u;
    // Bits 0 to 11 are the numbered loadcases, made here if nothing used them before, and 12 to 14
    // the document's gravity cases. A higher bit refuses the file.
    if (bitA) {
      groupLoadcase *c = nullptr;
      if (i < tableSize)
        c = loadcase(loadcases[i]);
      else if (i == 12)
        c = doc->gravityX();
      else if (i == 13)
        c = doc->gravityY();
      else if (i == 14)
        c = doc->gravityZ();
      else
        ok = false;
      if (c)
        combination->setFactor(c, f1, true);
    }
    // Settlement cases enter the model as ordinary loadcases under their own names. They have no
    // gravity counterparts, so a bit past the twelfth refuses the file.
    if (bitB && ok) {
      if (i < tableSize) {
        if (groupLoadcase *c = loadcase(settlements[i]))
          combination->setFactor(c, f2, true);
      } else {
        ok = false;
      }
    }
  }
  // Files before version 323 end the record here; reading on would take items of the next record.
  if (!ok || in.shortRead || version < 323)
    return;
  const qint32 sway = in.readInteger();
  // Without sway, one more real per row still follows and is read past.
  if (sway == 0 || n <= 0) {
    for (qint32 i = 0; i < n && !in.shortRead; ++i)
      in.readReal(3);
    return;
  }
  noted[featureSwaycases] = true;
  // A combination whose rows selected nothing was not made above. It is created empty here, so the
  // file's combination still appears by name, while its sway part is noted as not carried.
  if (!combination && !doc->combinationModel->createEntity(nameFor(doc->combinationModel, name)))
    ok = false;
}

// Names a group slot. The integer that follows from version 326 on is read and dropped, and an
// empty name is passed over before the number is checked.
void legacyImport_t::readGroupName(qint32 number) {
  const QString name = in.readString();
  if (version >= 326)
    in.readInteger();
  if (in.shortRead || name.isEmpty())
    return;
  if (number < 1 || number > tableSize) {
    ok = false;
    return;
  }
  caseEntry_t<groupGroup> &entry = groups[number - 1];
  entry.name = name;
  // A node or member read earlier may already have made the group under its default name;
  // otherwise group() uses the new name when it makes one.
  if (entry.entity) {
    doc->groupModel->renameUnique(entry.entity, nameFor(doc->groupModel, name));
    doc->groupModel->resortByName();
  }
}

void legacyImport_t::readGenerator(qint32 number) {
  double v[14];
  for (double &x : v)
    x = in.readReal(6) / 1000.0;
  if (in.shortRead)
    return;
  // The record's number is that of the section type it describes, which must come earlier in the
  // file; without one the generator is noted as not carried.
  absSecType *type = sectionTypes.value(number);
  if (!type) {
    noted[featureGenerator] = true;
    return;
  }
  absSecType::generator_t &g = type->generator;
  auto any = [&](int first, int count) {
    for (int i = first; i < first + count; ++i)
      if (std::fabs(v[i]) >= tiny)
        return true;
    return false;
  };
  for (int i = 0; i < 12; ++i)
    g.params[i] = v[i];
  // The first elliptical value fills two parameters, so from here the parameter indices run one
  // ahead of the file's: v[13] goes to params[14].
  g.params[12] = g.params[13] = v[12];
  g.params[14] = v[13];
  // The tests run in order and a later one overrides: values in both v[0] to v[7] and v[12] to
  // v[13] give the elliptical kind. If all are zero the kind stays as it was.
  if (any(0, 8))
    g.kind = absSecType::generator_t::kindOpen;
  if (any(8, 4))
    g.kind = absSecType::generator_t::kindRectangular;
  if (any(12, 2))
    g.kind = absSecType::generator_t::kindElliptical;
}

// Runs once the whole file has been read, when each support, spring and section type it defines
// exists. Nodes come first, as they may add combined supports to the table that members search
// next.
void legacyImport_t::resolve() {
  // Names compared exactly, as the model took them.
  auto exact = [](modelBaseclass_statics *table, const QString &name) -> abstractEntity * {
    // An entity whose own name differs from the text counts as not found.
    abstractEntity *e = table->findByName(name);
    return e && e->name() == name ? e : nullptr;
  };
  for (const nodeEntry_t &entry : nodes) {
    objDOF *dof = nullptr;
    const QString &R = acceptedNames[entry.restraint];
    const QString &S = acceptedNames[entry.springs];
    // Exactly one of the two names is given, so the node takes that entity directly.
    if (R.isEmpty() != S.isEmpty()) {
      dof = static_cast<objDOF *>(doc->dofModel->findByName(R.isEmpty() ? S : R));
    } else if (!R.isEmpty()) {
      // With both names the node needs one entity holding the restraints of one and the rates of
      // the other. "Pin" and "Soft" give "Pin_Soft"; the first node makes it and later nodes with
      // the same pair find it by name. The file's spellings are joined first and the result is
      // then made acceptable as a whole.
      const QString stored = names[entry.restraint] + QLatin1Char('_') + names[entry.springs];
      dof = static_cast<objDOF *>(doc->dofModel->findByName(readNames::held(stored)));
      if (!dof && (dof = doc->dofModel->createEntity(nameFor(doc->dofModel, stored)))) {
        // A restraint or spring name that no record defined contributes nothing, and the combined
        // entity keeps its initial values for that half.
        if (auto *r = static_cast<objDOF *>(exact(doc->dofModel, R))) {
          dof->restrained = r->restrained;
          dof->updateHasSprings();
        }
        if (auto *s = static_cast<objDOF *>(exact(doc->dofModel, S))) {
          for (int i = 0; i < 6; ++i)
            dof->setSpringRate(i, s->springRate(i));
          dof->updateHasSprings();
        }
        dof->recomputeAndPropagate();
      }
    }
    // Null when the node gave no names or its single name was not found.
    entry.node->setDOF(dof);
    entry.node->recomputeAndPropagate();
  }
  for (const memberEntry_t &entry : members) {
    // Index 0 skips the setter, so a member that names no section type or end support keeps what
    // it was created with.
    if (entry.sectionType)
      entry.member->setSectionType(static_cast<absSecType *>(
          doc->sectionTypeModel->findByName(acceptedNames[entry.sectionType])));
    if (entry.dofA)
      entry.member->setDofA(
          static_cast<objDOF *>(doc->dofModel->findByName(acceptedNames[entry.dofA])));
    if (entry.dofB)
      entry.member->setDofB(
          static_cast<objDOF *>(doc->dofModel->findByName(acceptedNames[entry.dofB])));
    entry.member->recomputeAndPropagate();
  }
}
} // namespace

// Reads the whole device, makes the entities record by record, then resolves names. On any failure
// the document is reset and false returned; a null device gives empty data and fails the signature
// test in the same way.
bool document::importLegacyFile(QIODevice *device) {
  const QByteArray data = device ? device->readAll() : QByteArray();
  legacyImport_t x(data);
  x.doc = this;
  QStringList features;
  {
    // Lives in its own block so that it is gone before a message box opens.
    waitCursorScope wait;
    // With any other first text the version is not read and the record loop does not run.
    x.ok = x.in.readString() == QLatin1String("ORMO-III") && !x.in.shortRead;
    // Default names for slots the file never names; the file counts from 1, so slot 0 is "Loadcase
    // 1".
    for (int k = 0; k < tableSize; ++k) {
      x.loadcases[k].name = QStringLiteral("Loadcase %1").arg(k + 1);
      x.settlements[k].name = QStringLiteral("Settlecase %1").arg(k + 1);
      x.groups[k].name = QStringLiteral("Group %1").arg(k + 1);
    }
    const char *const shapeNames[5] = {"I", "Elliptical", "Rectangular", "Channel", "Angle"};
    for (int i = 0; i < 5; ++i)
      x.shapes[i] = static_cast<absSectionShape *>(
          sectionShapeModel->findByName(QLatin1String(shapeNames[i])));
    if (x.ok)
      x.version = x.in.readInteger();
    // Each record opens with its type and number. Ending between records is the normal end; ending
    // between these two integers is a short read, and the file is refused below.
    while (x.ok && !x.in.shortRead && !x.in.atEnd()) {
      const qint32 type = x.in.readInteger();
      const qint32 number = x.in.readInteger();
      if (x.in.shortRead)
        break;
      x.readRecord(type, number);
      if (x.ok && !x.in.shortRead)
        x.in.skipItems(0x3D);
    }
    // A file that ends inside an item is damaged, not merely short.
    if (x.in.shortRead)
      x.ok = false;
    if (x.ok) {
      // Skipped for a refused file, whose entities are about to be dropped. The sort follows it
      // because resolving can still create supports.
      x.resolve();
      for (modelBaseclass_statics *m : allModels)
        m->resortByName();
    }
    for (int f = 0; f < featureCount; ++f)
      if (x.noted[f])
        features << QLatin1String(featureNames[f]);
    x.nameRule.finish(x.remarks);
  }
  // Entities were made while reading, so a refusal has to empty the document again; the notes and
  // remarks gathered so far are not shown.
  if (!x.ok) {
    messagePresenter::warn(QStringLiteral("The file cannot be correctly imported"), appName);
    reset();
    return false;
  }
  if (!features.isEmpty())
    messagePresenter::warn(QStringLiteral("The file contains some features which are NOT "
                                          "supported:<br>%1")
                               .arg(features.join(QStringLiteral(", "))),
                           appName);
  showReadComments(x.remarks);
  return true;
}
