#pragma once
// The result tables of a result case: read-only tables without blank rows
// that own their rows and keep a by-subject index over them. Cells are
// computed on each read: the stored SI value times the case's amplification
// factor times the column's unit factor.

#include "entities/entitytype.h"
#include "entities/numeric.h"
#include "entities/resultrows.h"
#include "entities/resulttable.h"
#include "models/csvfields.h"
#include "models/modelbaseclass.h"

#include <cmath>

#define ORMO_RESULT_TYPE_INFO(T, code, text)                                                       \
  template <> struct modelTypeInfo<T> {                                                            \
    static int typeCode() { return code; }                                                         \
    static QString typeName() { return QStringLiteral(text); }                                     \
  };                                                                                               \
  template <> struct modelEntityFactory<T> {                                                       \
    static T *make(const QString &, int) { return new T; }                                         \
  };

ORMO_RESULT_TYPE_INFO(abstractDisplacement, entityType::typeDisplacement, "Displacement")
ORMO_RESULT_TYPE_INFO(abstractAcceleration, entityType::typeAcceleration, "Acceleration")
ORMO_RESULT_TYPE_INFO(abstractVelocity, entityType::typeVelocity, "Velocity")
ORMO_RESULT_TYPE_INFO(abstractResponse, entityType::typeResponse, "Response")
ORMO_RESULT_TYPE_INFO(abstractReaction, entityType::typeReaction, "Reaction")
ORMO_RESULT_TYPE_INFO(abstractFEM, entityType::typeMemberForce, "Member-force")
ORMO_RESULT_TYPE_INFO(abstractOscillation, entityType::typeOscillation, "Oscillation")
ORMO_RESULT_TYPE_INFO(abstractFlexure, entityType::typeFlexure, "Flexure")
ORMO_RESULT_TYPE_INFO(abstractFootfallResponse, entityType::typeFootfallResponse,
                      "FootfallResponse")
#undef ORMO_RESULT_TYPE_INFO
ORMO_MODEL_TEMPLATE_ELSEWHERE(abstractDisplacement);
ORMO_MODEL_TEMPLATE_ELSEWHERE(abstractAcceleration);
ORMO_MODEL_TEMPLATE_ELSEWHERE(abstractVelocity);
ORMO_MODEL_TEMPLATE_ELSEWHERE(abstractResponse);
ORMO_MODEL_TEMPLATE_ELSEWHERE(abstractReaction);
ORMO_MODEL_TEMPLATE_ELSEWHERE(abstractFEM);
ORMO_MODEL_TEMPLATE_ELSEWHERE(abstractOscillation);
ORMO_MODEL_TEMPLATE_ELSEWHERE(abstractFlexure);
ORMO_MODEL_TEMPLATE_ELSEWHERE(abstractFootfallResponse);

