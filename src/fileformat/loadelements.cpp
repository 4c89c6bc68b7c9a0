/*
 * Writes loads and load-based cases as XML elements, reads them back, and lists them as element
 * kinds for the document handler. Each writeElement has a matching elementEnded, which gets a
 * child's tag and text and sets the value on the entity, or finishes the element at its own tag.
 * References go by name and are looked up among the entities already in the models, so loads have
 * to be read before the loadcases that list them, and loadcases before the cases that combine
 * them. Loads keep separate entities under unique names, while cases may be merged by name.
 */
#include "fileformat/loadelements.h"

#include "document/document.h"
#include "entities/numeric.h"
#include "entities/objmember.h"
#include "fileformat/elementkinds.h"
#include "fileformat/modelwriter.h"
#include "models/modelcombination.h"
#include "models/modelfootfall.h"
#include "models/modelforcing.h"
#include "models/modelmasscase.h"
#include "models/modelnaturalmode.h"
#include "models/modelswaycase.h"
#include "models/modelloadcase.h"
#include "models/modelloads.h"

#include <cmath>

namespace {
// Shared by the tests that leave a computed value or a swaycase term out of the file.
constexpr int negligible = -40;

// Takes the place of a missing reference. An XML comment is no element, so on reading no child tag
// ends here and the reference is simply not set. The word goes in unescaped, so it has to be plain
// text.
void writeUndefined(QTextStream &stream, const char *what, bool tab) {
  if (tab)
    stream << '\t';
  stream << "<!-- Undefined " << what << " -->\n";
}

void writeNodeRef(QTextStream &stream, const objNode *node) {
  if (node)
    writeChild(stream, QStringLiteral("node"), escapedXml(node->name()));
  else
    writeUndefined(stream, "node", true);
}

// The member comment starts its line, as the node comment does not.
void writeMemberRef(QTextStream &stream, const objMember *member) {
  if (member)
    writeChild(stream, QStringLiteral("member"), escapedXml(member->name()));
  else
    writeUndefined(stream, "member", false);
}

// All three numbers must be read before v is assigned, so a failed read leaves the caller's vector
// as it was.
bool readVector(const QString &text, vector3 &v) {
  double d[3];
  if (!fileNumbers(text, 3, d))
    return false;
  v = vector3(d[0], d[1], d[2]);
  return true;
}

// Unlike readVector this writes v even when it returns false, so callers read into a local and
// copy it only on success. An infinite or NaN value is refused although it parses.
bool readSingle(const QString &text, double &v) {
  bool ok = false;
  v = fileDouble(text, &ok);
  return ok && std::isfinite(v);
}

// Joins the values at the two ends of a member, first end first. The reader takes them back with
// fileNumbers and a count of 2.
QString pairText(double a, double b) {
  return fileNumber(a) + QStringLiteral(", ") + fileNumber(b);
}

template <typename M> auto findIn(const M *model, const QString &name) {
  return findReference(model, name);
}

// The names of a load list in the order the loadcase holds them.
template <typename T> QStringList loadNames(const loadList<T> &list) {
  QStringList names;
  names.reserve(list.size());
  list.forEach([&](T *load) { names << load->name(); });
  return names;
}

// Joins each load a list names, as the names are read.
template <typename M, typename F> std::function<void(QStringView)> joiner(const M *model, F join) {
  // The model and the join action are captured by copy because the returned function is called
  // later, while the list text arrives. A name that no load answers to is passed over and the rest
  // of the list still joins.
  return [model, join](QStringView name) {
    if (auto *load = findReference(model, name))
      join(load);
  };
}

void writeTerms(QTextStream &stream, const caseFactorList &terms, bool skipNegligible) {
  for (const caseFactor_t &t : terms.items()) {
    if (!t.target || (skipNegligible && isNegligible(t.factor, negligible)))
      continue;
    // The term's own form joins name and factor with a comma; a comma in
    // the name is escaped once more so that the split finds the right one.
    writeChild(stream, QStringLiteral("case"),
               escapedXml(escapeListItem(t.target->name())) + QLatin1Char(',') +
                   fileNumber(t.factor));
  }
}

// A term "name,factor": false when it has not two parts.
bool splitTerm(const QString &text, QString &name, double &factor, bool &factorOk) {
  // The split is at each comma, so "A,2" gives a name and a factor, while "A,B,2" gives three
  // parts and is refused. That is why the writer escapes commas in the name first.
  const QStringList parts = text.split(QLatin1Char(','));
  if (parts.size() != 2)
    return false;
  name = unescapeListItem(parts[0].trimmed());
  // A bad factor does not make the split fail: it is reported through factorOk, so callers can
  // tell a malformed term from one with an invalid content.
  factorOk = readSingle(parts[1], factor);
  return true;
}

groupResult *findCaseOf(const genericXmlSubhandler &reader, const QString &name) {
  if (!reader.doc)
    return nullptr;
  // Searches the cases of the whole document, not of one model, first offering the loading name
  // and then the plain one. The cast gives null for a case that is not a groupResult, which
  // callers treat as not found.
  return dynamic_cast<groupResult *>(reader.doc->findCase(loadingName(name), name));
}

} // namespace

