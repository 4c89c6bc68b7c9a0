/*
 * Writes DOFs, materials, nodes, groups and a node's defining expression as XML elements, and
 * reads them back. A writer opens the element, writes its children and closes it. On the way in,
 * elementEnded gets each closing tag with the child's text already trimmed and stores the value in
 * the entity; the element's own closing tag updates the entity and hands control back to the
 * parent handler. A false return from a reader ends the whole load, so values that may be skipped
 * are answered with true. structureElementKinds ties tags, lists, readers and writers together for
 * the document handler.
 */
#include "fileformat/structureelements.h"

#include "entities/absresource.h"
#include "entities/numeric.h"
#include "entities/objmember.h"
#include "fileformat/elementkinds.h"
#include "fileformat/modelwriter.h"

#include <cmath>

namespace {
const char *const springTags[6] = {"kx", "ky", "kz", "krx", "kry", "krz"};

// The colour as a decimal number. fileColour reads with base 0, so "255" and "0xff" in a file give
// the same value.
QString colourText(const glColour_t &c) {
  return QString::number(c.rgba());
}
} // namespace

void writeAnnotation(const abstractEntity *entity, QTextStream &stream) {
  if (entity && entity->link && !entity->link->annotation().isEmpty())
    writeChild(stream, QStringLiteral("annotation"), escapedXml(entity->link->annotation()));
}

bool readAnnotation(abstractEntity *entity, const QString &tag, const QString &text) {
  if (tag != QLatin1String("annotation"))
    return false;
  // Without a name record the text is dropped, but the tag still counts as known; otherwise the
  // caller would report it as unknown.
  if (entity && entity->link)
    entity->link->setAnnotation(text);
  return true;
}

// ------------------------------------------------------------ DOF

QTextStream &writeElement(QTextStream &stream, const objDOF *dof) {
  // Clears any field width, number base or padding that an earlier user left on the stream, which
  // would otherwise alter the text written here.
  stream.reset();
  writeElementOpen(dof, stream);
  // Six binary digits with the lowest bit last: 5 is written as "000101", and reading it in base 2
  // gives 5 again.
  writeChild(stream, QStringLiteral("restrained"),
             QStringLiteral("%1").arg(int(dof->restrained & 0x3F), 6, 2, QLatin1Char('0')));
  // Negligible rates are left out, so a DOF without springs has no spring children.
  for (int i = 0; i < 6; ++i)
    if (!isNegligible(dof->springRate(i), -40))
      writeChild(stream, QLatin1String(springTags[i]), fileNumber(dof->springRate(i)));
  writeElementClose(dof, stream);
  return stream;
}

bool objDOF::xmlSubhandler::elementEnded(const QString &tag, const QXmlStreamAttributes &) {
  // The cast is unchecked: it relies on structureElementKinds pairing this reader with the kind
  // that creates objDOF entities.
  auto *dof = static_cast<objDOF *>(entity);
  if (isOwnTag(tag))
    return finishElement();
  if (tag == QLatin1String("restrained")) {
    bool ok = false;
    const uint bits = text.toUInt(&ok, 2);
    if (!ok)
      return false;
    dof->restrained = quint8(bits & 0x3F);
    // Refreshed after every child that changes restraints or rates, so the result does not depend
    // on the order of the children in the file.
    dof->updateHasSprings();
    return true;
  }
  for (int i = 0; i < 6; ++i)
    if (tag == QLatin1String(springTags[i])) {
      bool ok = false;
      const double v = fileDouble(text, &ok);
      if (!ok || !std::isfinite(v))
        return false;
      // Rates are taken as whole numbers: 1234.6 becomes 1235 and 0.4 becomes 0.
      dof->setSpringRate(i, std::round(v));
      dof->updateHasSprings();
      return true;
    }
  return reportUnknownTag(tag);
}

// ------------------------------------------------------------ material

QTextStream &writeElement(QTextStream &stream, const absMaterial *m) {
  stream.reset();
  writeElementOpen(m, stream);
  writeChild(stream, QStringLiteral("params"),
             QStringLiteral("E=%1, G=%2, density=%3, alpha=%4, Py=%5")
                 .arg(fileNumber(m->E), fileNumber(m->G), fileNumber(m->density),
                      fileNumber(m->alpha), fileNumber(m->Py)));
  writeElementClose(m, stream);
  return stream;
}

bool absMaterial::xmlSubhandler::elementEnded(const QString &tag, const QXmlStreamAttributes &) {
  auto *m = static_cast<absMaterial *>(entity);
  if (isOwnTag(tag))
    return finishElement();
  if (tag != QLatin1String("params"))
    return reportUnknownTag(tag);
  // The single text holds all five values. For " G=80000" the "=" is at 2, the key becomes "g" and
  // the rest is read as 80000; since each part is matched by its key, the order of the parts is
  // free.
  const QStringList parts = text.split(QLatin1Char(','));
  if (parts.size() != 5)
    return false;
  for (const QString &part : parts) {
    const int eq = part.indexOf(QLatin1Char('='));
    if (eq < 0)
      return false;
    const QString key = part.left(eq).trimmed().toLower();
    bool ok = false;
    const double v = fileDouble(part.mid(eq + 1), &ok);
    if (!ok || !std::isfinite(v))
      return false;
    if (key == QLatin1String("e"))
      m->E = v;
    else if (key == QLatin1String("g"))
      m->G = v;
    else if (key == QLatin1String("density"))
      m->density = v;
    else if (key == QLatin1String("alpha"))
      m->alpha = v;
    else if (key == QLatin1String("py"))
      m->Py = v;
    else if (!reportUnknownTag(key))
      return false;
  }
  return true;
}

