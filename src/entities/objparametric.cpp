#include "entities/objparametric.h"

#include "entities/abssheet.h"
#include "entities/entitytype.h"
#include "expressions/absexpression.h"

#include <algorithm>
#include <QHash>
#include <QStringList>
#include <functional>
#include <utility>

vector3 unitOrAsIs(const vector3 &v) {
  vector3 u = v;
  u.normalize();
  return u;
}

namespace {
absExpression *newOwnedFormula() {
  auto *e = new absExpression;
  if (e->link)
    e->link->parametricOwned = true;
  return e;
}

bool isType(const abstractEntity *e, int type) {
  return e && e->typeCode() == type;
}

// The prefix an entity of a file being read carries until the read is over.
const QLatin1String loadingPrefix("___");

// With `settled`, the name an entity of a file being read will carry once
// the read is over, as a formula read from that file names it.
QString referenceTextOf(const abstractEntity *e, bool settled = false) {
  if (!e)
    return QString();
  const char *prefix = nullptr;
  switch (e->typeCode()) {
  case entityType::typePoint:
    prefix = "point";
    break;
  case entityType::typeLine:
    prefix = "line";
    break;
  case entityType::typeCircle:
    prefix = "circle";
    break;
  case entityType::typePlane:
    prefix = "plane";
    break;
  default:
    return QString();
  }
  QString name = e->link ? e->name() : QString();
  if (settled && name.startsWith(loadingPrefix))
    name.remove(0, loadingPrefix.size());
  return QStringLiteral("%1\"%2\"").arg(QLatin1String(prefix), name);
}

// With `settled`, a formula's references to entities of a file being read
// name them as they will be named once the read is over. The names inside a
// formula follow its entities' names, the loading ones too, while the
// definition built from it is compiled as the file's formulas are.
QString formulaTextOf(const absExpression *formula, bool settled) {
  if (!formula)
    return QString();
  if (!settled)
    return formula->formulaText();
  QString text, plain;
  bool loading = false;
  for (const absExpression::formulaSegment_t &seg : formula->formulaSegments()) {
    plain += seg.text;
    qsizetype at = -1;
    if (seg.kind == absExpression::formulaSegment_t::kindReference && seg.entity &&
        seg.entity->link && seg.entity->link->name.view().startsWith(loadingPrefix))
      at = seg.text.startsWith(loadingPrefix)               ? 0
           : seg.text.startsWith(QLatin1String("var\"___")) ? 4
                                                            : -1;
    if (at < 0) {
      text += seg.text;
      continue;
    }
    text += QStringView(seg.text).left(at);
    text += QStringView(seg.text).mid(at + loadingPrefix.size());
    loading = true;
  }
  // Segments that are not the whole text (a formula not compiled) are no
  // guide to it.
  return loading && plain == formula->formulaText() ? text : formula->formulaText();
}

// Every reference kind + oldName + quote in the text (the kind at the start
// of a word, the name in any case, as names are looked up) reads newName.
void renameWritten(QString &text, QStringView kind, const QString &oldName,
                   const QString &newName) {
  if (text.isEmpty() || kind.isEmpty())
    return;
  const QString from = kind.toString() + oldName + QLatin1Char('"');
  for (qsizetype at = 0; (at = text.indexOf(from, at, Qt::CaseInsensitive)) >= 0;) {
    const bool wordStart =
        at == 0 || !(text[at - 1].isLetterOrNumber() || text[at - 1] == QLatin1Char('_'));
    if (wordStart && QStringView(text).mid(at, kind.size()) == kind) {
      text.replace(at + kind.size(), oldName.size(), newName);
      at += kind.size() + newName.size() + 1;
    } else {
      ++at;
    }
  }
}

QString argumentText(const objectParametric::parameter_t &p, bool settled) {
  QStringList parts;
  const QString reference = referenceTextOf(p.entity, settled);
  if (!reference.isEmpty())
    parts << reference;
  const QString text = formulaTextOf(p.formula, settled);
  if (!text.isEmpty())
    parts << text;
  return parts.join(QLatin1Char(','));
}
} // namespace

// ---------------------------------------------------------------- parameter_t

objectParametric::parameter_t::~parameter_t() {
  delete formula;
}

