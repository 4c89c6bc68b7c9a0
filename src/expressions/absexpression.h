#pragma once
// The expression entity: one formula, its compiled code, its last values and
// validity; and the one intermediary through which the compiler asks the
// document what a name stands for.

#include "entities/abstractentity.h"
#include "expressions/evaluator.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVarLengthArray>
#include <memory>
#include <unordered_map>
#include <vector>

class absExpression : public abstractEntity {
public:
  // Its element reader in the model file (defined with the file's element kinds).
  class xmlSubhandler;

  // One part of the formula text: plain text or the text of a reference.
  struct formulaSegment_t {
    enum kind_t : qint32 { kindText = 0, kindReference = 1 };
    qint32 kind = kindText;
    QString text;
    abstractEntity *entity = nullptr; // an entity or a named expression
    // A named expression written by its bare name (not inside quotes).
    bool bare = false;
  };

  // The reader's state during one compile.
  struct parseState_t {
    qint32 length = 0;
    qint32 position = 0;
    QChar current;
    qint32 segmentStart = 0;
    // Brackets, braces, indices and argument lists open so far.
    qint32 depth = 0;
    bool tooDeep = false;
    QStringList errors;
  };

  // The deepest nesting the compiler reads: every level costs stack in the
  // recursive descent, and no real formula comes near it.
  static constexpr int maxNestingDepth = 256;

  // Unnamed (an owned definition or a temporary) and named.
  absExpression();
  explicit absExpression(const QString &name);
  ~absExpression() override;

  // Entity operations.
  QString typeName() const override;
  bool recompute() override;
  void compileIfNeeded() override;
  void renameReference(abstractEntity *renamed, entityLink_t *renamedLink) override;
  void refreshReferenceNames() override;
  int attributeIndex(const QString &attributeName, bool *packArguments) const override;
  bool pushAttribute(int index, evaluatorStack_t &stack) const override;
  bool isValid() const override;
  bool hasExpression() const override;
  void removeParametrics() override;
  bool replaceReferenceTo(abstractEntity *oldEntity, abstractEntity *newEntity) override;
  bool canReplaceReferenceTo(const abstractEntity *oldEntity,
                             const abstractEntity *newEntity) const override;
  QStringList sanityMessages() const override;
  void setCyclePath(std::vector<abstractEntity *> way) override;

  // Formula
  // Stores the text without surrounding white space, compiles it and queues
  // the expression for evaluation.
  void setFormula(const QString &text);
  const QString &formulaText() const { return formula; }
  void compile();
  bool isCompiled() const { return compiled; }
  // Why the formula failed: its compile errors, the count its owner did not
  // take, or the way it reaches its own item; empty otherwise.
  QString errorText() const;
  // Whether the formula reaches its own item, directly or through what it
  // reads: it is then not valid and never evaluated, as long as it does.
  bool reachesItself() const { return cycle != nullptr; }
  const std::vector<formulaSegment_t> &formulaSegments() const { return segments; }
  // Up to six instructions (a construction on a point or a line and a few
  // numbers) held in the record itself, after the values: every evaluation
  // reads the code first, and a block elsewhere would be one more wait for
  // memory per formula, wherever a used heap put it.
  static constexpr qsizetype inlineCode = 6;
  using code_t = QVarLengthArray<evaluatorInstruction_t, inlineCode>;
  const code_t &compiledCode() const { return code; }
  // Formulas that differ only in the entity one reference names (one made
  // for each of many sources) are compiled once: the others take that
  // compiled form with their own entity in its place. Whether this compiled
  // formula names `from` in exactly one reference, written as its name in
  // quotes, and nowhere else, and `to` (of the same kind) can stand there;
  // when it can, place (if given) holds where.
  struct rebindPlace_t {
    std::size_t segment = 0, instruction = 0;
  };
  bool canRebind(const abstractEntity *from, const abstractEntity *to,
                 rebindPlace_t *place = nullptr) const;
  // Becomes the model's formula with `to` in the place of `from` that
  // model.canRebind(from, to, &place) gave: text, segments, code and
  // references are what compiling that text gives when to's name finds
  // `to`, which the caller answers for; then it is queued for evaluation as
  // by setFormula.
  void setFormulaRebound(const absExpression &model, const rebindPlace_t &place,
                         abstractEntity *to);
  // Becomes the model's formula without compiling its text again: what
  // compiling it gives while each name it reads still finds what it found
  // when the model was compiled, which the caller answers for; then it is
  // queued for evaluation as by setFormula. A model that did not compile is
  // compiled again, for its errors.
  void setFormulaCopied(const absExpression &model);

