#pragma once
// Element readers and writers of the structure kinds: "DOF", "Material",
// "Node" and "Group".

#include "entities/absmaterial.h"
#include "entities/groupgroup.h"
#include "entities/objdof.h"
#include "entities/objnode.h"
#include "expressions/absexpression.h"
#include "fileformat/xmlhandler.h"
#include "models/structuremodels.h"

#include <QTextStream>

QTextStream &writeElement(QTextStream &stream, const objDOF *dof);
QTextStream &writeElement(QTextStream &stream, const absMaterial *material);
QTextStream &writeElement(QTextStream &stream, const objNode *node);
QTextStream &writeElement(QTextStream &stream, const groupGroup *group);
// The "Expression" element; a defining expression has no name, so its
// nested element carries no name attribute.
QTextStream &writeElement(QTextStream &stream, const absExpression *expression);

// The "annotation" child: written only when the text is not empty; read
// into the entity's name record (true when the tag was "annotation").
void writeAnnotation(const abstractEntity *entity, QTextStream &stream);
bool readAnnotation(abstractEntity *entity, const QString &tag, const QString &text);

class objDOF::xmlSubhandler : public genericXmlSubhandler {
public:
  bool elementEnded(const QString &tag, const QXmlStreamAttributes &attributes) override;
};

class absMaterial::xmlSubhandler : public genericXmlSubhandler {
public:
  bool elementEnded(const QString &tag, const QXmlStreamAttributes &attributes) override;
};

class absExpression::xmlSubhandler : public genericXmlSubhandler {
public:
  xmlSubhandler() { elementTag = QStringLiteral("Expression"); }
  bool elementEnded(const QString &tag, const QXmlStreamAttributes &attributes) override;
};

class objNode::xmlSubhandler : public genericXmlSubhandler {
public:
  explicit xmlSubhandler(const modelDOF *dofs) : dofs(dofs) {}
  // A nested "Expression" becomes the node's defining expression, read by
  // the expression reader.
  bool startElement(const QString &name, const QXmlStreamAttributes &attributes) override;
  bool elementEnded(const QString &tag, const QXmlStreamAttributes &attributes) override;

private:
  const modelDOF *dofs;
  absExpression::xmlSubhandler expressionReader;
};

class groupGroup::xmlSubhandler : public genericXmlSubhandler {
public:
  xmlSubhandler(const modelNode *nodes, const modelMember *members,
                const modelBaseclass_statics *resources = nullptr)
      : nodes(nodes), members(members), resources(resources) {}
  bool elementEnded(const QString &tag, const QXmlStreamAttributes &attributes) override;
  std::function<void(QStringView)> nameListTaker(const QString &tag) override;

private:
  const modelNode *nodes;
  const modelMember *members;
  const modelBaseclass_statics *resources;
};

// The element kinds of the structure models present in the set.
std::vector<xmlElementKind> structureElementKinds(const structureModels_t &models);
