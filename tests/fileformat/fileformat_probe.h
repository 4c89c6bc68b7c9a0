/*
 * Takes one small entity kind through the XML reading and writing framework. The kind from
 * probeKinds creates each entity in a probeStore and supplies the reader that fills it; that
 * reader hands a nested part to a second reader working on the same entity. Names are looked up in
 * the shared store at the moment they are read, so a target must have been created by then.
 * writeProbe writes the value, target and items.
 */
#pragma once
// Small element kinds for exercising the file frame without the document:
// "Probe" entities with a number, a reference by name, a list of names and
// an optional nested "Part" element read by a second reader.

#include "entities/abstractentity.h"
#include "fileformat/modelwriter.h"
#include "fileformat/xmlhandler.h"

#include <QHash>
#include <memory>
#include <vector>

class probeEntity : public abstractEntity {
public:
  explicit probeEntity(const QString &name) : abstractEntity(name, 65) {}
  QString typeName() const override { return QStringLiteral("Probe"); }

  double value = 0;
  // Points into the store, which owns the entity.
  probeEntity *target = nullptr;
  QStringList items;
  QString partText;
};

// The entities of a read, looked up by name the way the readers do.
struct probeStore {
  // Held by pointer so that addresses survive growth of the vector; target and the entity being
  // read depend on that.
  std::vector<std::unique_ptr<probeEntity>> entities;
  // The first match wins if names repeat, and null means no match.
  probeEntity *find(const QString &name) const {
    for (const auto &e : entities)
      if (QString::compare(e->name(), name, Qt::CaseInsensitive) == 0)
        return e.get();
    return nullptr;
  }
};

class probePartReader : public genericXmlSubhandler {
public:
  bool elementEnded(const QString &tag, const QXmlStreamAttributes &) override {
    if (isOwnTag(tag))
      return returnToParent();
    auto *p = static_cast<probeEntity *>(entity);
    if (tag == QLatin1String("text")) {
      p->partText = text;
      return true;
    }
    return reportUnknownTag(tag);
  }
};

class probeReader : public genericXmlSubhandler {
public:
  explicit probeReader(probeStore *s) : store(s) { part.elementTag = QStringLiteral("Part"); }

  bool startElement(const QString &name, const QXmlStreamAttributes &a) override {
    if (name == QLatin1String("Part")) {
      // Passes on the same entity, so the part's text lands in the probe itself.
      delegateTo(&part, entity);
      return true;
    }
    return genericXmlSubhandler::startElement(name, a);
  }

  bool elementEnded(const QString &tag, const QXmlStreamAttributes &a) override {
    auto *p = static_cast<probeEntity *>(entity);
    // Overwritten at each element end handled here, so only the latest attributes remain.
    lastAttributes = a;
    if (isOwnTag(tag))
      return finishElement();
    if (tag == QLatin1String("value")) {
      bool ok = false;
      const double v = fileDouble(text, &ok);
      if (!ok)
        return addMessage(QStringLiteral("Bad value '%1'").arg(text.toHtmlEscaped()));
      p->value = v;
      return true;
    }
    if (tag == QLatin1String("target")) {
      // The loading name goes first because create names entities by it; the plain text is the
      // fallback.
      probeEntity *t = store->find(loadingName(text));
      if (!t)
        t = store->find(text);
      if (!t)
        return addMessage(QStringLiteral("Cannot find '%1'").arg(text.toHtmlEscaped()));
      p->target = t;
      return true;
    }
    if (tag == QLatin1String("items")) {
      p->items = splitNameList(text);
      return true;
    }
    return reportUnknownTag(tag);
  }

  // Not owned: the store must outlive the readers and also the kinds, whose lambdas capture the
  // pointer.
  probeStore *store;
  probePartReader part;
  QXmlStreamAttributes lastAttributes;
};

inline std::vector<xmlElementKind> probeKinds(probeStore *store) {
  xmlElementKind k;
  k.tag = QStringLiteral("Probe");
  k.makeReader = [store] { return std::make_unique<probeReader>(store); };
  k.create = [store](documentXmlHandler &, const xmlElementStart_t &start) -> abstractEntity * {
    store->entities.push_back(std::make_unique<probeEntity>(start.loadingName));
    return store->entities.back().get();
  };
  std::vector<xmlElementKind> kinds;
  kinds.push_back(k);
  return kinds;
}

// The writer of a probe, by the common conventions.
inline QTextStream &writeProbe(QTextStream &stream, const probeEntity *p) {
  // Returns the stream's number formatting to its defaults, so settings left by earlier output
  // cannot leak in.
  stream.reset();
  writeElementOpen(p, stream);
  writeChild(stream, QStringLiteral("value"), fileNumber(p->value));
  if (p->target)
    writeChild(stream, QStringLiteral("target"), escapedXml(p->target->name()));
  if (!p->items.isEmpty())
    writeChild(stream, QStringLiteral("items"), joinNameList(p->items));
  writeElementClose(p, stream);
  return stream;
}