// The part shared by the nine tables; result cases hold them as result tables.
template <typename T>
class modelResultBase : public modelBaseclass<containerPointer<T>, T>,
                        public resultTableOf<T>,
                        public csvRecordSource {
  using base = modelBaseclass<containerPointer<T>, T>;

public:
  modelResultBase(undoRecorder *owner, QObject *parent) : base(owner, parent) {}
  ~modelResultBase() override { this->entityIndex.clear(); }

  int count() const override { return this->container.count(); }
  abstractResultRow *rowAt(int i) const override { return this->container.at(i); }
  // Takes rows at the end (the case has set their case already).
  void takeRow(abstractResultRow *row) override { this->appendEntity(static_cast<T *>(row)); }
  void takeRows(const std::vector<abstractResultRow *> &rows) override {
    std::vector<T *> list;
    list.reserve(rows.size());
    for (abstractResultRow *r : rows)
      list.push_back(static_cast<T *>(r));
    this->appendList(list);
  }
  QObject *tableObject() override { return this; }
  void announceAllChanged() override { this->slot_emitAllChanged(true); }
  // The fields of what the display role gives, without an index or a
  // variant per cell; tables whose cells are names and numbers write them
  // without a string of their own.
  bool appendCsvRecord(int row, const std::vector<int> &columns, csvBuffer &first,
                       csvBuffer &second) const override {
    return appendCsvCells(row, columns, first, second,
                          [this](const T *r, int column, csvBuffer &a, csvBuffer &b) {
                            if (column == 0)
                              return appendCsvCell(a, b, r->nameView());
                            if (column >= this->topColumnCount())
                              return false;
                            return appendCsvCell(a, b, text(r, column).toString());
                          });
  }

  int topRowCount() const override { return this->container.count(); }
  // A top-level row's index without a second virtual call for the row count:
  // a sort asks for both rows' indexes at each of its comparisons.
  QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override {
    if (parent.isValid())
      return modelBaseclass_statics::index(row, column, parent);
    return unsigned(row) < unsigned(this->container.count())
               ? this->createIndex(row, column, this->topLevelId)
               : QModelIndex();
  }
  int childRowCount(const QModelIndex &) const override { return 0; }
  int childColumnCount(const QModelIndex &) const override { return 0; }
  bool isEditable(const QModelIndex &) const override { return false; }

  Qt::ItemFlags flags(const QModelIndex &index) const override {
    if (!index.isValid())
      return Qt::NoItemFlags;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled;
  }

  bool acceptsRole(int role, const QModelIndex &, bool) const override {
    return role == Qt::TextAlignmentRole || role == roleSortAscending ||
           role == roleSortDescending || role == roleEntity || role == roleIdentity;
  }

  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    if (role == Qt::TextAlignmentRole)
      return orientation == Qt::Horizontal ? int(Qt::AlignHCenter | Qt::AlignVCenter)
                                           : int(Qt::AlignRight | Qt::AlignVCenter);
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal)
      return QVariant();
    if (section < 0 || section >= this->topColumnCount())
      return QVariant();
    return section == 0 ? QStringLiteral("Name") : header(section);
  }

  // The header text of a column after the first.
  virtual QString header(int column) const = 0;
  // The display text and sort key of a column after the first; the key for
  // the ascending role or the descending one (the same unless the key
  // carries its direction).
  virtual QVariant text(const T *row, int column) const = 0;
  virtual QVariant key(const T *row, int column, bool ascending) const = 0;
  // Whether the edit role answers the display text (otherwise nothing).
  virtual bool editShowsText() const { return false; }

  QVariant cellData(const modelCell_t<T> &cell) const override {
    const T *row = cell.entity;
    if (!row)
      return QVariant();
    const abstractEntity *subject = row->subject();
    switch (cell.role) {
    case Qt::EditRole:
      if (!editShowsText())
        return QVariant();
      Q_FALLTHROUGH();
    case Qt::DisplayRole:
      return cell.column > 0 && cell.column < this->topColumnCount() ? text(row, cell.column)
                                                                     : QVariant();
    case Qt::TextAlignmentRole:
      return int(Qt::AlignRight | Qt::AlignVCenter);
    case roleSortAscending:
    case roleSortDescending:
      return cell.column > 0 && cell.column < this->topColumnCount()
                 ? key(row, cell.column, cell.role == roleSortAscending)
                 : QVariant();
    case roleEntity:
      return cell.column == 0 ? QVariant(quint64(quintptr(subject))) : QVariant();
    case roleIdentity:
      return subject ? quint32(subject->identity) : quint32(0);
    default:
      return QVariant();
    }
  }

  // Removes and deletes every row in one notification, without the change
  // signal; false when there was nothing to remove.
  bool clearSilently() override {
    this->currentEntity = nullptr;
    const int n = this->container.count();
    if (n == 0)
      return false;
    this->beginRemoveRows(QModelIndex(), 0, n - 1);
    this->entityIndex.clear();
    this->container.deleteAll();
    this->namesChanged();
    this->endRemoveRows();
    return true;
  }

  std::vector<abstractResultRow *> takeAllSilently() override {
    this->currentEntity = nullptr;
    const int n = this->container.count();
    if (n == 0)
      return {};
    this->beginRemoveRows(QModelIndex(), 0, n - 1);
    this->entityIndex.clear();
    std::vector<abstractResultRow *> taken(this->container.rows().begin(),
                                           this->container.rows().end());
    this->container.releaseStorage();
    this->namesChanged();
    this->endRemoveRows();
    return taken;
  }

  void clear() override {
    if (clearSilently())
      emit this->signal_modelChanged();
  }

  double amplification(const T *row) const;
  // A row's CSV record: cell(row, column, first, second) appends the fields
  // of a cell of an existing row (true when its second line has text).
  template <typename Cell>
  bool appendCsvCells(int row, const std::vector<int> &columns, csvBuffer &first, csvBuffer &second,
                      Cell cell) const {
    const T *r = unsigned(row) < unsigned(count()) ? this->container.at(unsigned(row)) : nullptr;
    return composeCsvRecord(columns, first, second, [&](int column, csvBuffer &a, csvBuffer &b) {
      return r && cell(r, column, a, b);
    });
  }
  // The name of a row's subject or another entity, empty without one.
  static QStringView nameOf(const abstractEntity *entity) {
    return entity ? entity->nameView() : QStringView();
  }
  // The subject's name, and its natural sort key (empty without a subject).
  static QVariant subjectName(const T *row) { return variantFromEntityName(row->subject()); }
  static QVariant subjectKey(const T *row) {
    const abstractEntity *s = row->subject();
    return s ? s->nameSortKey() : QString();
  }
};