// ------------------------------------------------------------ load readers

bool loadXmlSubhandler::startElement(const QString &name, const QXmlStreamAttributes &attributes) {
  genericXmlSubhandler::startElement(name, attributes);
  if (name != QLatin1String("Expression"))
    return true;
  // The new expression is attached to the load before its content is read; delegateTo then hands
  // the nested elements to expressionReader, which fills that same object.
  auto *e = new absExpression;
  e->reset();
  static_cast<object *>(entity)->setExpression(e);
  delegateTo(&expressionReader, e);
  return true;
}

objNode *loadXmlSubhandler::findNode(const QString &name) const {
  // Null when the name is unknown or there is no node model; the callers pass that on to setNode
  // as an undefined node.
  return findIn(lists.nodes, name);
}

objMember *loadXmlSubhandler::findMember(const QString &name) const {
  return findIn(lists.members, name);
}

// ------------------------------------------------------------ node load

QTextStream &writeElement(QTextStream &stream, const objNodeLoad *load) {
  // Puts the stream's number and field formatting back to the defaults, so that settings left by
  // an earlier writer cannot change this element's text. Each writer here starts this way.
  stream.reset();
  writeElementOpen(load, stream);
  writeNodeRef(stream, load->node);
  // The presence of an expression decides which values are written. With one, the expression and
  // the load's own values go out together; without one, the computed values do, and the reader
  // then sets them as the load's own. The other load writers follow the same rule.
  const bool defined = load->expression() != nullptr;
  if (defined)
    writeElement(stream, load->expression());
  writeChild(stream, QStringLiteral("linear"),
             fileVector(defined ? load->linear() : load->computedLinear()));
  writeChild(stream, QStringLiteral("moment"),
             fileVector(defined ? load->moment() : load->computedMoment()));
  writeElementClose(load, stream);
  return stream;
}

bool objNodeLoad::xmlSubhandler::elementEnded(const QString &tag, const QXmlStreamAttributes &) {
  auto *load = static_cast<objNodeLoad *>(entity);
  if (isOwnTag(tag))
    return finishElement();
  if (tag == QLatin1String("node")) {
    load->setNode(findNode(text));
    // The changed reference is followed by an update of the load. An unknown name gets the same
    // treatment, with a null node.
    load->update();
    return true;
  }
  vector3 v;
  if (tag == QLatin1String("linear")) {
    // Returning here, before the setter, keeps the load's earlier value when the text is not three
    // numbers.
    if (!readVector(text, v))
      return false;
    load->setLinear(v);
    return true;
  }
  if (tag == QLatin1String("moment")) {
    if (!readVector(text, v))
      return false;
    load->setMoment(v);
    return true;
  }
  return reportUnknownTag(tag);
}

// ------------------------------------------------------------ distributed load

QTextStream &writeElement(QTextStream &stream, const objDistLoad *load) {
  stream.reset();
  writeElementOpen(load, stream);
  writeAnnotation(load, stream);
  writeMemberRef(stream, load->member);
  writeChild(stream, QStringLiteral("axis"),
             load->localAxes ? QStringLiteral("local") : QStringLiteral("global"));
  const QStringList shapes = objDistLoad::shapeNames();
  // An index outside the list of shapes is written as empty text instead of reading past the end
  // of the list.
  writeChild(stream, QStringLiteral("shape"),
             load->shape >= 0 && load->shape < shapes.size() ? shapes[load->shape] : QString());
  writeChild(stream, QStringLiteral("from"), fileNumber(load->from));
  writeChild(stream, QStringLiteral("to"), fileNumber(load->to));
  const bool defined = load->expression() != nullptr;
  if (defined)
    writeElement(stream, load->expression());
  const vector3 &a = defined ? load->linearA : load->computedLinearA;
  const vector3 &b = defined ? load->linearB : load->computedLinearB;
  const char *const tags[3] = {"linearX", "linearY", "linearZ"};
  // An axis is left out only when there is no expression and both ends are negligible. If just the
  // end value of Z counts, linearZ is still written with both numbers, because the reader needs
  // the pair; linearX and linearY are absent and their components stay untouched on reading.
  for (int i = 0; i < 3; ++i)
    if (defined || !isNegligible(a[i], negligible) || !isNegligible(b[i], negligible))
      writeChild(stream, QLatin1String(tags[i]), pairText(a[i], b[i]));
  // Torsion follows the rule of the linear components: one end that counts is enough to write
  // both.
  const double ta = defined ? load->torsionA : load->computedTorsionA;
  const double tb = defined ? load->torsionB : load->computedTorsionB;
  if (defined || !isNegligible(ta, negligible) || !isNegligible(tb, negligible))
    writeChild(stream, QStringLiteral("torsion"), pairText(ta, tb));
  writeElementClose(load, stream);
  return stream;
}