  // The values, up to six numbers (a point, a line) held in the record
  // itself: a drag evaluates and reads thousands per pointer move, and a
  // block of their own would be one more wait for memory each time.
  using valueList_t = QVarLengthArray<double, 6>;
  // Values: a pending expression is brought up to date first. valueList()
  // reads them in place (valid until the next evaluation), values() copies.
  const valueList_t &valueList() const;
  std::vector<double> values() const;
  bool isBeingEvaluated() const { return inEvaluation; }
  // The text shown for the value: the values, "Null", or the error text.
  QString valueText() const;
  bool run(evaluatorStack_t &stack) const;

  // Empties everything (references stay) and makes the expression valid.
  void reset();
  void queueForRetry();
  void queueRetry() { queueForRetry(); }
  // Tells the tables that the text changed; the values are not touched.
  void reportTextChanged();
  void queueForEvaluation() { reportTextChanged(); }
  void wrapFormula(const QString &prefix, const QString &suffix);
  // Removes a wrapper that encloses the whole formula, or adds it.
  void toggleWrapper(const QString &prefix, const QString &suffix);

  // The entity this expression defines; null for named, system and temporary
  // expressions. Handed to built-ins through the evaluator stack.
  abstractEntity *owner = nullptr;

private:
  // Parser levels
  void parseList(parseState_t &s);
  void parseComparison(parseState_t &s);
  void parseSum(parseState_t &s);
  void parseProduct(parseState_t &s);
  void parsePower(parseState_t &s);
  void parseUnary(parseState_t &s);
  void parsePrimary(parseState_t &s);
  void parseName(parseState_t &s);
  void parseEntityReference(parseState_t &s, const QString &kindText);
  void parseProperty(parseState_t &s, abstractEntity *entity);
  void emitProperty(parseState_t &s, const QString &propertyName, abstractEntity *entity);
  double readNumber(parseState_t &s);
  void nextChar(parseState_t &s, bool raw = false) const;
  QChar peekChar(const parseState_t &s) const;
  void setCurrent(parseState_t &s) const;
  void addReferenceSegment(parseState_t &s, int start, int end, abstractEntity *entity);
  void closeSegments(parseState_t &s);
  void emitCode(const evaluatorInstruction_t &instruction) { code.push_back(instruction); }
  void rebuildFormulaFromSegments();
  // A reference segment takes a new text; the owner hears of it.
  void retextReference(std::size_t index, QString text);
  // After the segments and code were taken from a compiled formula.
  void finishCopiedCompile();
  // The references become exactly the expressions and entities the code names.
  void adoptReferencesOfCode();
  // The one reference segment and code entry naming the entity; false unless
  // each is exactly one.
  bool findSoleReference(const abstractEntity *e, std::size_t *segment,
                         std::size_t *instruction) const;
  void bringReferencesUpToDate();
  // The owner (a drawing object, node or load) mirrors the validity.
  void setValid(bool on);

  // What an evaluation reads comes first, next to the link and the owner:
  // a drag evaluates thousands of formulas per pointer move, each a wait for
  // memory per cache line touched.
  bool compiled = true;
  bool valid = true;
  mutable bool inEvaluation = false;
  valueList_t lastValues;
  code_t code;
  std::vector<formulaSegment_t> segments;
  QString formula;
  QString errors;
  // The way this formula reaches its own item (see setCyclePath); null
  // when it does not, as for nearly every formula.
  std::unique_ptr<std::vector<abstractEntity *>> cycle;
};

