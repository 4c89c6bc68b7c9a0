#pragma once
// Element readers and writers of members and of the section entities:
// "Member", "SectionShape", "Section", "SectionType" and "asg".

#include "entities/absreport.h"
#include "entities/abssection.h"
#include "entities/abssectype.h"
#include "entities/objmember.h"
#include "fileformat/structureelements.h"

#include <QTextStream>

QTextStream &writeElement(QTextStream &stream, const objMember *member);
QTextStream &writeElement(QTextStream &stream, const absSectionShape *shape);
QTextStream &writeElement(QTextStream &stream, const absSection *section);
QTextStream &writeElement(QTextStream &stream, const absSecType *type);
QTextStream &writeElement(QTextStream &stream, const absASG *asg);

class objMember::xmlSubhandler : public genericXmlSubhandler {
public:
  explicit xmlSubhandler(const structureModels_t &lists) : lists(lists) {}
  bool elementEnded(const QString &tag, const QXmlStreamAttributes &attributes) override;

private:
  structureModels_t lists;
};

class absSectionShape::xmlSubhandler : public genericXmlSubhandler {
public:
  bool elementEnded(const QString &tag, const QXmlStreamAttributes &attributes) override;
};

class absSection::xmlSubhandler : public genericXmlSubhandler {
public:
  explicit xmlSubhandler(const structureModels_t &lists) : lists(lists) {}
  bool elementEnded(const QString &tag, const QXmlStreamAttributes &attributes) override;

private:
  structureModels_t lists;
};

class absSecType::xmlSubhandler : public genericXmlSubhandler {
public:
  explicit xmlSubhandler(const structureModels_t &lists) : lists(lists) {}
  bool elementEnded(const QString &tag, const QXmlStreamAttributes &attributes) override;

private:
  bool readParams(absSecType *type);
  bool readMaterial(absSecType *type);
  bool readSection(absSecType *type);
  void noteMissing(const QString &kind, const abstractEntity *standIn);
  structureModels_t lists;
};

class absASG::xmlSubhandler : public genericXmlSubhandler {
public:
  bool elementEnded(const QString &tag, const QXmlStreamAttributes &attributes) override;
};

// Whether a file of this version may still use the old key "ipp" for J
// (no version known counts as old).
bool oldTorsionKeyAllowed(const int *fileVersion);

// The element kinds of members and section entities present in the set.
std::vector<xmlElementKind> propertyElementKinds(const structureModels_t &models);