objectParametric::parameter_t::parameter_t(const parameter_t &other) : parameter_t(other, false) {}

objectParametric::parameter_t::parameter_t(const parameter_t &other, bool compiledForm)
    : snapText(other.snapText), entity(other.entity), secondEntity(other.secondEntity),
      kind(other.kind), choice(other.choice), shift(other.shift) {
  const QString text = other.formulaText();
  if (!text.isEmpty()) {
    formula = newOwnedFormula();
    if (compiledForm)
      formula->setFormulaCopied(*other.formula);
    else
      formula->setFormula(text);
  }
}

objectParametric::parameter_t &objectParametric::parameter_t::operator=(const parameter_t &other) {
  if (this != &other) {
    parameter_t copy(other);
    *this = std::move(copy);
  }
  return *this;
}

objectParametric::parameter_t::parameter_t(parameter_t &&other) noexcept
    : snapText(std::move(other.snapText)), entity(other.entity), secondEntity(other.secondEntity),
      formula(other.formula), kind(other.kind), choice(other.choice), shift(other.shift) {
  other.formula = nullptr;
}

objectParametric::parameter_t &
objectParametric::parameter_t::operator=(parameter_t &&other) noexcept {
  if (this != &other) {
    delete formula;
    snapText = std::move(other.snapText);
    entity = other.entity;
    secondEntity = other.secondEntity;
    formula = other.formula;
    other.formula = nullptr;
    kind = other.kind;
    choice = other.choice;
    shift = other.shift;
  }
  return *this;
}

QString objectParametric::parameter_t::formulaText() const {
  return formula ? formula->formulaText() : QString();
}

void objectParametric::parameter_t::setFormulaText(const QString &text) {
  if (!text.isEmpty()) {
    if (!formula)
      formula = newOwnedFormula();
    formula->setFormula(text);
  } else {
    delete formula;
    formula = nullptr;
  }
}

void objectParametric::parameter_t::setFormula(const QString &text, int newKind) {
  setFormulaText(text);
  kind = newKind;
}

QString objectParametric::parameter_t::referenceText() const {
  return argumentText(*this, false);
}

// ---------------------------------------------------------------- entity

objectParametric::~objectParametric() {
  // The style lets go first; the parameters take their formulas with them.
  setStyle(nullptr);
  if (parametricRare_t *block = heldParametricRare()) {
    block->savedParameters.clear();
    block->parameters.clear();
  }
}

bool objectParametric::parametricRare_t::isEmpty() const {
  return parameters.empty() && planeText.isEmpty() && savedParameters.empty() &&
         savedPlaneText.isEmpty() && rareParts_t::isEmpty();
}

object::rareParts_t *objectParametric::newRareParts() const {
  return new parametricRare_t;
}

void objectParametric::definitionReferenceRenamed(QStringView kind, const QString &oldName,
                                                  const QString &newName) {
  // The definition holds the working plane's text as written, so a name it
  // read there is written the same way in the text.
  if (parametricRare_t *block = heldParametricRare()) {
    renameWritten(block->planeText, kind, oldName, newName);
    renameWritten(block->savedPlaneText, kind, oldName, newName);
  }
}

const objectParametric::parametricRare_t &objectParametric::readRare() const {
  // An object without the block reads as an empty one.
  static const parametricRare_t none;
  const parametricRare_t *block = parametricRare();
  return block ? *block : none;
}

const std::vector<objectParametric::parameter_t> &objectParametric::parameters() const {
  return readRare().parameters;
}

const QString &objectParametric::planeText() const {
  return readRare().planeText;
}

const std::vector<objectParametric::parameter_t> &objectParametric::savedParameters() const {
  return readRare().savedParameters;
}

const QString &objectParametric::savedPlaneText() const {
  return readRare().savedPlaneText;
}

std::vector<objectParametric::parameter_t> *objectParametric::heldParameters() {
  parametricRare_t *block = heldParametricRare();
  return block ? &block->parameters : nullptr;
}

QString objectParametric::typeName() const {
  return QStringLiteral("Parametric");
}

bool objectParametric::isWorldObject() const {
  return true;
}

