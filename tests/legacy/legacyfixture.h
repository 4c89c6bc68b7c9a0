/*
 * Builds small models in memory and passes files through the document's own load, import and
 * export calls, so tests can compare what goes in with what comes out. Text given to a test is
 * first written to the temporary folder and then opened from there. One document and one folder
 * serve the whole fixture, so entities add up between calls and a reused file name replaces the
 * earlier file. The calls that load, import, export or build the example flush pending updates
 * themselves; a test that places nodes and members by hand must flush before it reads derived
 * state.
 */
#pragma once
// A document with the foreign formats installed, a scripted presenter and a
// folder for the files the tests write and read.

#include "document/document.h"
#include "document/entityupdate.h"
#include "legacy/legacyformats.h"
#include "entities/absmaterial.h"
#include "entities/abssection.h"
#include "entities/abssectype.h"
#include "entities/groupgroup.h"
#include "entities/grouploadcase.h"
#include "entities/objdistload.h"
#include "entities/objdof.h"
#include "entities/objmember.h"
#include "entities/objnode.h"
#include "entities/objnodeload.h"
#include "models/modeldof.h"
#include "models/modelgroup.h"
#include "models/modelloadcase.h"
#include "models/modelloads.h"
#include "models/modelmaterial.h"
#include "models/modelmember.h"
#include "models/modelnode.h"
#include "models/modelsection.h"
#include "models/modelsectionshape.h"
#include "models/modelsectiontype.h"
#include "scriptedpresenter.h"

#include <QFile>
#include <QTemporaryDir>

struct legacyFixture {
  // Members are destroyed in reverse order: the document goes first, while the folder and the
  // presenter still exist.
  scriptedPresenter presenter;
  QTemporaryDir dir;
  document doc;

  legacyFixture() { installLegacyFormats(); }

  // The path comes back even if the file could not be opened; load and importTransfer then return
  // false when they fail to open it for reading.
  QString write(const QString &name, const QByteArray &bytes) const {
    const QString path = dir.filePath(name);
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
      f.write(bytes);
    return path;
  }
  // An unreadable file and an empty one both give an empty array.
  static QByteArray read(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
  // Loads the bytes as a file of that name, as the open command does.
  bool load(const QByteArray &bytes, const QString &name = QStringLiteral("m.ormox")) {
    const QString path = write(name, bytes);
    // The ending alone decides, and case counts: "m.ormox" is loaded as foreign, "m.ormo" as
    // native.
    const bool native = !name.endsWith(QLatin1String(".ormox")) &&
                        !name.endsWith(QLatin1String(".b87")) &&
                        !name.endsWith(QLatin1String(",b87"));
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
      return false;
    const bool ok = doc.loadFile(&f, native);
    entityUpdater().flushPendingUpdates();
    return ok;
  }
  // Looks up before creating, so shared entities such as "Steel" exist once however many members
  // ask for them.
  template <typename M> auto *entity(M *model, const QString &name) {
    auto *e = model->container.findByName(name);
    return e ? e : model->createEntity(name);
  }
  objNode *node(const QString &name, const vector3 &at, groupGroup *g = nullptr,
                objDOF *support = nullptr) {
    objNode *n = doc.nodeModel->createEntity(name);
    n->setPosition(at);
    n->setDOF(support);
    if (g)
      n->joinGroup(g);
    return n;
  }
  objMember *member(const QString &name, objNode *a, objNode *b, int axisMode = 4,
                    groupGroup *g = nullptr) {
    objMember *m = doc.memberModel->createEntity(name);
    m->setNodeA(a);
    m->setNodeB(b);
    m->setAxis(memberAxis_t{axisMode, nullptr});
    if (g)
      m->joinGroup(g);
    return m;
  }
  // A second call finds the same four entities by name and sets the same values again.
  absSecType *universalBeam() {
    absMaterial *steel = entity(doc.materialModel, "Steel");
    steel->E = 2.05e11;
    steel->G = 7.9e10;
    steel->density = 7850;
    absSection *section = entity(doc.sectionModel, "UB-406x178x54");
    // Position is meaning here: value i goes to slot i, so 0.4026 lands in slot 4. Reordering the
    // list changes the section.
    const double values[10] = {1.87e-4, 1.02e-5, 2.3e-7,  6.9e-3, 0.4026,
                               0.1777,  9.28e-4, 1.15e-4, 0.0109, 0.0077};
    for (int i = 0; i < 10; ++i)
      section->setValue(i, values[i]);
    section->setMaterial(steel);
    section->setShape(entity(doc.sectionShapeModel, "I"));
    absSecType *type = entity(doc.sectionTypeModel, "UB");
    type->setSection(section);
    return type;
  }
  // The two-node model whose transfer file is the format's example.
  void buildExample() {
    groupGroup *frame = doc.groupModel->createEntity("Frame");
    frame->usage = groupGroup::usageAnalysis;
    frame->memberColour.setRgb(0, 0, 255, 255);
    objDOF *pinned = doc.dofModel->createEntity("Pinned");
    pinned->restrained = 7;
    objNode *a = node("A", {0, 0, 0}, frame, pinned);
    objNode *b = node("B", {5, 0, 0}, frame, pinned);
    objMember *m = member("M1", a, b, 4, frame);
    m->setSectionType(universalBeam());
    groupLoadcase *dead = doc.loadcaseModel->createEntity("Dead");
    objDistLoad *udl = doc.distLoadModel->createEntity("W1");
    udl->setMember(m);
    udl->setLinearA({0, 0, -1000});
    udl->setLinearB({0, 0, -1000});
    udl->joinLoadcase(dead);
    entityUpdater().flushPendingUpdates();
  }

  // Runs the transfer import on the document as it stands (no reset).
  bool importTransfer(const QByteArray &bytes) {
    // A name of its own keeps this file apart from load's default "m.ormox".
    QFile f(write(QStringLiteral("direct.ormox"), bytes));
    if (!f.open(QIODevice::ReadOnly))
      return false;
    const bool ok = doc.importTransferFile(&f);
    entityUpdater().flushPendingUpdates();
    return ok;
  }

  // Exports the document and gives the bytes written.
  QByteArray exportText(bool *ok = nullptr) {
    entityUpdater().flushPendingUpdates();
    QFile f(dir.filePath(QStringLiteral("out.ormox")));
    // The file is handed over unopened, unlike for import, and read back by name afterwards. After
    // a failed export the bytes prove nothing, so check ok.
    const bool written = doc.exportTransferFile(&f);
    if (ok)
      *ok = written;
    return read(f.fileName());
  }
};