// ------------------------------------------------------------ node

QTextStream &writeElement(QTextStream &stream, const objNode *node) {
  stream.reset();
  writeElementOpen(node, stream);
  writeAnnotation(node, stream);
  // With a definition, "pos" holds the entered coordinates that the
  // definition's values are added to.
  if (node->expression()) {
    writeElement(stream, node->expression());
    writeChild(stream, QStringLiteral("pos"), fileVector(node->coordinates()));
  } else {
    writeChild(stream, QStringLiteral("pos"), fileVector(node->position()));
  }
  if (node->dof)
    writeChild(stream, QStringLiteral("dof"), escapedXml(node->dof->name()));
  writeElementClose(node, stream);
  return stream;
}

bool objNode::xmlSubhandler::startElement(const QString &name,
                                          const QXmlStreamAttributes &attributes) {
  // Must come first: it empties the text buffer and keeps the attributes for the child that
  // begins, whichever child it is.
  genericXmlSubhandler::startElement(name, attributes);
  if (name != QLatin1String("Expression"))
    return true;
  auto *e = new absExpression;
  e->reset();
  // A second definition replaces the first.
  static_cast<objNode *>(entity)->setExpression(e);
  // From here the parser's events go to expressionReader, including the closing "Expression" tag.
  // Its finishElement then makes this reader the handler again, so the node's remaining children
  // arrive here.
  delegateTo(&expressionReader, e);
  return true;
}

bool objNode::xmlSubhandler::elementEnded(const QString &tag, const QXmlStreamAttributes &) {
  auto *node = static_cast<objNode *>(entity);
  if (isOwnTag(tag))
    return finishElement();
  if (tag == QLatin1String("pos")) {
    // Exactly three finite numbers are required; "1,2" or "1,2,3,4" refuses the file, unlike a
    // position that is merely out of range.
    double d[3];
    if (!fileNumbers(text, 3, d))
      return false;
    const vector3 p(d[0], d[1], d[2]);
    // A coordinate too large to be kept to 0.1 mm is not taken: the node
    // stays where it was, and the remark says why.
    if (!node->setPosition(p))
      addMessage(
          QStringLiteral("Node position out of range: %1").arg(text.trimmed().toHtmlEscaped()));
    return true;
  }
  if (tag == QLatin1String("dof")) {
    node->setDOF(findReference(dofs, text));
    return true;
  }
  if (readAnnotation(node, tag, text))
    return true;
  return reportUnknownTag(tag);
}

// ------------------------------------------------------------ expression

QTextStream &writeElement(QTextStream &stream, const absExpression *expression) {
  stream.reset();
  writeElementOpen(expression, stream);
  writeChild(stream, QStringLiteral("formula"), escapedXml(expression->formulaText()));
  // An invalid formula is still written above, so the user's text survives saving; just its value
  // is left out.
  if (expression->isValid() && !expression->valueList().empty()) {
    // For the reader the formula alone counts; the value is for people.
    QStringList values;
    for (double v : expression->valueList())
      values << QString::number(v, 'g', 6);
    writeChild(stream, QStringLiteral("value"), values.join(QStringLiteral(", ")));
  }
  writeElementClose(expression, stream);
  return stream;
}

bool absExpression::xmlSubhandler::elementEnded(const QString &tag, const QXmlStreamAttributes &) {
  auto *e = static_cast<absExpression *>(entity);
  if (isOwnTag(tag))
    return finishElement();
  if (tag == QLatin1String("formula")) {
    e->setFormula(text);
    return true;
  }
  // Accepted and ignored; falling through to reportUnknownTag would refuse a file whose format is
  // not newer than this one.
  if (tag == QLatin1String("value"))
    return true;
  return reportUnknownTag(tag);
}

// ------------------------------------------------------------ group