// The amplification factor of the row's case; 1 for a row without case.
double resultAmplification(const abstractResultRow *row);
// Sort keys of plain numbers: the magnitude, or the signed value. A NaN
// becomes minus infinity, so that any sort by these keys is a strict weak
// order, with such rows first.
QVariant magnitudeKey(double v);
QVariant signedKey(double v);
template <typename T> double modelResultBase<T>::amplification(const T *row) const {
  return resultAmplification(row);
}

// Node tables with two vectors of three components in columns 2 to 7.
template <typename T> class modelNodeVectors : public modelResultBase<T> {
public:
  using modelResultBase<T>::modelResultBase;
  int topColumnCount() const override { return 8; }
  QVariant text(const T *row, int column) const override {
    if (column == 1)
      return this->subjectName(row);
    return variantFromDouble(shown(row, column), decimals());
  }
  bool appendCsvRecord(int row, const std::vector<int> &columns, csvBuffer &first,
                       csvBuffer &second) const override {
    return this->appendCsvCells(row, columns, first, second,
                                [this](const T *r, int column, csvBuffer &a, csvBuffer &b) {
                                  if (column == 0)
                                    return appendCsvCell(a, b, r->nameView());
                                  if (column == 1)
                                    return appendCsvCell(a, b, this->nameOf(r->subject()));
                                  if (column < this->topColumnCount())
                                    appendCsvNumber(a, shown(r, column), decimals());
                                  return false;
                                });
  }
  QVariant key(const T *row, int column, bool) const override {
    if (column == 1)
      return this->subjectKey(row);
    return magnitudeKey(component(row, column));
  }
  virtual double component(const T *row, int column) const = 0;
  // The number a column after the first shows (thousandths of the stored
  // value, amplified) and its decimals.
  virtual double shown(const T *row, int column) const {
    return this->amplification(row) * component(row, column) * 1000.0;
  }
  virtual int decimals() const { return 3; }
};

extern template class modelResultBase<abstractDisplacement>;
extern template class modelNodeVectors<abstractDisplacement>;
class modelDisplacement : public modelNodeVectors<abstractDisplacement> {
  Q_OBJECT
public:
  modelDisplacement(undoRecorder *owner = nullptr, QObject *parent = nullptr)
      : modelNodeVectors(owner, parent) {}
  QString header(int column) const override;
  double component(const abstractDisplacement *row, int column) const override;
  // Rebuilds the index by node.
  void sortByNode() { this->rebuildIndex(); }
};

extern template class modelResultBase<abstractAcceleration>;
extern template class modelNodeVectors<abstractAcceleration>;
class modelAcceleration : public modelNodeVectors<abstractAcceleration> {
  Q_OBJECT
public:
  modelAcceleration(undoRecorder *owner = nullptr, QObject *parent = nullptr)
      : modelNodeVectors(owner, parent) {}
  QString header(int column) const override;
  double component(const abstractAcceleration *row, int column) const override;
};

extern template class modelResultBase<abstractVelocity>;
extern template class modelNodeVectors<abstractVelocity>;
class modelVelocity : public modelNodeVectors<abstractVelocity> {
  Q_OBJECT
public:
  modelVelocity(undoRecorder *owner = nullptr, QObject *parent = nullptr)
      : modelNodeVectors(owner, parent) {}
  QString header(int column) const override;
  double component(const abstractVelocity *row, int column) const override;
};

