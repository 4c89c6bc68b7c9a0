#pragma once
// The base of the drawing objects of a drawing sheet (points, lines, circles,
// planes ...). Such an object stores no geometry of its own: its geometry is
// the value of its definition, a call of a construction function composed
// from the construction parameters (what was picked or typed for each
// argument) and the working plane. The parameters, their saved copies and
// the style are kept here so that the construction tool can rebuild the
// definition when the object is edited. They join the object's block of
// rare parts: what a recompute reads (the vtable, the link, the definition's
// pointer and the solved values after them) then fills the record's first
// cache lines, and a drag recomputes thousands of objects per pointer move.

#include "entities/object.h"

#include <QString>
#include <functional>
#include <vector>

template <class Key, class T> class QHash;

class absStyle;

class objectParametric : public object {
public:
  class xmlSubhandler;

  // Finds an entity by its type name ("Point", "Node" ...) and name; null
  // when there is none.
  using entityLookup_t =
      std::function<abstractEntity *(const QString &typeName, const QString &name)>;
  // The display switch and the render list a drawing object belongs to:
  // points, lines and circles share the construction one.
  enum drawingGroup_t { groupConstruction = 0, groupPlane, groupInk, groupDimension, groupText };

  // Parameter kinds: what a parameter's formula stands for.
  enum parameterKind_t {
    kindPoint = 1,
    kindLine = 2,
    kindCircle = 3,
    kindPlane = 8,
    kindDerived = 32,
    kindTyped = 64
  };

  // One construction parameter. The formula belongs to the record: an
  // anonymous expression flagged as owned by a parametric object.
  struct parameter_t {
    QString snapText;
    abstractEntity *entity = nullptr;
    abstractEntity *secondEntity = nullptr;
    absExpression *formula = nullptr;
    qint32 kind = 0;
    qint32 choice = 0;
    bool shift = false;

    parameter_t() = default;
    ~parameter_t();
    // A copy gets its own formula with the same text (none when the text is
    // empty).
    parameter_t(const parameter_t &other);
    // A copy whose formula, when `compiledForm`, takes the other's compiled
    // form instead of compiling its text again (absExpression::setFormulaCopied).
    parameter_t(const parameter_t &other, bool compiledForm);
    parameter_t &operator=(const parameter_t &other);
    parameter_t(parameter_t &&other) noexcept;
    parameter_t &operator=(parameter_t &&other) noexcept;

    QString formulaText() const;
    // Non-empty text: the formula is created when missing and given the
    // text; empty text deletes it. Then the kind is replaced.
    void setFormula(const QString &text, int newKind);
    // The argument text: the entity's reference text (points, lines,
    // circles and planes only), then the formula text, joined by ",".
    QString referenceText() const;

  private:
    void setFormulaText(const QString &text);
  };

  objectParametric(const QString &name, int typeCode) : object(name, typeCode) {}
  ~objectParametric() override;

  QString typeName() const override;
  bool isWorldObject() const override;
  bool isValid() const override;
  bool isCoincident(const abstractEntity *other) const override;
  bool canMergeWith(const abstractEntity *other) const override;
  void removeParametrics() override;
  void unlinkReferences() override;
  void relinkReferences() override;
  void clearReferences() override;
  bool replaceReferenceTo(abstractEntity *oldEntity, abstractEntity *newEntity) override;
  void forgetTarget(abstractEntity *gone) override;

  // Drawing-object operations, in their fixed order.
  virtual QString constructionPrefix() const = 0;
  virtual void drawConstruction(worldWidget *view) = 0;

  virtual drawingGroup_t drawingGroup() const = 0;
  // Whether the object's identity is in the sorted list of rendered objects
  // of its group (one binary search).
  bool isRendered(const std::vector<objectParametric *> &rendered) const;

  // Style
  void initStyle() { style = nullptr; }
  void setStyle(absStyle *newStyle);

  // Parameter list. Choice and shift indexes count from the end: -1 is the
  // last parameter; anything outside -n ... -1 is ignored.
  void setParameterChoice(int index, int code);
  int parameterChoice(int index) const;
  void clearParameterChoices();
  void setParameterShift(int index, bool flag);
  void appendEmptyParameter(abstractEntity *entity);
  void appendParameter(const QString &text, int kind);
  void resetLastParameter(abstractEntity *entity);
  // Removes the last parameter, when there is one, and the working plane.
  void removeLastParameter() { dropLastParameter(); }
  void replaceLastParameter(const QString &text, int kind);
  // With `compiledForm`, the copy's formula takes the parameter's compiled
  // form: for a formula compiled a moment ago, when no name it reads can
  // have changed since.
  void replaceLastParameterCopy(const parameter_t &parameter, bool compiledForm = false);
  void setLastParameterFormula(const QString &text, bool variable);
  // A copy of the parameter (negative indexes count from the end); an empty
  // record outside the list.
  parameter_t copyParameter(int index) const;

