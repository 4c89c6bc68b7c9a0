/*
 * Declares how loads and static cases go to and from the XML text of a model: writeElement
 * overloads put one entity on a stream, and nested xmlSubhandler classes read one back. A caller
 * fills a loadModels_t with its lists and passes it to loadElementKinds or to a reader's
 * constructor. The load readers share a base that takes care of a nested Expression, while the
 * case readers build directly on genericXmlSubhandler. An entity's own reader does its work in
 * elementEnded, once the element's children have gone by.
 */
#pragma once
// Element readers and writers of the loads ("Node-load", "Distributed-load",
// "Settlement", "Lack-of-fit", "Thermal-effect") and of the static cases
// ("Loadcase", "Swaycase", "Masscase", "Combination").

#include "entities/groupcombination.h"
#include "entities/grouploadcase.h"
#include "entities/groupswaycase.h"
#include "entities/objdistload.h"
#include "entities/objlof.h"
#include "entities/objnodeload.h"
#include "entities/objsettlement.h"
#include "entities/objthermal.h"
#include "fileformat/structureelements.h"

#include <QTextStream>

// Only pointers to these are held here, so the declarations suffice; code that calls into a model
// needs that model's header.
class modelLoadcase;
class modelNodeLoad;
class modelDistLoad;
class modelSettlement;
class modelLOF;
class modelThermal;
class modelSwaycase;
class modelMasscase;
class modelNaturalMode;
class modelCombination;

// The lists the load and case readers create in and look names up in.
struct loadModels_t {
  // Every pointer starts null, so a caller can fill in just the lists it has. The const ones can
  // be searched but not added to through this set.
  const modelNode *nodes = nullptr;
  const modelMember *members = nullptr;
  modelLoadcase *loadcases = nullptr;              // the user's
  const modelLoadcase *specialLoadcases = nullptr; // the gravity cases
  modelNodeLoad *nodeLoads = nullptr;
  modelDistLoad *distLoads = nullptr;
  modelSettlement *settlements = nullptr;
  modelLOF *lofs = nullptr;
  modelThermal *thermals = nullptr;
  modelSwaycase *swaycases = nullptr;
  modelMasscase *masscases = nullptr;
  const modelNaturalMode *naturalModes = nullptr;
  modelCombination *combinations = nullptr;
};

// The overload is picked by the pointer's static type, so a pointer to a base class does not reach
// the writer of the actual entity.
QTextStream &writeElement(QTextStream &stream, const objNodeLoad *load);
QTextStream &writeElement(QTextStream &stream, const objDistLoad *load);
QTextStream &writeElement(QTextStream &stream, const objSettlement *load);
QTextStream &writeElement(QTextStream &stream, const objLOF *load);
QTextStream &writeElement(QTextStream &stream, const objThermal *load);
QTextStream &writeElement(QTextStream &stream, const groupLoadcase *loadcase);
QTextStream &writeElement(QTextStream &stream, const groupSwaycase *swaycase);
QTextStream &writeElement(QTextStream &stream, const groupMasscase *masscase);
QTextStream &writeElement(QTextStream &stream, const groupCombination *combination);

// A load's reader: a nested "Expression" becomes the load's definition.
class loadXmlSubhandler : public genericXmlSubhandler {
public:
  // Copies the set of pointers, not the models: later changes to the caller's struct go unnoticed,
  // and the models must outlive the reader.
  explicit loadXmlSubhandler(const loadModels_t &lists) : lists(lists) {}
  // The load readers below inherit this. One that overrides it must call it too, since
  // expressionReader is private to this class.
  bool startElement(const QString &name, const QXmlStreamAttributes &attributes) override;

protected:
  // The result is not const although the node list is: the list is protected from change, its
  // entities are not.
  objNode *findNode(const QString &name) const;
  objMember *findMember(const QString &name) const;
  loadModels_t lists;

private:
  absExpression::xmlSubhandler expressionReader;
};

// Being nested in the entity's class, the reader may use that class's private members.
class objNodeLoad::xmlSubhandler : public loadXmlSubhandler {
public:
  using loadXmlSubhandler::loadXmlSubhandler;
  bool elementEnded(const QString &tag, const QXmlStreamAttributes &attributes) override;
};

class objDistLoad::xmlSubhandler : public loadXmlSubhandler {
public:
  using loadXmlSubhandler::loadXmlSubhandler;
  bool elementEnded(const QString &tag, const QXmlStreamAttributes &attributes) override;
};

class objSettlement::xmlSubhandler : public loadXmlSubhandler {
public:
  using loadXmlSubhandler::loadXmlSubhandler;
  bool elementEnded(const QString &tag, const QXmlStreamAttributes &attributes) override;
};

class objLOF::xmlSubhandler : public loadXmlSubhandler {
public:
  using loadXmlSubhandler::loadXmlSubhandler;
  bool elementEnded(const QString &tag, const QXmlStreamAttributes &attributes) override;
};

class objThermal::xmlSubhandler : public loadXmlSubhandler {
public:
  using loadXmlSubhandler::loadXmlSubhandler;
  bool elementEnded(const QString &tag, const QXmlStreamAttributes &attributes) override;
};

class groupLoadcase::xmlSubhandler : public genericXmlSubhandler {
public:
  // As with the load readers, only pointers are copied, so the models must outlive this object.
  explicit xmlSubhandler(const loadModels_t &lists) : lists(lists) {}
  bool elementEnded(const QString &tag, const QXmlStreamAttributes &attributes) override;
  // The function gets each name as a view that does not own its characters, so a name kept for
  // later has to be copied.
  std::function<void(QStringView)> nameListTaker(const QString &tag) override;

private:
  loadModels_t lists;
};

class groupSwaycase::xmlSubhandler : public genericXmlSubhandler {
public:
  explicit xmlSubhandler(const loadModels_t &lists) : lists(lists) {}
  bool elementEnded(const QString &tag, const QXmlStreamAttributes &attributes) override;

private:
  loadModels_t lists;
};

class groupMasscase::xmlSubhandler : public genericXmlSubhandler {
public:
  explicit xmlSubhandler(const loadModels_t &lists) : lists(lists) {}
  bool elementEnded(const QString &tag, const QXmlStreamAttributes &attributes) override;

private:
  loadModels_t lists;
};

// With no shared base for the case readers, each holds its own copy of the lists; a common change
// must be made in all four.
class groupCombination::xmlSubhandler : public genericXmlSubhandler {
public:
  explicit xmlSubhandler(const loadModels_t &lists) : lists(lists) {}
  bool elementEnded(const QString &tag, const QXmlStreamAttributes &attributes) override;

private:
  loadModels_t lists;
};

// The element kinds of the loads and the static cases present in the set.
std::vector<xmlElementKind> loadElementKinds(const loadModels_t &lists);
