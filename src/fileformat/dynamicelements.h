#pragma once
// Element readers and writers of the dynamic cases: "Natural-mode",
// "Forcing" and "Footfall". A mode's frequency and amplitude are results and
// travel in its "Results" element, not here.

#include "entities/groupdynamic.h"
#include "fileformat/xmlhandler.h"

#include <QTextStream>

class modelMasscase;
class modelGroup;
class modelNaturalMode;
class modelForcing;
class modelFootfall;

// The lists the dynamic case readers create in and look names up in.
struct dynamicModels_t {
  const modelMasscase *masscases = nullptr;
  const modelGroup *groups = nullptr;
  modelNaturalMode *naturalModes = nullptr;
  modelForcing *forcings = nullptr;
  modelFootfall *footfalls = nullptr;
};

QTextStream &writeElement(QTextStream &stream, const groupNaturalMode *mode);
QTextStream &writeElement(QTextStream &stream, const groupForcing *forcing);
QTextStream &writeElement(QTextStream &stream, const groupFootfall *footfall);

class groupNaturalMode::xmlSubhandler : public genericXmlSubhandler {
public:
  explicit xmlSubhandler(const dynamicModels_t &lists) : lists(lists) {}
  bool elementEnded(const QString &tag, const QXmlStreamAttributes &attributes) override;

private:
  dynamicModels_t lists;
};

class groupForcing::xmlSubhandler : public genericXmlSubhandler {
public:
  explicit xmlSubhandler(const dynamicModels_t &lists) : lists(lists) {}
  bool elementEnded(const QString &tag, const QXmlStreamAttributes &attributes) override;

private:
  bool readTerm(groupForcing *forcing);
  dynamicModels_t lists;
};

class groupFootfall::xmlSubhandler : public genericXmlSubhandler {
public:
  explicit xmlSubhandler(const dynamicModels_t &lists) : lists(lists) {}
  bool elementEnded(const QString &tag, const QXmlStreamAttributes &attributes) override;

private:
  bool readTerm(groupFootfall *footfall);
  dynamicModels_t lists;
};

// The element kinds of the dynamic cases whose lists are present.
std::vector<xmlElementKind> dynamicElementKinds(const dynamicModels_t &lists);
