#pragma once
// The base of every case that carries analysis results (loadcases, swaycases,
// combinations, natural modes, forcings, footfall cases). A case owns one
// result table per kind of result and, for forced-dynamic results, a list of
// time steps with a displacement, an acceleration and a velocity table per
// step. The tables belong to no document and have no parent; the case knows
// them only as result tables (the table layer decides what they are).

#include "entities/abstractentity.h"
#include "entities/glcolour.h"
#include "entities/resulttable.h"

#include <QHash>
#include <QMap>
#include <QObject>
#include <QStringList>
#include <QVector>
#include <memory>
#include <vector>

class QDataStream;
class QTextStream;
class analysis_interface;
class vector6;

class groupResult;

// The stored results of a case taken out whole (groupResult::takeResults),
// to go back as they were: the rows of every table in row order, the time
// steps with their tables and the case's own solution values. Deleting it
// deletes the rows and tables it still holds; it never reads its case.
class heldResults {
public:
  heldResults() = default;
  heldResults(const heldResults &) = delete;
  heldResults &operator=(const heldResults &) = delete;
  ~heldResults();

  groupResult *owner = nullptr;
  // The number of rows held (their memory, more or less).
  std::size_t rowCount() const;

private:
  friend class groupResult;
  static constexpr int tableKinds = 9;
  std::vector<abstractResultRow *> rows[tableKinds];
  std::vector<double> timeSteps;
  QMap<int, resultTable *> steps[3];
  std::vector<double> values;
};

class groupResult : public abstractEntity {
public:
  ~groupResult() override;

  QString typeName() const override;
  QStringList sanityMessages() const override;

  // Result-case operations, in their fixed order.
  virtual void writeExtraXml(QTextStream &out) const;
  virtual bool readExtraXml(const QString &element, void *passThrough, const QString &text);
  virtual double amplificationFactor() const;
  virtual bool isAnalysable() const;
  // Member actions, stress and deflection at a fraction (0 end A, 1 end B)
  // of the member with the module's index, from this case's solution and
  // times its amplification. Zero without a module, a member or a solution.
  virtual void memberResultsAt(analysis_interface *module, int memberIndex, double fraction,
                               vector6 &forces, double &stress, vector6 &displacements) const;

  // Adding rows: each row gets this case, then joins the end of its table.
  void addReaction(abstractReaction *row, bool alsoIndex);
  void addDisplacement(abstractDisplacement *row, bool alsoIndex);
  void addMemberForce(abstractFEM *row, bool alsoIndex);
  void addOscillation(abstractOscillation *row);
  void addFlexure(abstractFlexure *row);
  void addMaximumResponse(abstractResponse *row);
  void addRmsResponse(abstractResponse *row);
  void addTransientFootfall(abstractFootfallResponse *row);
  void addResonanceFootfall(abstractFootfallResponse *row);
  // Nothing happens (the row is not taken) when the step has no table.
  void addStepDisplacement(int step, abstractDisplacement *row);
  void addStepAcceleration(int step, abstractAcceleration *row);
  void addStepVelocity(int step, abstractVelocity *row);

  // The bulk forms: the rows in list order as one insertion.
  void appendRows(const std::vector<abstractDisplacement *> &rows);
  void appendRows(const std::vector<abstractReaction *> &rows);
  void appendRows(const std::vector<abstractFEM *> &rows);
  void appendRows(const std::vector<abstractOscillation *> &rows);
  void appendRows(const std::vector<abstractFlexure *> &rows);
  void appendMaximumResponses(const std::vector<abstractResponse *> &rows);
  void appendRmsResponses(const std::vector<abstractResponse *> &rows);
  void appendTransientFootfall(const std::vector<abstractFootfallResponse *> &rows);
  void appendResonanceFootfall(const std::vector<abstractFootfallResponse *> &rows);
  void appendStepRows(int step, const std::vector<abstractDisplacement *> &rows);
  void appendStepRows(int step, const std::vector<abstractAcceleration *> &rows);
  void appendStepRows(int step, const std::vector<abstractVelocity *> &rows);

  // Index rebuilds, one per table (the step forms over every step).
  void indexReactions();
  void indexDisplacements();
  void indexMemberForces();
  void indexOscillations();
  void indexFlexures();
  void indexMaximumResponses();
  void indexRmsResponses();
  void indexTransientFootfall();
  void indexResonanceFootfall();
  void indexStepDisplacements();
  void indexStepAccelerations();
  void indexStepVelocities();
  void indexAll();

  // The step index of a time, creating the step (and its three tables) when
  // the time is new. Equal times are one step; a NaN time is always new.
  int timeStepIndex(double time);
  bool hasResults() const;
  int reactionCount() const;
  int displacementCount() const;
  int memberForceCount() const;
  int oscillationCount() const;
  int flexureCount() const;
  int timeStepCount() const { return int(timeSteps.size()); }