extern template class modelResultBase<abstractReaction>;
extern template class modelNodeVectors<abstractReaction>;
class modelReaction : public modelNodeVectors<abstractReaction> {
  Q_OBJECT
public:
  modelReaction(undoRecorder *owner = nullptr, QObject *parent = nullptr)
      : modelNodeVectors(owner, parent) {}
  QString header(int column) const override;
  double component(const abstractReaction *row, int column) const override;
  // Kilonewtons and kilonewton metres.
  double shown(const abstractReaction *row, int column) const override;
};

extern template class modelResultBase<abstractOscillation>;
extern template class modelNodeVectors<abstractOscillation>;
class modelOscillation : public modelNodeVectors<abstractOscillation> {
  Q_OBJECT
public:
  modelOscillation(undoRecorder *owner = nullptr, QObject *parent = nullptr)
      : modelNodeVectors(owner, parent) {}
  QString header(int column) const override;
  double component(const abstractOscillation *row, int column) const override;
  // Mode shapes as they are, with six decimals.
  double shown(const abstractOscillation *row, int column) const override;
  int decimals() const override { return 6; }
  bool editShowsText() const override { return true; }
};

extern template class modelResultBase<abstractFlexure>;
class modelFlexure : public modelResultBase<abstractFlexure> {
  Q_OBJECT
public:
  modelFlexure(undoRecorder *owner = nullptr, QObject *parent = nullptr)
      : modelResultBase(owner, parent) {}
  int topColumnCount() const override { return 2; }
  QString header(int column) const override;
  QVariant text(const abstractFlexure *row, int column) const override;
  QVariant key(const abstractFlexure *row, int column, bool ascending) const override;
  bool editShowsText() const override { return true; }
};

extern template class modelResultBase<abstractFEM>;
class modelMemberForce : public modelResultBase<abstractFEM> {
  Q_OBJECT
public:
  modelMemberForce(undoRecorder *owner = nullptr, QObject *parent = nullptr);
  int topColumnCount() const override { return 21; }
  QString header(int column) const override;
  QVariant text(const abstractFEM *row, int column) const override;
  QVariant key(const abstractFEM *row, int column, bool ascending) const override;
  bool appendCsvRecord(int row, const std::vector<int> &columns, csvBuffer &first,
                       csvBuffer &second) const override;
  // The stored values at end A and end B of a numeric column (4 to 20);
  // false when the row has no value there.
  static bool endValues(const abstractFEM *row, int column, double *a, double *b);
  // The two end magnitudes, rounded to thousandths, that the sort key of a
  // numeric column holds (0 and 0 for a row without values there).
  static void keyMagnitudes(const abstractFEM *row, int column, double *a, double *b);
  // The magnitude a sort key holds for a stored end value: rounded to
  // thousandths, halves away from zero (roundToPowerOfTen), without a call
  // for what fits a whole number, since a sort makes one for every cell.
  static double keyMagnitude(double stored) {
    const double a = std::fabs(stored), scaled = a * 1000;
    if (!(scaled < 4503599627370496.0)) // 2^52, or NaN
      return roundToPowerOfTen(a, -3);
    double whole = double(qint64(scaled));
    whole += scaled - whole >= 0.5;
    return whole / 1000;
  }
  static const double displayFactor[20];
};

extern template class modelResultBase<abstractResponse>;
class modelResponse : public modelResultBase<abstractResponse> {
  Q_OBJECT
public:
  modelResponse(undoRecorder *owner = nullptr, QObject *parent = nullptr);
  int topColumnCount() const override { return 27; }
  QString header(int column) const override;
  QVariant text(const abstractResponse *row, int column) const override;
  QVariant key(const abstractResponse *row, int column, bool ascending) const override;
  // Rebuilds the index by node (after the analysis output filled the table).
  void rebuildLookup() { this->rebuildIndex(); }
};

extern template class modelResultBase<abstractFootfallResponse>;
class modelFootfallResponse : public modelResultBase<abstractFootfallResponse> {
  Q_OBJECT
public:
  // Kind 0 (transient) heads its peak and RMS columns as velocities, any
  // other kind (resonance) as accelerations; the values are the same.
  explicit modelFootfallResponse(int kind = 0, undoRecorder *owner = nullptr,
                                 QObject *parent = nullptr);
  int topColumnCount() const override { return 7; }
  QString header(int column) const override;
  QVariant text(const abstractFootfallResponse *row, int column) const override;
  QVariant key(const abstractFootfallResponse *row, int column, bool ascending) const override;

  qint32 responseKind = 0;
};

// Makes result cases built from now on hold these tables (views need them);
// the document installs it.
void installResultTables();