bool objectParametric::isValid() const {
  return isExpressionValid();
}

bool objectParametric::isCoincident(const abstractEntity *) const {
  return false;
}

bool objectParametric::canMergeWith(const abstractEntity *) const {
  return false;
}

void objectParametric::removeParametrics() {
  recomputeAndPropagate();
  // The definition is frozen to its values but stays: the geometry is
  // always read from it.
  if (expression())
    expression()->removeParametrics();
  update();
}

void objectParametric::unlinkReferences() {
  object::unlinkReferences();
  if (style)
    removeReference(style);
  for (const parameter_t &p : std::as_const(*this).parameters())
    if (p.formula)
      p.formula->unlinkReferences();
}

void objectParametric::relinkReferences() {
  if (style)
    addReference(style);
  for (const parameter_t &p : std::as_const(*this).parameters())
    if (p.formula)
      p.formula->relinkReferences();
  object::relinkReferences();
}

void objectParametric::clearReferences() {
  object::clearReferences();
  style = nullptr;
  parametricRare_t *block = heldParametricRare();
  if (!block)
    return;
  for (std::vector<parameter_t> *list : {&block->parameters, &block->savedParameters})
    for (parameter_t &p : *list) {
      if (p.formula)
        p.formula->clearReferences();
      p.entity = nullptr;
      p.secondEntity = nullptr;
    }
}

bool objectParametric::replaceReferenceTo(abstractEntity *oldEntity, abstractEntity *newEntity) {
  object::replaceReferenceTo(oldEntity, newEntity);
  parametricRare_t *block = heldParametricRare();
  if (!block)
    return false;
  bool changed = false;
  for (parameter_t &p : block->parameters) {
    if (p.entity == oldEntity) {
      p.entity = newEntity;
      changed = true;
    }
    if (p.secondEntity == oldEntity) {
      p.secondEntity = newEntity;
      changed = true;
    }
  }
  return changed;
}

void objectParametric::forgetTarget(abstractEntity *gone) {
  object::forgetTarget(gone);
  if (gone == style)
    style = nullptr;
}

bool objectParametric::isRendered(const std::vector<objectParametric *> &rendered) const {
  return std::binary_search(rendered.begin(), rendered.end(), const_cast<objectParametric *>(this),
                            std::less<const void *>());
}

void objectParametric::setStyle(absStyle *newStyle) {
  if (newStyle == style)
    return;
  if (style)
    removeReference(style);
  style = newStyle;
  if (style)
    addReference(style);
  // A label is rendered in its style's font and colour when recomputed.
  update();
}

// ---------------------------------------------------------------- parameters

int objectParametric::positionFromEnd(int index) const {
  const int n = int(parameters().size());
  if (n == 0 || index >= 0 || index < -n)
    return -1;
  return n + index;
}

void objectParametric::setParameterChoice(int index, int code) {
  const int at = positionFromEnd(index);
  if (at >= 0)
    parameters()[std::size_t(at)].choice = code;
}

int objectParametric::parameterChoice(int index) const {
  const int at = positionFromEnd(index);
  return at >= 0 ? parameters()[std::size_t(at)].choice : 0;
}

void objectParametric::clearParameterChoices() {
  if (std::vector<parameter_t> *held = heldParameters())
    for (parameter_t &p : *held)
      p.choice = 0;
}

void objectParametric::setParameterShift(int index, bool flag) {
  const int at = positionFromEnd(index);
  if (at >= 0)
    parameters()[std::size_t(at)].shift = flag;
}

void objectParametric::appendEmptyParameter(abstractEntity *entity) {
  parameter_t p;
  p.entity = entity;
  parameters().push_back(std::move(p));
}

void objectParametric::appendParameter(const QString &text, int kind) {
  parameter_t p;
  p.setFormula(text, kind);
  parameters().push_back(std::move(p));
  planeText().clear();
}

void objectParametric::dropLastParameter() {
  // Nothing to drop or clear without the block: none is made for it.
  if (parametricRare_t *block = heldParametricRare()) {
    if (!block->parameters.empty())
      block->parameters.pop_back();
    block->planeText.clear();
  }
}

void objectParametric::resetLastParameter(abstractEntity *entity) {
  dropLastParameter();
  appendEmptyParameter(entity);
  planeText().clear();
}