  // The definition: "%1%2(%3)" of the prefix, the signature letters and the
  // argument list.
  QString signatureLetters() const;
  QString clickSignature() const;
  QStringList referenceList() const;
  QString definitionText(const QString &prefix) const;
  void setDefinition(const QString &prefix);
  // Puts saved parameters and plane text back and rebuilds the definition.
  void restoreDefinition(const std::vector<parameter_t> &saved, const QString &savedPlane);
  // The same with the definition's text as it was: a definition that its
  // parameters do not build (one typed into its table, or read without
  // parameters) comes back as it stood.
  void restoreDefinition(const std::vector<parameter_t> &saved, const QString &savedPlane,
                         const QString &definition);

  // After a read: finds each parameter's entities again from the stored
  // "snap" text (its type and name fields, base64 of UTF-8; the name first
  // as stored, under its loading prefix, then without the prefix), clears
  // every snap text and builds the definition from the parameters again.
  void relinkArguments(const entityLookup_t &find);
  // Whether the definition does not compile and is what the parameters
  // build, an entity of a file being read named as it will be once the read
  // is over. Such a definition names those entities as text alone, which no
  // rename follows: when the read's names are settled it is built again.
  bool hasUncompiledRelinkedDefinition() const;
  // Parameters that picked an entity merged into another one take that one.
  void redirectParameters(const QHash<const abstractEntity *, abstractEntity *> &mergedInto);

  // The construction parameters and the working plane, and their copies
  // saved at the start of an edit. The writable ones make the block of rare
  // parts when it is absent; the others read empty without it.
  std::vector<parameter_t> &parameters() { return parametricRareToWrite().parameters; }
  const std::vector<parameter_t> &parameters() const;
  QString &planeText() { return parametricRareToWrite().planeText; }
  const QString &planeText() const;
  std::vector<parameter_t> &savedParameters() { return parametricRareToWrite().savedParameters; }
  const std::vector<parameter_t> &savedParameters() const;
  QString &savedPlaneText() { return parametricRareToWrite().savedPlaneText; }
  const QString &savedPlaneText() const;

  absStyle *style = nullptr;

protected:
  struct parametricRare_t : rareParts_t {
    bool isEmpty() const override;
    std::vector<parameter_t> parameters;
    QString planeText;
    std::vector<parameter_t> savedParameters;
    QString savedPlaneText;
  };
  // Final: every block of a drawing object is a parametricRare_t.
  rareParts_t *newRareParts() const final;
  // The working plane's text names the entity by its new name too.
  void definitionReferenceRenamed(QStringView kind, const QString &oldName,
                                  const QString &newName) override;

  // Every recompute ends here: the name label is drawn again and the
  // dependants follow, since a recompute never fails.
  bool finishRecompute();
  // The definition's values when they are exactly `count` numbers; null
  // otherwise (no definition, a wrong count, or none compiled). They last
  // until the definition is evaluated again.
  const double *definitionValues(std::size_t count) const;

private:
  parametricRare_t &parametricRareToWrite() {
    return static_cast<parametricRare_t &>(rareToWrite());
  }
  const parametricRare_t *parametricRare() const {
    return static_cast<const parametricRare_t *>(rare());
  }
  parametricRare_t *heldParametricRare() { return static_cast<parametricRare_t *>(rare()); }
  const parametricRare_t &readRare() const;
  // The parameters when the block is held; null without making it.
  std::vector<parameter_t> *heldParameters();
  // With settled names, an entity of a file being read is named as it will
  // be once the read is over (without its loading prefix).
  QStringList referenceList(bool settledNames) const;
  QString definitionText(const QString &prefix, bool settledNames) const;
  // Position of a parameter counted from the end; -1 when outside.
  int positionFromEnd(int index) const;
  void dropLastParameter();
};

// A vector made unit length, or left as it is when shorter than 2^-40.
vector3 unitOrAsIs(const vector3 &v);