bool objDistLoad::xmlSubhandler::elementEnded(const QString &tag, const QXmlStreamAttributes &) {
  auto *load = static_cast<objDistLoad *>(entity);
  if (isOwnTag(tag))
    return finishElement();
  if (tag == QLatin1String("member")) {
    load->setMember(findMember(text));
    load->update();
    return true;
  }
  if (tag == QLatin1String("axis")) {
    // Only the exact text "local" selects the member's axes; other text, including a different
    // letter case, means global.
    load->localAxes = text == QLatin1String("local");
    load->update();
    return true;
  }
  if (tag == QLatin1String("shape")) {
    // An unknown name gives index -1, which is raised to 0, so the load falls back to the first
    // shape and the index never goes negative.
    load->shape = std::max(0, int(objDistLoad::shapeNames().indexOf(text)));
    load->update();
    return true;
  }
  if (tag == QLatin1String("from") || tag == QLatin1String("to")) {
    // The number goes into a local first because readSingle writes its target even on failure;
    // from and to change only after a good read.
    double v = 0;
    if (!readSingle(text, v))
      return false;
    (tag == QLatin1String("from") ? load->from : load->to) = v;
    load->update();
    return true;
  }
  const char *const tags[3] = {"linearX", "linearY", "linearZ"};
  for (int i = 0; i < 3; ++i)
    if (tag == QLatin1String(tags[i])) {
      // Both numbers must be read before either end is touched.
      double d[2];
      if (!fileNumbers(text, 2, d))
        return false;
      // The setters take whole vectors, so both are copied and just one component is replaced. For
      // linearY with "3, 5", a[1] becomes 3 and b[1] becomes 5, while X and Z keep what earlier
      // tags gave them.
      vector3 a = load->linearA, b = load->linearB;
      a[i] = d[0];
      b[i] = d[1];
      load->setLinearA(a);
      load->setLinearB(b);
      return true;
    }
  if (tag == QLatin1String("torsion")) {
    double d[2];
    if (!fileNumbers(text, 2, d))
      return false;
    load->setTorsionA(d[0]);
    load->setTorsionB(d[1]);
    return true;
  }
  // Annotation tags are tried after the load's own tags and before the tag is reported as unknown,
  // so a tag handled above never reaches them.
  if (readAnnotation(load, tag, text))
    return true;
  return reportUnknownTag(tag);
}

// ------------------------------------------------------------ settlement

QTextStream &writeElement(QTextStream &stream, const objSettlement *load) {
  stream.reset();
  writeElementOpen(load, stream);
  writeNodeRef(stream, load->node);
  // Offset and rotation are both written in either case, negligible or not, so a settlement
  // element holds the two vectors even when they are zero.
  const bool defined = load->expression() != nullptr;
  if (defined)
    writeElement(stream, load->expression());
  writeChild(stream, QStringLiteral("offset"),
             fileVector(defined ? load->offset : load->computedOffset));
  writeChild(stream, QStringLiteral("rotation"),
             fileVector(defined ? load->rotation : load->computedRotation));
  writeElementClose(load, stream);
  return stream;
}

bool objSettlement::xmlSubhandler::elementEnded(const QString &tag, const QXmlStreamAttributes &) {
  auto *load = static_cast<objSettlement *>(entity);
  if (isOwnTag(tag))
    return finishElement();
  if (tag == QLatin1String("node")) {
    load->setNode(findNode(text));
    load->update();
    return true;
  }
  vector3 v;
  if (tag == QLatin1String("offset")) {
    // A text that is not three numbers ends the tag here and leaves the offset as it was.
    if (!readVector(text, v))
      return false;
    load->setOffset(v);
    return true;
  }
  if (tag == QLatin1String("rotation")) {
    if (!readVector(text, v))
      return false;
    load->setRotation(v);
    return true;
  }
  return reportUnknownTag(tag);
}