// The one object through which formulas ask the document for names. The
// document connects its slots to the signals with direct connections. A
// process may hold several documents (tests, fuzz targets): each compile
// first finds the document its formula belongs to, and only that one
// answers the compile's lookups.
class absExpressionIntermediary : public QObject {
  Q_OBJECT
public:
  static absExpressionIntermediary *instance();

  // Set by the model file reader while a file is read: names are then looked
  // up under the "___" prefix the reader gives every entity it creates
  // (for the formulas of the document being read, when it is known).
  bool loading = false;
  // Set by the reader once the whole file is read: every entity of the file
  // is there under its loading name, so a name the file does not hold is
  // one the document held before (a construction plane, a library item) and
  // is looked up as written.
  bool fileComplete = false;
  // Documents connected to signal_findHome. With one, a formula's home is
  // that document or none, and the document working (if any) is that one:
  // the compile need not ask.
  int homes = 0;

  const absExpression *findExpression(const QString &name);
  const abstractEntity *findEntity(const QString &kindText, const QString &name);
  // The entity a reference written kindText"written" names, found as a
  // compile finds it: the name is read a character at a time in lower case
  // (and goes to read, when given).
  const abstractEntity *findReferenced(const QString &kindText, QStringView written,
                                       QString *read = nullptr);
  evaluatorFunctionPtr findFunctionPtr(const QString &name, bool *isEntityReference,
                                       bool *packArguments);

  // Whether a receiver answers the lookup in progress: the document of the
  // compile running, or every receiver when that is not known.
  bool answers(const QObject *receiver) const { return !asking || asking == receiver; }

  // For its lifetime the formulas compiled that no document holds (being
  // made, a parameter of a drawing object, a temporary) belong to the given
  // document: a document reading a file, resetting or undoing.
  class workScope {
  public:
    explicit workScope(QObject *document);
    ~workScope();
    workScope(const workScope &) = delete;
    workScope &operator=(const workScope &) = delete;

  private:
    QObject *before;
  };

  // For its lifetime the lookups are answered by the formula's document.
  class compileScope {
  public:
    explicit compileScope(const absExpression *formula);
    ~compileScope();
    compileScope(const compileScope &) = delete;
    compileScope &operator=(const compileScope &) = delete;

  private:
    QObject *before;
  };

signals:
  void signal_findExpression(QString name, const absExpression **result);
  void signal_findEntity(QString kindText, QString name, const abstractEntity **result);
  void signal_findFunctionPtr(QString name, evaluatorFunctionPtr *result, bool *isEntityReference,
                              bool *packArguments);
  // The document holding the formula (a named expression of its table, the
  // definition of one of its entities or one of its own) sets itself.
  void signal_findHome(const absExpression *formula, QObject **home);

private:
  absExpressionIntermediary() = default;
  bool prefixed() const { return loading && (!working || !asking || asking == working); }

  QObject *asking = nullptr;  // the document answering the compile running
  QObject *working = nullptr; // the document of a workScope
};

// Dependency queries over the reference graph, for deletion checks.
// Adds the dependants of the set's members together with the owners of those
// dependants that are expressions, less the members of the set.
void expandParametricDependants(const std::vector<abstractEntity *> &set,
                                std::vector<abstractEntity *> &out);
// True when every entity outside the set that depends on a member is an
// expression attached as the definition of a member of the set, or a
// drawing object's construction parameter (its object's definition reads
// the same names and answers for it).
bool isParametricClosure(const std::vector<abstractEntity *> &set,
                         std::vector<abstractEntity *> &out);
// For each entity that expandParametricDependants finds, the members of the
// set it depends on, in set order.
std::unordered_map<const abstractEntity *, std::vector<abstractEntity *>>
dependedUpon(const std::vector<abstractEntity *> &set);