QTextStream &writeElement(QTextStream &stream, const groupGroup *group) {
  stream.reset();
  writeElementOpen(group, stream);
  const QStringList usages = groupGroup::usageNames();
  const int u = group->usage;
  // Usages count from 1 while the list counts from 0: usage 2 writes usages[1]. A usage outside 1
  // to 4 is written as an empty text.
  writeChild(stream, QStringLiteral("usage"), u >= 1 && u <= 4 ? usages[u - 1] : QString());
  writeChild(stream, QStringLiteral("sortable"),
             group->sortable ? QStringLiteral("Yes") : QStringLiteral("No"));
  writeChild(stream, QStringLiteral("node-colour"), colourText(group->nodeColour));
  writeChild(stream, QStringLiteral("member-colour"), colourText(group->memberColour));
  if (group->texture)
    stream << "\t<texture>" << escapedXml(group->texture->name()) << "</texture>";
  QStringList nodes, members;
  // Nodes and members go to separate lists because the reader looks each up in its own model;
  // entities of other types are not written.
  for (const abstractEntity *e : group->members()) {
    if (e->typeCode() == entityType::typeNode)
      nodes << e->name();
    else if (e->typeCode() == entityType::typeMember)
      members << e->name();
  }
  if (!nodes.isEmpty())
    writeNameList(stream, QStringLiteral("nodes"), nodes);
  if (!members.isEmpty())
    writeNameList(stream, QStringLiteral("members"), members);
  writeElementClose(group, stream);
  return stream;
}

bool groupGroup::xmlSubhandler::elementEnded(const QString &tag, const QXmlStreamAttributes &) {
  auto *group = static_cast<groupGroup *>(entity);
  if (isOwnTag(tag))
    return finishElement();
  if (tag == QLatin1String("usage")) {
    // The inverse of the writer: index 1 gives usage 2. A name not in the list gives -1 + 1 = 0,
    // so it does not stop the load.
    group->usage = int(groupGroup::usageNames().indexOf(text)) + 1;
    return true;
  }
  if (tag == QLatin1String("sortable")) {
    group->sortable = text.compare(QLatin1String("yes"), Qt::CaseInsensitive) == 0;
    return true;
  }
  if (tag == QLatin1String("node-colour")) {
    // An unreadable colour becomes 0 with a remark, and loading goes on.
    group->nodeColour.setRgba(readColour(QStringLiteral("group"), tag, text));
    return true;
  }
  if (tag == QLatin1String("member-colour")) {
    group->memberColour.setRgba(readColour(QStringLiteral("group"), tag, text));
    return true;
  }
  if (tag == QLatin1String("texture")) {
    abstractEntity *r = nullptr;
    if (resources) {
      // The prefixed name is tried first, so that for "Brick" a resource named "___Brick", as
      // loadingName marks names during loading, wins over one already called "Brick".
      r = resources->findByName(loadingName(text));
      if (!r)
        r = resources->findByName(text);
    }
    // Passes null when there is no resource list, no match, or a match that is not an absResource.
    group->setTexture(dynamic_cast<absResource *>(r));
    return true;
  }
  if (tag == QLatin1String("nodes") || tag == QLatin1String("members"))
    return true; // taken as the text arrived
  return reportUnknownTag(tag);
}

// Called at the start of each child. For the two lists it returns a function that gets the names
// one by one, so a long list is never collected as a whole; the empty function for other tags lets
// their text be collected as usual. A name that finds nothing is skipped.
std::function<void(QStringView)> groupGroup::xmlSubhandler::nameListTaker(const QString &tag) {
  auto *group = static_cast<groupGroup *>(entity);
  if (tag == QLatin1String("nodes"))
    return [this, group](QStringView name) {
      if (objNode *n = findReference(nodes, name))
        n->joinGroup(group);
    };
  if (tag == QLatin1String("members"))
    return [this, group](QStringView name) {
      if (objMember *m = findReference(members, name))
        m->joinGroup(group);
    };
  return {};
}

// ------------------------------------------------------------ kinds

std::vector<xmlElementKind> structureElementKinds(const structureModels_t &m) {
  // A list that is null adds no kind, so its tag is then unknown to a handler built from this
  // result.
  std::vector<xmlElementKind> kinds;
  using settle = nameSettling_t;
  if (m.dofs)
    kinds.push_back(entityElementKind<objDOF, modelDOF, objDOF::xmlSubhandler>(
        QStringLiteral("DOF"), m.dofs, false, settle::consolidate, &writeElement));
  if (m.materials)
    kinds.push_back(entityElementKind<absMaterial, modelMaterial, absMaterial::xmlSubhandler>(
        QStringLiteral("Material"), m.materials, true, settle::consolidate, &writeElement));
  if (m.nodes) {
    kinds.push_back(entityElementKind<objNode, modelNode, objNode::xmlSubhandler>(
        QStringLiteral("Node"), m.nodes, false, settle::renameUnique, &writeElement,
        static_cast<const modelDOF *>(m.dofs)));
    // Applies to the kind just added, so it must stay directly after the node's push_back.
    kinds.back().writesConcurrently = true;
  }
  // The reader gets the lists its names are looked up in: nodes and members to join the group,
  // resources for the texture.
  if (m.groups)
    kinds.push_back(entityElementKind<groupGroup, modelGroup, groupGroup::xmlSubhandler>(
        QStringLiteral("Group"), m.groups, true, settle::consolidate, &writeElement,
        static_cast<const modelNode *>(m.nodes), static_cast<const modelMember *>(m.members),
        static_cast<const modelBaseclass_statics *>(m.resources)));
  return kinds;
}