// ------------------------------------------------------------ lack of fit

QTextStream &writeElement(QTextStream &stream, const objLOF *load) {
  stream.reset();
  writeElementOpen(load, stream);
  writeMemberRef(stream, load->member);
  const bool defined = load->expression() != nullptr;
  if (defined)
    writeElement(stream, load->expression());
  const double delta = defined ? load->delta : load->computedDelta;
  const double fraction = defined ? load->fraction : load->computedFraction;
  // Delta and fraction are judged separately: with no expression, a lack of fit that has only a
  // length writes delta alone. With an expression both are written, even when zero.
  if (defined || !isNegligible(delta, negligible))
    writeChild(stream, QStringLiteral("delta"), fileNumber(delta));
  if (defined || !isNegligible(fraction, negligible))
    writeChild(stream, QStringLiteral("fraction"), fileNumber(fraction));
  writeElementClose(load, stream);
  return stream;
}

bool objLOF::xmlSubhandler::elementEnded(const QString &tag, const QXmlStreamAttributes &) {
  auto *load = static_cast<objLOF *>(entity);
  if (isOwnTag(tag))
    return finishElement();
  if (tag == QLatin1String("member")) {
    load->setMember(findMember(text));
    load->update();
    return true;
  }
  // Shared by the two tags below; the load is changed through its setter only once the number has
  // proved finite.
  double v = 0;
  if (tag == QLatin1String("delta")) {
    if (!readSingle(text, v))
      return false;
    load->setDelta(v);
    return true;
  }
  if (tag == QLatin1String("fraction")) {
    if (!readSingle(text, v))
      return false;
    load->setFraction(v);
    return true;
  }
  return reportUnknownTag(tag);
}

// ------------------------------------------------------------ thermal effect

QTextStream &writeElement(QTextStream &stream, const objThermal *load) {
  stream.reset();
  writeElementOpen(load, stream);
  writeMemberRef(stream, load->member);
  const bool defined = load->expression() != nullptr;
  if (defined)
    writeElement(stream, load->expression());
  // The four temperatures are written without a test for negligible values, so the element has the
  // same children whether or not there is an expression.
  writeChild(stream, QStringLiteral("ta"), fileNumber(defined ? load->ta : load->computedTa));
  writeChild(stream, QStringLiteral("tb"), fileNumber(defined ? load->tb : load->computedTb));
  writeChild(stream, QStringLiteral("dtmajor"),
             fileNumber(defined ? load->dtmajor : load->computedDtmajor));
  writeChild(stream, QStringLiteral("dtminor"),
             fileNumber(defined ? load->dtminor : load->computedDtminor));
  writeElementClose(load, stream);
  return stream;
}

bool objThermal::xmlSubhandler::elementEnded(const QString &tag, const QXmlStreamAttributes &) {
  auto *load = static_cast<objThermal *>(entity);
  if (isOwnTag(tag))
    return finishElement();
  if (tag == QLatin1String("member")) {
    load->setMember(findMember(text));
    load->update();
    return true;
  }
  // The tag picks the setter first and the number is read once afterwards. An unknown tag is
  // therefore reported as such before its text is looked at, and a new value needs only another
  // branch here.
  void (objThermal::*setter)(double) = nullptr;
  if (tag == QLatin1String("ta"))
    setter = &objThermal::setTa;
  else if (tag == QLatin1String("tb"))
    setter = &objThermal::setTb;
  else if (tag == QLatin1String("dtmajor"))
    setter = &objThermal::setDtmajor;
  else if (tag == QLatin1String("dtminor"))
    setter = &objThermal::setDtminor;
  else
    return reportUnknownTag(tag);
  double v = 0;
  if (!readSingle(text, v))
    return false;
  (load->*setter)(v);
  return true;
}

// ------------------------------------------------------------ loadcase

namespace {
// Paired by index with loadcaseColours below: entry 0 names the tag of the node load colour, entry
// 4 that of the lack-of-fit colour. The writer and the reader both walk the two arrays, so they
// have to keep the same order and length.
const char *const loadcaseColourTags[5] = {"nodeload-colour", "memberload-colour",
                                           "settlement-colour", "thermal-colour", "lof-colour"};

// Pointers to members, so that one loop can serve the colour fields of whichever loadcase is at
// hand.
glColour_t groupLoadcase::*const loadcaseColours[5] = {
    &groupLoadcase::nodeLoadColour, &groupLoadcase::memberLoadColour,
    &groupLoadcase::settlementColour, &groupLoadcase::thermalColour, &groupLoadcase::lofColour};
} // namespace

