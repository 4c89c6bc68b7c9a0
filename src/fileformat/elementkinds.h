#pragma once
// Building an element kind on a typed table model: the entity is created in
// the model under its loading name, a default-marked element may become the
// model's current entity, and after the read the entity either takes its
// own name or a unique one (kinds that are never merged) or is merged into
// the holder of its name when the holder accepts it.

#include "fileformat/modelwriter.h"
#include "fileformat/xmlhandler.h"
#include "models/modelbaseclass.h"

#include <QTextStream>

enum class nameSettling_t { renameUnique, consolidate };

template <typename T, typename M, typename Reader, typename... ReaderArgs>
xmlElementKind
entityElementKind(const QString &tag, M *model, bool defaultMarking, nameSettling_t settling,
                  QTextStream &(*writer)(QTextStream &, const T *), ReaderArgs... readerArgs) {
  xmlElementKind k;
  k.tag = tag;
  k.model = model;
  k.typeCode = model ? model->typeCode() : -1;
  k.makeReader = [readerArgs...] { return std::make_unique<Reader>(readerArgs...); };
  k.create = [model, defaultMarking](documentXmlHandler &handler,
                                     const xmlElementStart_t &start) -> abstractEntity * {
    if (!model)
      return nullptr;
    T *e = model->createEntity(start.loadingName);
    if (e && defaultMarking && start.defaultMarked &&
        handler.takesDefault(model, model->currentEntity != nullptr))
      model->currentEntity = e;
    return e;
  };
  k.settleName = [model, settling](abstractEntity *e, const QString &name,
                                   abstractEntity **holder) -> bool {
    if (holder)
      *holder = nullptr;
    if (!model)
      return false;
    T *typed = static_cast<T *>(e);
    // Settling changes names, not values: nothing is recomputed.
    if (settling == nameSettling_t::renameUnique)
      return model->renameUnique(typed, name, false);
    T *h = nullptr;
    const bool ok = model->adoptName(typed, name, &h, false);
    if (holder)
      *holder = h;
    return ok;
  };
  if (writer)
    k.write = [writer](QTextStream &s, const abstractEntity *e) {
      writer(s, static_cast<const T *>(e));
    };
  return k;
}

// The entity of a reference by name: the file's own first (under its
// loading name), then one the document held before.
template <typename M> auto findReference(const M *model, QStringView name) {
  using found_t = decltype(model->container.findByName(QString()));
  if (!model)
    return found_t(nullptr);
  // A file names thousands of references: the loading name is built in one
  // reused buffer, and the plain name only when the file's own is missing.
  const QString &key = loadingNameBuffer(name);
  if (found_t e = model->container.findByName(key))
    return e;
  return model->container.findByName(key.mid(3));
}