void objectParametric::replaceLastParameter(const QString &text, int kind) {
  dropLastParameter();
  appendParameter(text, kind);
}

void objectParametric::replaceLastParameterCopy(const parameter_t &parameter, bool compiledForm) {
  // The copy is taken first: the record may be the last parameter itself.
  parameter_t copy(parameter, compiledForm);
  dropLastParameter();
  parameters().push_back(std::move(copy));
}

void objectParametric::setLastParameterFormula(const QString &text, bool variable) {
  std::vector<parameter_t> *held = heldParameters();
  if (!held || held->empty())
    return;
  parameter_t &p = held->back();
  const int kind = variable ? (p.kind | kindTyped) : (p.kind & ~kindTyped);
  p.setFormula(text, kind);
}

objectParametric::parameter_t objectParametric::copyParameter(int index) const {
  const int n = int(parameters().size());
  const int at = index < 0 ? n + index : index;
  if (at < 0 || at >= n)
    return parameter_t();
  return parameters()[std::size_t(at)];
}

// ---------------------------------------------------------------- definition

namespace {
// The letter of a parameter given by a formula: what its kind stands for.
QLatin1Char formulaLetter(int kind) {
  switch (kind) {
  case objectParametric::kindPoint:
    return QLatin1Char('P');
  case objectParametric::kindLine:
    return QLatin1Char('L');
  case objectParametric::kindCircle:
    return QLatin1Char('C');
  case objectParametric::kindPlane:
    return QLatin1Char('N');
  default:
    return QLatin1Char('I');
  }
}
} // namespace

QString objectParametric::signatureLetters() const {
  QString letters;
  for (const parameter_t &p : parameters()) {
    if (isType(p.entity, entityType::typePoint)) {
      letters += QLatin1Char('P');
    } else if (isType(p.entity, entityType::typeLine)) {
      letters += isType(p.secondEntity, entityType::typeLine) ? QLatin1Char('P') : QLatin1Char('L');
    } else if (isType(p.entity, entityType::typeCircle)) {
      letters += QLatin1Char('C');
    } else if (!p.formulaText().isEmpty()) {
      letters += formulaLetter(p.kind);
    }
  }
  if (!planeText().isEmpty())
    letters += QLatin1Char('N');
  return letters;
}

QString objectParametric::clickSignature() const {
  QString letters;
  for (const parameter_t &p : parameters()) {
    const bool secondCurve = isType(p.secondEntity, entityType::typeLine) ||
                             isType(p.secondEntity, entityType::typeCircle);
    if (isType(p.entity, entityType::typePoint)) {
      letters += QLatin1Char('P');
    } else if (isType(p.entity, entityType::typeLine)) {
      letters += secondCurve ? QLatin1Char('P') : QLatin1Char('L');
    } else if (isType(p.entity, entityType::typeCircle)) {
      letters += secondCurve ? QLatin1Char('P') : QLatin1Char('C');
    } else if (isType(p.entity, entityType::typePlane)) {
      letters += QLatin1Char('N');
    } else if (!p.formulaText().isEmpty()) {
      letters += formulaLetter(p.kind);
    }
  }
  return letters;
}

QStringList objectParametric::referenceList() const {
  return referenceList(false);
}

QStringList objectParametric::referenceList(bool settledNames) const {
  QStringList list;
  bool anyChoice = false;
  for (const parameter_t &p : parameters()) {
    list << argumentText(p, settledNames);
    anyChoice = anyChoice || p.choice != 0;
  }
  if (!planeText().isEmpty())
    list << planeText();
  if (anyChoice) {
    // Four 4-bit codes per integer, the first parameter lowest; a zero code
    // travels as 3 and every integer after the first is marked by 0xF0000.
    const std::size_t n = parameters().size();
    for (std::size_t first = 0; first < n; first += 4) {
      quint32 packed = first == 0 ? 0u : 0xF0000u;
      for (std::size_t k = 0; k < 4 && first + k < n; ++k) {
        const int code = parameters()[first + k].choice;
        packed |= (quint32(code == 0 ? 3 : code) & 0xFu) << (4 * k);
      }
      list << QString::number(packed);
    }
  }
  return list;
}