QTextStream &writeElement(QTextStream &stream, const groupLoadcase *lc) {
  stream.reset();
  writeElementOpen(lc, stream);
  const QStringList usages = groupLoadcase::usageNames();
  // Usage counts from 1 while the list counts from 0: usage 2 writes usages[1]. A value outside 1
  // to 3 writes empty text.
  writeChild(stream, QStringLiteral("usage"),
             lc->usage >= 1 && lc->usage <= 3 ? usages[lc->usage - 1] : QString());
  writeChild(stream, QStringLiteral("sortable"),
             lc->sortable ? QStringLiteral("Yes") : QStringLiteral("No"));
  // Colours go out as the decimal form of their RGBA value, which includes the alpha part.
  for (int i = 0; i < 5; ++i)
    writeChild(stream, QLatin1String(loadcaseColourTags[i]),
               QString::number((lc->*loadcaseColours[i]).rgba()));
  // A list element is written only when it has names, so a loadcase without loads has none of the
  // five. The lists hold names alone; the loads themselves are elements of their own.
  if (!lc->nodeLoads.isEmpty())
    writeNameList(stream, QStringLiteral("nodeloads"), loadNames(lc->nodeLoads));
  if (!lc->distLoads.isEmpty())
    writeNameList(stream, QStringLiteral("distloads"), loadNames(lc->distLoads));
  if (!lc->settlements.isEmpty())
    writeNameList(stream, QStringLiteral("settlements"), loadNames(lc->settlements));
  if (!lc->lackOfFits.isEmpty())
    writeNameList(stream, QStringLiteral("lack-of-fits"), loadNames(lc->lackOfFits));
  if (!lc->thermalEffects.isEmpty())
    writeNameList(stream, QStringLiteral("thermal-effects"), loadNames(lc->thermalEffects));
  writeElementClose(lc, stream);
  return stream;
}

bool groupLoadcase::xmlSubhandler::elementEnded(const QString &tag, const QXmlStreamAttributes &) {
  auto *lc = static_cast<groupLoadcase *>(entity);
  if (isOwnTag(tag)) {
    // A user loadcase never settles under a special loadcase's name: a
    // reload would bind the terms naming it to the gravity case instead.
    const QString plain = nameInFile(lc);
    // This only tells the user. The renaming itself is done by the settleName that loadcaseKind
    // installs, which makes the same check on the special loadcases. The name is escaped because
    // it is set into a message that may be shown as markup.
    if (lists.specialLoadcases && lists.specialLoadcases->findByName(plain))
      addMessage(QStringLiteral("The loadcase '%1' has the name of a special loadcase and has "
                                "been renamed")
                     .arg(plain.toHtmlEscaped()));
    return finishElement();
  }
  if (tag == QLatin1String("usage")) {
    // The reverse of the writer's mapping: the second name has index 1 and gives usage 2. A text
    // not in the list has index -1 and gives 0, which lies outside the named usages.
    lc->usage = int(groupLoadcase::usageNames().indexOf(text)) + 1;
    return true;
  }
  if (tag == QLatin1String("sortable")) {
    // Read without regard to letter case, so both "Yes" and "yes" count; other text means not
    // sortable.
    lc->sortable = text.compare(QLatin1String("yes"), Qt::CaseInsensitive) == 0;
    return true;
  }
  for (int i = 0; i < 5; ++i)
    if (tag == QLatin1String(loadcaseColourTags[i])) {
      (lc->*loadcaseColours[i]).setRgba(readColour(QStringLiteral("loadcase"), tag, text));
      return true;
    }
  // These have to be the same tags that nameListTaker knows. A list tag missing here would have
  // its loads joined and then still be reported as unknown.
  for (const char *list :
       {"nodeloads", "distloads", "settlements", "lack-of-fits", "thermal-effects"})
    if (tag == QLatin1String(list))
      return true; // taken as the text arrived
  return reportUnknownTag(tag);
}