  // Empties every table without change signals. The step tables are taken
  // out of the maps, the views are told (resultNotifier), then deleted.
  virtual void clearResults();
  // Leaves the case as clearResults does, but hands over what it held
  // instead of deleting it; null when the case held nothing. putBackResults
  // makes the case hold it again (after clearing whatever it holds now).
  std::unique_ptr<heldResults> takeResults();
  void putBackResults(heldResults &held);
  // A change of the case itself that makes its results stale (a natural
  // mode's mass-case, a second-order combination's terms) sets them aside
  // instead of deleting them, so that the document can keep them with the
  // change's undo step (takeAsideResults) or delete them.
  void setAsideResults();
  std::unique_ptr<heldResults> takeAsideResults() { return std::move(asideResults); }
  // Tells the views of the reaction, displacement and member-force tables
  // that every value changed (their amplification did).
  void announceAmplifiedTables();

  // The binary block of the stored results: the rows of the reaction,
  // displacement, member-force, oscillation and flexure tables, each as a
  // qint32 type code, its fields and a qint8 0.
  QByteArray resultBlock() const;
  void writeResultRecords(QDataStream &out) const;
  // The number of records of the block, and its records from .. to - 1
  // (a long block is written in runs on several threads).
  qsizetype resultRecordCount() const;
  void writeResultRecords(QDataStream &out, qsizetype from, qsizetype to) const;
  // The first record of the block holding a value that is not finite
  // (which no reader takes), and that value; null when none does.
  const abstractResultRow *nonFiniteRecord(double &value) const;
  // Reads a block into this case. The block stops at the first type code or
  // field code that is not known, and at a damaged or truncated record; the
  // rows read before stay, and the remark says what stopped the block. True
  // when the whole block was read. The indexes are rebuilt at the end.
  bool readResultBlock(const QByteArray &block, document *doc, QString *remark);
  // A block read piece by piece as it arrives (a file's text is decoded as
  // it streams, so the block is never held whole): what the pieces have
  // read so far.
  struct blockReading_t {
    int records = 0; // records begun
    bool countUnnamed = false;
    int unnamed = 0;      // with countUnnamed: rows naming no node or member,
                          // counted and not kept (they show nothing, and a
                          // small file can hold millions)
    bool stopped = false; // a record stopped the block; remark says why
    QString remark;
  };
  // Reads the records of the stream into this case. With more, the block
  // goes on after the stream's end: a record cut there is left unread, the
  // stream put back to its start, for the next call with more bytes. False
  // once the block has stopped.
  bool readResultRecords(QDataStream &in, document *doc, blockReading_t &reading, bool more);
  // The end of a "Results" element: the case marked changed, every index
  // rebuilt, member extremes and flexure ends resolved.
  void finishReadingResults();
  // Derives again the global end forces of the member-force rows that were
  // derived from their local ones (a file holds no others), from the
  // members' axes as they are now: a read settles the geometry after the
  // results.
  void rederiveGlobalEndForces();

  resultTableOf<abstractReaction> *reactions = nullptr;
  resultTableOf<abstractDisplacement> *displacements = nullptr;
  resultTableOf<abstractFEM> *memberForces = nullptr;
  resultTableOf<abstractOscillation> *oscillations = nullptr;
  resultTableOf<abstractFlexure> *flexures = nullptr;
  std::vector<double> timeSteps;
  QMap<int, resultTableOf<abstractDisplacement> *> stepDisplacements;
  QMap<int, resultTableOf<abstractAcceleration> *> stepAccelerations;
  QMap<int, resultTableOf<abstractVelocity> *> stepVelocities;
  resultTableOf<abstractResponse> *maximumResponses = nullptr;
  resultTableOf<abstractResponse> *rmsResponses = nullptr;
  resultTableOf<abstractFootfallResponse> *transientFootfall = nullptr;
  resultTableOf<abstractFootfallResponse> *resonanceFootfall = nullptr;
  int solutionIndex = -1;
  glColour_t reactionColour;
  glColour_t displacementColour;
  glColour_t shearColour;
  glColour_t momentColour;
  glColour_t oscillationColour;
  glColour_t flexureColour;

protected:
  // The values of the solution that the case keeps besides its rows, which
  // clearResults resets; put back, the case builds what it draws again.
  virtual std::vector<double> solutionValues() const { return {}; }
  virtual void restoreSolutionValues(const std::vector<double> &) {}

  // Only the case classes build result cases.
  groupResult(const QString &name, int typeCode);
  void createResultModels();
  void deleteResultModels();

private:
  // Step times by bit pattern, so that a step is found without a search.
  QHash<quint64, int> stepOfTime;
  std::unique_ptr<heldResults> asideResults;
};

// Tells the views of result tables that tables are about to be deleted.
class resultNotifier : public QObject {
  Q_OBJECT
public:
  static resultNotifier *instance();

signals:
  // The step tables of the case were taken out of its maps and are deleted
  // when the signal returns (the tables' objects; plain tables have none).
  void signal_stepTablesRemoved(groupResult *resultCase, QList<QObject *> tables);
};