QString objectParametric::definitionText(const QString &prefix) const {
  return definitionText(prefix, false);
}

QString objectParametric::definitionText(const QString &prefix, bool settledNames) const {
  return QStringLiteral("%1%2(%3)")
      .arg(prefix, signatureLetters(), referenceList(settledNames).join(QLatin1Char(',')));
}

void objectParametric::setDefinition(const QString &prefix) {
  setExpressionText(definitionText(prefix));
}

void objectParametric::restoreDefinition(const std::vector<parameter_t> &saved,
                                         const QString &savedPlane) {
  std::vector<parameter_t> copies(saved);
  parameters().swap(copies);
  planeText() = savedPlane;
  setDefinition(constructionPrefix());
}

void objectParametric::restoreDefinition(const std::vector<parameter_t> &saved,
                                         const QString &savedPlane, const QString &definition) {
  std::vector<parameter_t> copies(saved);
  parameters().swap(copies);
  planeText() = savedPlane;
  setExpressionText(definition);
}

// ---------------------------------------------------------------- recompute frame

const double *objectParametric::definitionValues(std::size_t count) const {
  // Read in place: a drag recomputes thousands of dependants per pointer move.
  const absExpression *e = expression();
  if (!e)
    return nullptr;
  const absExpression::valueList_t &v = e->valueList();
  return std::size_t(v.size()) == count ? v.data() : nullptr;
}

bool objectParametric::finishRecompute() {
  invalidateLabel();
  return true;
}

// ---------------------------------------------------------------- relinking

namespace {
// A base64 field of a snap text as text; bytes after a zero byte are not
// part of it.
QString decodedField(const QString &field) {
  QByteArray bytes = QByteArray::fromBase64(field.toLatin1());
  const int zero = bytes.indexOf('\0');
  if (zero >= 0)
    bytes.truncate(zero);
  return QString::fromUtf8(bytes);
}

void relinkOne(const QString &typeField, const QString &nameField,
               const objectParametric::entityLookup_t &find, abstractEntity **target) {
  const QString name = decodedField(nameField);
  if (name.isEmpty())
    return;
  const QString type = decodedField(typeField);
  abstractEntity *e = find(type, name);
  // Only the loading prefix is taken off: a name cut anywhere else could
  // find an unrelated entity.
  if (!e && name.startsWith(loadingPrefix))
    e = find(type, name.mid(loadingPrefix.size()));
  *target = e;
}
} // namespace

void objectParametric::relinkArguments(const entityLookup_t &find) {
  std::vector<parameter_t> *held = heldParameters();
  if (!held)
    return;
  bool stored = false;
  for (parameter_t &p : *held) {
    if (p.snapText.isEmpty())
      continue;
    stored = true;
    const QStringList fields = p.snapText.split(QLatin1Char(','), Qt::KeepEmptyParts);
    if (fields.size() == 8 && find) {
      relinkOne(fields[0], fields[1], find, &p.entity);
      relinkOne(fields[2], fields[3], find, &p.secondEntity);
    }
    p.snapText.clear();
  }
  // The definition follows the construction as found again, whatever the
  // file stored beside it, written as the file would write it: the read
  // compiles it as it compiles the file's own formulas. An object this read
  // did not bring has no stored parameters and keeps its definition. The
  // file's own text, the same in all but a damaged file, is compiled already.
  if (stored) {
    const QString text = definitionText(constructionPrefix(), true);
    if (text != expressionText())
      setExpressionText(text);
  }
}

bool objectParametric::hasUncompiledRelinkedDefinition() const {
  const absExpression *e = expression();
  return e && !e->isCompiled() && e->formulaText() == definitionText(constructionPrefix(), true);
}

void objectParametric::redirectParameters(
    const QHash<const abstractEntity *, abstractEntity *> &mergedInto) {
  std::vector<parameter_t> *held = heldParameters();
  if (mergedInto.isEmpty() || !held)
    return;
  for (parameter_t &p : *held) {
    p.entity = mergedInto.value(p.entity, p.entity);
    p.secondEntity = mergedInto.value(p.secondEntity, p.secondEntity);
  }
}