// Supplies the function that takes a list's names one by one, so a long list need not be held as a
// single text. Each load found joins this loadcase through its own joinLoadcase. Tags that are not
// name lists get an empty function.
std::function<void(QStringView)> groupLoadcase::xmlSubhandler::nameListTaker(const QString &tag) {
  auto *lc = static_cast<groupLoadcase *>(entity);
  if (tag == QLatin1String("nodeloads"))
    return joiner(lists.nodeLoads, [lc](objNodeLoad *l) { l->joinLoadcase(lc); });
  if (tag == QLatin1String("distloads"))
    return joiner(lists.distLoads, [lc](objDistLoad *l) { l->joinLoadcase(lc); });
  if (tag == QLatin1String("settlements"))
    return joiner(lists.settlements, [lc](objSettlement *l) { l->joinLoadcase(lc); });
  if (tag == QLatin1String("lack-of-fits"))
    return joiner(lists.lofs, [lc](objLOF *l) { l->joinLoadcase(lc); });
  if (tag == QLatin1String("thermal-effects"))
    return joiner(lists.thermals, [lc](objThermal *l) { l->joinLoadcase(lc); });
  return {};
}

// ------------------------------------------------------------ swaycase

QTextStream &writeElement(QTextStream &stream, const groupSwaycase *sc) {
  stream.reset();
  writeElementOpen(sc, stream);
  stream << "\t<interpret>" << sc->interpret << "</interpret>";
  stream << "\t<fromX>" << sc->fromX << "</fromX>";
  stream << "\t<fromY>" << sc->fromY << "</fromY>";
  stream << "\t<fromZ>" << sc->fromZ << "</fromZ>";
  // Negligible terms are dropped here, unlike in masscases and combinations, which keep each term
  // that has a target.
  writeTerms(stream, sc->terms, true);
  writeElementClose(sc, stream);
  return stream;
}

bool groupSwaycase::xmlSubhandler::elementEnded(const QString &tag, const QXmlStreamAttributes &) {
  auto *sc = static_cast<groupSwaycase *>(entity);
  if (isOwnTag(tag))
    return finishElement();
  // For the integer settings the result of the conversion is passed straight on as the success of
  // the tag.
  if (tag == QLatin1String("interpret"))
    return fileInteger(text, sc->interpret);
  if (tag == QLatin1String("fromX"))
    return fileInteger(text, sc->fromX);
  if (tag == QLatin1String("fromY"))
    return fileInteger(text, sc->fromY);
  if (tag == QLatin1String("fromZ"))
    return fileInteger(text, sc->fromZ);
  if (tag == QLatin1String("case")) {
    QString name;
    double factor = 0;
    bool factorOk = false;
    if (!splitTerm(text, name, factor, factorOk))
      return addMessage(QStringLiteral("Invalid swaycase format"));
    // Only the user's loadcases sway.
    groupLoadcase *lc = findReference(lists.loadcases, name);
    // The loadcase and the factor are both checked before setFactor, so a bad term adds nothing to
    // the swaycase and the terms read earlier stay.
    if (!lc || !factorOk)
      return addMessage(QStringLiteral("Invalid loadcase within swaycase"));
    sc->setFactor(lc, factor);
    return true;
  }
  return reportUnknownTag(tag);
}

// ------------------------------------------------------------ masscase

QTextStream &writeElement(QTextStream &stream, const groupMasscase *mc) {
  stream.reset();
  writeElementOpen(mc, stream);
  // With false, a term whose factor is negligible is kept, so the case stays listed in the
  // masscase after a reload.
  writeTerms(stream, mc->terms, false);
  writeElementClose(mc, stream);
  return stream;
}

bool groupMasscase::xmlSubhandler::elementEnded(const QString &tag, const QXmlStreamAttributes &) {
  auto *mc = static_cast<groupMasscase *>(entity);
  if (isOwnTag(tag))
    return finishElement();
  if (tag == QLatin1String("case")) {
    QString name;
    double factor = 0;
    bool factorOk = false;
    if (!splitTerm(text, name, factor, factorOk))
      return addMessage(QStringLiteral("Invalid masscase format"));
    // Unlike a swaycase, a masscase looks through the document's cases and not just the loadcase
    // table, so its terms may name other kinds of result case.
    groupResult *c = findCaseOf(*this, name);
    if (!c || !factorOk)
      return addMessage(QStringLiteral("Invalid loadcase within masscase"));
    mc->setFactor(c, factor);
    return true;
  }
  return reportUnknownTag(tag);
}

// ------------------------------------------------------------ combination

QTextStream &writeElement(QTextStream &stream, const groupCombination *c) {
  stream.reset();
  writeElementOpen(c, stream);
  // The tag's presence is the whole message: the reader switches second order on when the tag ends
  // and ignores its text. Nothing is written for a first-order combination.
  if (c->secondOrder)
    stream << "\t<secondorder></secondorder>";
  writeTerms(stream, c->terms, false);
  // Forcing frequency and damping are written only together with a natural mode; without one
  // neither value reaches the file.
  if (c->naturalMode) {
    stream << "\t<natural-mode>" << escapedXml(c->naturalMode->name()) << "</natural-mode>";
    stream << "\t<forcing-frequency>" << fileNumber(c->forcingFrequency) << "</forcing-frequency>";
    stream << "\t<damping>" << fileNumber(c->damping) << "</damping>";
  }
  writeElementClose(c, stream);
  return stream;
}

bool groupCombination::xmlSubhandler::elementEnded(const QString &tag,
                                                   const QXmlStreamAttributes &) {
  auto *c = static_cast<groupCombination *>(entity);
  if (isOwnTag(tag)) {
    // What the setters above set aside is a blank case's: kept, a later
    // step would take it as its own and give it back at its undo.
    c->takeAsideResults();
    c->clearResults();
    return finishElement();
  }
  if (tag == QLatin1String("secondorder")) {
    c->setSecondOrder(true);
    return true;
  }
  if (tag == QLatin1String("case")) {
    QString name;
    double factor = 0;
    bool factorOk = false;
    if (!splitTerm(text, name, factor, factorOk))
      return addMessage(QStringLiteral("Invalid combination format"));
    groupResult *target = findCaseOf(*this, name);
    // A combination may not contain itself, so a term that resolves to the one being read is
    // refused like an unknown name.
    if (!target || target == c || !factorOk)
      return addMessage(QStringLiteral("Invalid loadcase within combination"));
    c->setFactor(target, factor, false);
    return true;
  }
  if (tag == QLatin1String("natural-mode")) {
    auto *mode = findReference(lists.naturalModes, text);
    // The mode is set even when the name is not found, which leaves the combination without one,
    // and the false result reports the missing reference.
    c->setNaturalMode(mode);
    return mode != nullptr;
  }
  if (tag == QLatin1String("forcing-frequency") || tag == QLatin1String("damping")) {
    double v = 0;
    const bool ok = readSingle(text, v);
    // Here a bad number does not leave the old value: zero is stored, the amplification is
    // computed from it, and the failure is still returned.
    if (!ok)
      v = 0;
    if (tag == QLatin1String("damping"))
      c->damping = v;
    else
      c->forcingFrequency = v;
    // Frequency and damping arrive as separate tags in either order, so the amplification is
    // computed after each; the later one works with both values.
    c->computeDynamicAmplification();
    return ok;
  }
  return reportUnknownTag(tag);
}

// ------------------------------------------------------------ kinds

namespace {
// The loads of a loadcase merged into another join the one that stays.
template <typename T>
void moveLoadList(const loadList<T> &list, groupLoadcase *from, groupLoadcase *to) {
  // The walk goes over a vector taken beforehand, since leaving and joining loadcases can change
  // the list being moved.
  for (T *load : list.toVector()) {
    // Leaving comes first, so the load is no longer tied to the loadcase that is merged away when
    // it joins the one that stays.
    load->leaveLoadcase(from);
    load->joinLoadcase(to);
  }
}

void moveLoads(groupLoadcase *from, groupLoadcase *to) {
  // Covers the same five lists that the loadcase writer puts out. A further load list would need a
  // line here, or its loads would stay behind on a merge.
  moveLoadList(from->nodeLoads, from, to);
  moveLoadList(from->distLoads, from, to);
  moveLoadList(from->settlements, from, to);
  moveLoadList(from->lackOfFits, from, to);
  moveLoadList(from->thermalEffects, from, to);
}

// A user loadcase settles under its name unless that is taken by a special
// loadcase too: then under a generated name free in both lists.
xmlElementKind loadcaseKind(const loadModels_t &l) {
  using settle = nameSettling_t;
  // The general kind is built first and only its settleName is replaced below. Default marking is
  // on, so a marked loadcase can become the model's current one.
  xmlElementKind k = entityElementKind<groupLoadcase, modelLoadcase, groupLoadcase::xmlSubhandler>(
      QStringLiteral("Loadcase"), l.loadcases, true, settle::consolidate, &writeElement, l);
  // A copy of the general settling, taken before k.settleName is overwritten, so that the new
  // function can call it without calling itself.
  const auto plainSettle = k.settleName;
  // The lambda outlives this call, so it captures the model pointers by value and not the
  // parameter l, which is a reference. The user model must not be null; loadElementKinds checks
  // that before calling.
  modelLoadcase *user = l.loadcases;
  const modelLoadcase *special = l.specialLoadcases;
  k.settleName = [plainSettle, user, special](abstractEntity *e, const QString &name,
                                              abstractEntity **holder) -> bool {
    // The name is compared with its outer spaces removed and inner runs of spaces reduced to one:
    // "  Dead   load " is looked up as "Dead load". With no special model the general settling
    // always applies.
    if (!special || !special->findByName(name.simplified())) {
      abstractEntity *kept = nullptr;
      const bool own = plainSettle(e, name, &kept);
      // A holder comes back when the name belonged to another loadcase that takes this one in. The
      // loads are moved while both loadcases still exist, and only then is the holder passed to
      // the caller.
      if (kept)
        moveLoads(static_cast<groupLoadcase *>(e), static_cast<groupLoadcase *>(kept));
      if (holder)
        *holder = kept;
      return own;
    }
    // Renaming merges nothing, so the caller is told that there is no holder.
    if (holder)
      *holder = nullptr;
    // The table's own choice: a "_(n)" name free in both lists.
    user->renameUnique(static_cast<groupLoadcase *>(e), user->permittedName(name), false);
    // False tells the caller that the loadcase did not get the name it asked for.
    return false;
  };
  return k;
}
} // namespace

// Kinds are added only for models that are present, and in order of dependence: loads, then
// loadcases, then the cases made of them. References are resolved while reading against what the
// models already hold, so moving loadcases ahead of the loads would leave their lists without
// matches.
std::vector<xmlElementKind> loadElementKinds(const loadModels_t &l) {
  std::vector<xmlElementKind> kinds;
  using settle = nameSettling_t;
  if (l.nodeLoads) {
    kinds.push_back(entityElementKind<objNodeLoad, modelNodeLoad, objNodeLoad::xmlSubhandler>(
        QStringLiteral("Node-load"), l.nodeLoads, false, settle::renameUnique, &writeElement, l));
    // Set for node and distributed loads alone. Their writers work from a const load and the
    // stream they are given; a change that makes them alter shared state would conflict with this
    // flag.
    kinds.back().writesConcurrently = true;
  }
  if (l.distLoads) {
    kinds.push_back(entityElementKind<objDistLoad, modelDistLoad, objDistLoad::xmlSubhandler>(
        QStringLiteral("Distributed-load"), l.distLoads, false, settle::renameUnique, &writeElement,
        l));
    kinds.back().writesConcurrently = true;
  }
  // Like the other loads, settlements settle by unique renaming: two of the same name remain two
  // loads and are never merged.
  if (l.settlements)
    kinds.push_back(entityElementKind<objSettlement, modelSettlement, objSettlement::xmlSubhandler>(
        QStringLiteral("Settlement"), l.settlements, false, settle::renameUnique, &writeElement,
        l));
  if (l.lofs)
    kinds.push_back(entityElementKind<objLOF, modelLOF, objLOF::xmlSubhandler>(
        QStringLiteral("Lack-of-fit"), l.lofs, false, settle::renameUnique, &writeElement, l));
  if (l.thermals)
    kinds.push_back(entityElementKind<objThermal, modelThermal, objThermal::xmlSubhandler>(
        QStringLiteral("Thermal-effect"), l.thermals, false, settle::renameUnique, &writeElement,
        l));
  // Goes through loadcaseKind because merging has to move loads and names of special loadcases are
  // barred, neither of which the general kind does.
  if (l.loadcases)
    kinds.push_back(loadcaseKind(l));
  if (l.swaycases)
    kinds.push_back(entityElementKind<groupSwaycase, modelSwaycase, groupSwaycase::xmlSubhandler>(
        QStringLiteral("Swaycase"), l.swaycases, false, settle::consolidate, &writeElement, l));
  // Apart from loadcases, masscases are the only kind here built with default marking.
  if (l.masscases)
    kinds.push_back(entityElementKind<groupMasscase, modelMasscase, groupMasscase::xmlSubhandler>(
        QStringLiteral("Masscase"), l.masscases, true, settle::consolidate, &writeElement, l));
  // Combinations come last, since their terms may name cases of the kinds above.
  if (l.combinations)
    kinds.push_back(
        entityElementKind<groupCombination, modelCombination, groupCombination::xmlSubhandler>(
            QStringLiteral("Combination"), l.combinations, false, settle::consolidate,
            &writeElement, l));
  return kinds;
}
