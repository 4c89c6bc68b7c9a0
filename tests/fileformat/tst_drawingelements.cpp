// The drawing objects in the model file: every kind saves and reopens to the
// same bytes (parameters, working planes, choices, shift, styles, names
// beyond ASCII), the parameters' entities are found again whichever element
// comes first, a merge links to the merged objects (a definition that does
// not compile too), and malformed "snap" texts add nothing.

#include "ormotest.h"

#include "document/document.h"
#include "document/entityupdate.h"
#include "entities/abssectype.h"
#include "entities/abssheet.h"
#include "entities/groupgroup.h"
#include "entities/objmember.h"
#include "entities/objnode.h"
#include "expressions/absexpression.h"
#include "fileformat/modelfile.h"
#include "fileformat/modelreader.h"
#include "fileformat/modelwriter.h"
#include "fileformat/parametricelements.h"
#include "models/modeldrawing.h"
#include "models/modelsheetshells.h"
#include "models/structuremodels.h"
#include "scriptedpresenter.h"

#include <QBuffer>
#include <cmath>

namespace {
QByteArray wrap(const QByteArray &body) {
  return "<ormo version=\"0.20\">\n" + body + "</ormo>\n";
}

QByteArray packed(const QByteArray &xml) {
  return encodeModelBytes(xml, storedForm_t::compressed);
}

struct model {
  document doc;

  QByteArray text() {
    return composeModelText(modelElementKinds(&doc), defaultFlagsFilter(), false);
  }
  bool load(const QByteArray &xml) {
    QByteArray bytes = packed(xml);
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    return doc.loadFile(&buffer, true);
  }
  bool merge(const QByteArray &xml) {
    QByteArray bytes = packed(xml);
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    return doc.mergeFile(&buffer, true);
  }
  template <typename T> T *find(modelBaseclass_statics *m, const QString &name) {
    return static_cast<T *>(m->findByName(name));
  }
};

// An object defined by its parameters: an entity, or a formula of the
// given kind.
struct param_t {
  abstractEntity *entity;
  QString formula;
  int kind;
};

template <typename T>
T *defined(modelDrawing<T> *m, const QString &name, std::initializer_list<param_t> params,
           const QString &plane = QString()) {
  T *o = m->createEntity(name);
  for (const param_t &p : params) {
    if (p.entity)
      o->appendEmptyParameter(p.entity);
    else
      o->appendParameter(p.formula, p.kind);
  }
  o->planeText() = plane;
  o->setDefinition(o->constructionPrefix());
  return o;
}

// A new drawing object of the table of the type name.
objectParametric *newObject(document &d, const QString &type, const QString &name) {
  if (type == QLatin1String("Point"))
    return d.pointModel->createEntity(name);
  if (type == QLatin1String("Line"))
    return d.lineModel->createEntity(name);
  if (type == QLatin1String("Circle"))
    return d.circleModel->createEntity(name);
  if (type == QLatin1String("Plane"))
    return d.planeModel->createEntity(name);
  if (type == QLatin1String("Dimension"))
    return d.dimensionModel->createEntity(name);
  if (type == QLatin1String("Ink"))
    return d.inkModel->createEntity(name);
  return d.textModel->createEntity(name);
}

const int point = objectParametric::kindPoint;
const int plane = objectParametric::kindPlane;
const int number = objectParametric::kindTyped;

// A model with every landed kind, forward references (a point on a line
// that is written after it), choices, shift, a working plane, a style, an
// annotation and names beyond ASCII.
void fill(document &d) {
  auto *style = static_cast<absStyle *>(d.styleModel->createEntity(QStringLiteral("Sé<&")));
  objPoint *a = defined(d.pointModel, QStringLiteral("Pé"), {{nullptr, "0,0,0", point}});
  objLine *l = defined(d.lineModel, QStringLiteral("L1"), {{a, {}, 0}, {nullptr, "1,0,0", number}});
  objPoint *q = defined(d.pointModel, QStringLiteral("Q"), {{nullptr, "3,4,0", point}, {l, {}, 0}});
  // Two steps along the line from (3, 4, 0).
  q->parameters()[1].setFormula(QStringLiteral("2"), q->parameters()[1].kind);
  q->setDefinition(q->constructionPrefix());
  q->setStyle(style);
  q->link->setAnnotation(QStringLiteral("on <L1> & more"));
  defined(d.planeModel, QStringLiteral("W"), {{nullptr, "0,0,1,0,0,0,1,0,0", plane}});
  objCircle *c = defined(d.circleModel, QStringLiteral("点"), {{a, {}, 0}, {q, {}, 0}},
                         QStringLiteral("plane\"W\""));
  c->parameters()[0].secondEntity = l;
  c->setDefinition(c->constructionPrefix());
  objCircle *c2 = defined(d.circleModel, QStringLiteral("C2"), {{q, {}, 0}, {c, {}, 0}});
  c2->setParameterChoice(-2, 1);
  c2->setParameterChoice(-1, 2);
  c2->setParameterShift(-1, true);
  c2->setDefinition(c2->constructionPrefix());
  defined(d.dimensionModel, QStringLiteral("D1"), {{a, {}, 0}, {q, {}, 0}, {l, {}, 0}});
  // Point, point, circle, point: the choices as the parameters pack them.
  objInk *ink =
      defined(d.inkModel, QStringLiteral("I1"), {{a, {}, 0}, {q, {}, 0}, {c, {}, 0}, {a, {}, 0}});
  ink->setParameterChoice(-2, 1);
  ink->setDefinition(ink->constructionPrefix());
  objText *t = defined(d.textModel, QStringLiteral("T1"), {{q, {}, 0}});
  t->text = QStringLiteral("a < b & c \u70b9 12.5");
  t->setStyle(style);
  entityUpdater().flushPendingUpdates();
}
} // namespace

class tst_drawingElements : public QObject {
  Q_OBJECT

  scriptedPresenter presenter;

private slots:
  void savesLoadsAndSavesTheSameBytes() {
    model m;
    m.doc.reset();
    fill(m.doc);
    m.doc.sheetModel->createEntity(QStringLiteral("Untitled"));
    const QByteArray first = m.text();
    QVERIFY(first.contains("<Point"));
    QVERIFY(first.contains("<snap>"));

    model n;
    QVERIFY(n.load(first));
    const QByteArray second = n.text();
    QCOMPARE(second, first);

    // The parameters hold the objects read with them, found again whether
    // their element came before or after.
    auto *q = n.find<objPoint>(n.doc.pointModel, QStringLiteral("Q"));
    auto *l = n.find<objLine>(n.doc.lineModel, QStringLiteral("L1"));
    auto *a = n.find<objPoint>(n.doc.pointModel, QStringLiteral("Pé"));
    auto *c = n.find<objCircle>(n.doc.circleModel, QStringLiteral("点"));
    auto *c2 = n.find<objCircle>(n.doc.circleModel, QStringLiteral("C2"));
    QVERIFY(q && l && a && c && c2);
    QCOMPARE(q->parameters().size(), std::size_t(2));
    QCOMPARE(q->parameters()[1].entity, static_cast<abstractEntity *>(l));
    QVERIFY(q->parameters()[1].snapText.isEmpty());
    QCOMPARE(c->parameters()[0].entity, static_cast<abstractEntity *>(a));
    QCOMPARE(c->parameters()[0].secondEntity, static_cast<abstractEntity *>(l));
    QCOMPARE(c->parameters()[1].entity, static_cast<abstractEntity *>(q));
    QCOMPARE(c->planeText(), QStringLiteral("plane\"W\""));
    QCOMPARE(c2->parameters()[1].entity, static_cast<abstractEntity *>(c));
    QVERIFY(c2->parameters()[1].shift);
    QCOMPARE(c2->parameters()[0].choice, 1);
    QCOMPARE(c2->parameters()[1].choice, 2);
    QVERIFY(c->isValid() && c2->isValid());
    QCOMPARE(c->radius, std::sqrt(41.0));
    auto *d = n.find<objDimension>(n.doc.dimensionModel, QStringLiteral("D1"));
    auto *ink = n.find<objInk>(n.doc.inkModel, QStringLiteral("I1"));
    auto *t = n.find<objText>(n.doc.textModel, QStringLiteral("T1"));
    QVERIFY(d && ink && t);
    QCOMPARE(d->parameters()[2].entity, static_cast<abstractEntity *>(l));
    QCOMPARE(d->value, 5.0);
    QCOMPARE(ink->parameters()[2].entity, static_cast<abstractEntity *>(c));
    QVERIFY(ink->isValid());
    std::vector<int> kinds;
    for (const objInk::element_t &e : ink->elements)
      kinds.push_back(e.kind);
    QCOMPARE(kinds, std::vector<int>({1, 1, 2, 1}));
    QCOMPARE(ink->elements[1].a, vector3(5, 4, 0));
    QCOMPARE(ink->elements[2].w, std::sqrt(41.0));
    QCOMPARE(t->text, QStringLiteral("a < b & c \u70b9 12.5"));
    QCOMPARE(t->pos, vector3(5, 4, 0));
    QCOMPARE(t->style, q->style);
    QVERIFY(q->style);
    QCOMPARE(q->style->name(), QStringLiteral("Sé<&"));
    QCOMPARE(q->link->annotation(), QStringLiteral("on <L1> & more"));
    // The point on the line (a forward reference in the file) is placed.
    QVERIFY(q->isValid());
    QCOMPARE(q->pos, vector3(5, 4, 0));
  }

  // A read builds each object's definition again from the parameters it
  // found: a stored definition out of step with them gives way.
  void definitionFollowsTheRelinkedParameters() {
    model source;
    source.doc.reset();
    fill(source.doc);
    auto *stale = source.find<objPoint>(source.doc.pointModel, QStringLiteral("Q"));
    QCOMPARE(stale->expressionText(), QStringLiteral("point:PL(3,4,0,line\"L1\",2)"));
    stale->setExpressionText(QStringLiteral("point:p(9,9,9)"));
    entityUpdater().flushPendingUpdates();
    source.doc.sheetModel->createEntity(QStringLiteral("Untitled"));

    model n;
    QVERIFY(n.load(source.text()));
    auto *q = n.find<objPoint>(n.doc.pointModel, QStringLiteral("Q"));
    QVERIFY(q);
    QCOMPARE(q->expressionText(), QStringLiteral("point:PL(3,4,0,line\"L1\",2)"));
    QVERIFY(q->isValid());
    QCOMPARE(q->pos, vector3(5, 4, 0));
  }

  // A definition typed into an object's table cell (another object's, one
  // of numbers, or none) is what the object then stands for: the save reads
  // back as it stands, and Undo gives back the construction it replaced. A
  // value starting "=" is the definition of that object.
  void typedDefinitionReadsBackAsTyped_data() {
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("typed");
    QTest::newRow("point by numbers") << "Point"
                                      << "Pé"
                                      << "point:P(2,2,0)";
    QTest::newRow("point on a line emptied") << "Point"
                                             << "Q"
                                             << "";
    QTest::newRow("line through other points") << "Line"
                                               << "L1"
                                               << "line:PP(0,0,0,3,4,0)";
    QTest::newRow("circle in a working plane, another's") << "Circle"
                                                          << "点"
                                                          << "=C2";
    QTest::newRow("dimension emptied") << "Dimension"
                                       << "D1"
                                       << "";
    QTest::newRow("text at a point") << "Text"
                                     << "T1"
                                     << "text:P(3,6,0)";
  }
  void typedDefinitionReadsBackAsTyped() {
    QFETCH(QString, type);
    QFETCH(QString, name);
    QFETCH(QString, typed);
    model n;
    model source;
    source.doc.reset();
    fill(source.doc);
    document &d = source.doc;
    d.sheetModel->createEntity(QStringLiteral("Untitled"));
    auto *o = static_cast<objectParametric *>(d.findEntityByTypeName(type, name));
    QVERIFY(o);
    if (typed.startsWith(QLatin1Char('=')))
      typed = static_cast<objectParametric *>(d.findEntityByTypeName(type, typed.mid(1)))
                  ->expressionText();
    const QString built = o->expressionText();
    const QByteArray before = source.text();
    modelBaseclass_statics *table = d.modelOf(o);
    QVERIFY(table->setData(table->index(table->rowOf(o), 1), typed, Qt::EditRole));
    entityUpdater().flushPendingUpdates();
    QCOMPARE(o->expressionText(), typed);
    const QByteArray saved = source.text();

    QVERIFY(n.load(saved));
    entityUpdater().flushPendingUpdates();
    QCOMPARE(
        static_cast<objectParametric *>(n.doc.findEntityByTypeName(type, name))->expressionText(),
        typed);
    QCOMPARE(n.text(), saved);

    d.undo();
    entityUpdater().flushPendingUpdates();
    QCOMPARE(o->expressionText(), built);
    QCOMPARE(source.text(), before);
  }

  // A definition that names a node, a member or another drawing object
  // reads back naming it and is drawn, and the next save writes what the
  // first one wrote. A parameter is "=Type:name" for a picked object, else
  // "kind:formula"; a trailing "#n" gives it the choice n.
  void definitionsNamingEntitiesReadBack_data() {
    QTest::addColumn<QString>("type");
    QTest::addColumn<QStringList>("parameters");
    QTest::addColumn<QString>("workingPlane");
    const auto row = [](const char *tag, const char *type, const QStringList &parameters,
                        const char *workingPlane = "") {
      QTest::newRow(tag) << QString::fromUtf8(type) << parameters
                         << QString::fromUtf8(workingPlane);
    };
    row("dimension between two nodes", "Dimension",
        {"1:node\"N1\".topoint", "1:node\"N2\".topoint", "1:2.5,1,0"});
    row("dimension from a node to a line", "Dimension",
        {"1:node\"N1\".topoint", "1:node\"N3\".topoint", "=Line:L"});
    row("point at a node", "Point", {"1:node\"N2\".topoint"});
    row("point at a circle's centre", "Point", {"1:circle\"C\".centre"});
    row("point where a line crosses a circle", "Point", {"1:point:ixLC(line\"L\",circle\"C\",0)"});
    row("line from a point to a node", "Line", {"=Point:P", "1:node\"N3\".topoint"});
    row("circle through a node", "Circle", {"=Point:P", "1:node\"N2\".topoint"}, "plane\"W\"");
    row("circle in a plane normal to a line", "Circle", {"=Point:P", "1:node\"N3\".topoint"},
        "plane:l(line\"L\",1,1,0)");
    row("circle of another's radius", "Circle", {"=Point:P", "64:circle\"C\".radius"},
        "plane\"W\"");
    row("circle in a plane through a node", "Circle", {"=Point:P", "1:2,1,0"},
        "plane:NP(plane\"W\",node\"N3\".topoint)");
    row("text at a node", "Text", {"1:node\"N3\".topoint"});
    row("text on a line by a node", "Text", {"=Line:L", "1:node\"N3\".topoint"});
    // As the CAD window makes it: the third point where a click meets the
    // plane through N1 parallel to a construction plane the file does not
    // hold.
    row("dimension between two nodes by clicks", "Dimension",
        {"1:node\"N1\".topoint", "1:node\"N2\".topoint",
         "1:point:ixLN(2.5,2,-0.3,0.5,-0.4,0.77,plane:NP(plane\"plane:XY\",node\"N1\".topoint))"});
    row("dimension from a circle to a node", "Dimension", {"=Circle:C#1", "1:node\"N2\".topoint"});
    row("dimension between a member's ends", "Dimension",
        {"1:member\"M1\".start", "1:member\"M1\".end", "1:2.5,1,0"});
    row("dimension along a member", "Dimension",
        {"1:node\"N3\".topoint", "1:node\"N2\".topoint", "2:member\"M1\".toline"});
    row("angle between a member and a line", "Dimension",
        {"2:member\"M1\".toline", "=Line:L#1", "1:2,2,0"});
    row("point at a member's end", "Point", {"1:member\"M1\".end"});
    row("line along a member", "Line", {"2:member\"M1\".toline"});
    row("line along a member's major axis", "Line", {"2:member\"M1\".majorline"});
    row("plane normal to a member", "Plane", {"8:member\"M1\".toplane"});
    row("circle in the plane normal to a member", "Circle", {"1:member\"M1\".end", "1:5,1,0"},
        "member\"M1\".toplane");
    row("text along a member", "Text", {"2:member\"M1\".toline", "1:node\"N3\".topoint"});
    row("ink through nodes", "Ink",
        {"1:node\"N1\".topoint", "1:node\"N2\".topoint", "1:node\"N3\".topoint#3"});
    row("ink through a member's ends and a point", "Ink",
        {"1:member\"M1\".start", "1:member\"M1\".end", "=Point:P#3"});
    row("ink round a circle", "Ink", {"=Circle:C#1"});
  }
  void definitionsNamingEntitiesReadBack() {
    QFETCH(QString, type);
    QFETCH(QStringList, parameters);
    QFETCH(QString, workingPlane);
    // The reading document is not the latest made: the lookups of formulas
    // that no entity owns are not answered by the latest one.
    model n;
    model source;
    source.doc.reset();
    document &d = source.doc;
    d.sheetModel->createEntity(QStringLiteral("Untitled"));
    // Parts of the structure are drawn when in a group; a member needs a
    // section type and a major axis too.
    groupGroup *g = d.groupModel->createEntity(QStringLiteral("g"));
    objNode *n1 = d.nodeModel->createEntity(QStringLiteral("N1"));
    objNode *n2 = d.nodeModel->createEntity(QStringLiteral("N2"));
    objNode *n3 = d.nodeModel->createEntity(QStringLiteral("N3"));
    n2->setPosition(vector3(5, 0, 0));
    n3->setPosition(vector3(0, 5, 0));
    for (objNode *n : {n1, n2, n3})
      n->joinGroup(g);
    absSecType *beam = d.sectionTypeModel->createEntity(QStringLiteral("beam"));
    beam->setE(2e11);
    beam->setArea(0.5);
    objMember *m1 = d.memberModel->createEntity(QStringLiteral("M1"));
    m1->setNodeA(n1);
    m1->setNodeB(n2);
    m1->setSectionType(beam);
    m1->setAxis(memberAxis_t{memberAxis_t::modeZ, nullptr});
    m1->joinGroup(g);
    objPoint *p = defined(d.pointModel, QStringLiteral("P"), {{nullptr, "1,1,0", point}});
    defined(d.lineModel, QStringLiteral("L"), {{p, {}, 0}, {nullptr, "1,5,0", point}});
    defined(d.planeModel, QStringLiteral("W"), {{nullptr, "0,0,1,0,0,0,1,0,0", plane}});
    defined(d.circleModel, QStringLiteral("C"), {{p, {}, 0}, {nullptr, "2,1,0", point}},
            QStringLiteral("plane\"W\""));
    objectParametric *o = newObject(d, type, QStringLiteral("X"));
    for (QString parameter : parameters) {
      const qsizetype hash = parameter.lastIndexOf(QLatin1Char('#'));
      const int choice = hash < 0 ? 0 : parameter.mid(hash + 1).toInt();
      if (hash >= 0)
        parameter.truncate(hash);
      if (parameter.startsWith(QLatin1Char('='))) {
        const QStringList picked = parameter.mid(1).split(QLatin1Char(':'));
        abstractEntity *e = d.findEntityByTypeName(picked[0], picked[1]);
        QVERIFY(e);
        o->appendEmptyParameter(e);
      } else {
        o->appendParameter(parameter.section(QLatin1Char(':'), 1),
                           parameter.section(QLatin1Char(':'), 0, 0).toInt());
      }
      o->setParameterChoice(-1, choice);
    }
    o->planeText() = workingPlane;
    o->setDefinition(o->constructionPrefix());
    entityUpdater().flushPendingUpdates();
    QVERIFY2(o->isValid(), qPrintable(o->expressionText()));
    const QString definition = o->expressionText();
    const QByteArray first = source.text();

    QVERIFY(n.load(first));
    auto *read = static_cast<objectParametric *>(n.doc.findEntityByTypeName(type, "X"));
    QVERIFY(read);
    QCOMPARE(read->expressionText(), definition);
    QVERIFY(read->isValid());
    if (auto *dimension = dynamic_cast<objDimension *>(read)) {
      QVERIFY(dimension->value > 0);
      QCOMPARE(dimension->value, static_cast<objDimension *>(o)->value);
    }
    QCOMPARE(n.text(), first);
    // The parameters read name what they named: the definition built from
    // them again, as an edit finished builds it, is the same and is drawn.
    read->setDefinition(read->constructionPrefix());
    entityUpdater().flushPendingUpdates();
    QCOMPARE(read->expressionText(), definition);
    QVERIFY(read->isValid());
    QCOMPARE(n.text(), first);
  }

  void mergeLinksToTheMergedObjects() {
    model source;
    source.doc.reset();
    fill(source.doc);
    const QByteArray file = source.text();

    model m;
    m.doc.reset();
    // Old objects of the same names, placed elsewhere.
    objPoint *oldA = defined(m.doc.pointModel, QStringLiteral("Pé"), {{nullptr, "0,9,0", point}});
    objLine *oldL =
        defined(m.doc.lineModel, QStringLiteral("L1"), {{oldA, {}, 0}, {nullptr, "0,0,1", number}});
    entityUpdater().flushPendingUpdates();
    QVERIFY(oldL->isValid());
    QVERIFY(m.merge(file));

    const int points = m.doc.pointModel->count();
    objPoint *q = nullptr;
    for (int row = 0; row < points; ++row) {
      auto *p = static_cast<objPoint *>(m.doc.pointModel->entityAt(row));
      if (p->name() == QLatin1String("Q"))
        q = p;
    }
    QVERIFY(q);
    abstractEntity *line = q->parameters()[1].entity;
    QVERIFY(line);
    QVERIFY(line != oldL);
    QVERIFY(line->name() != QLatin1String("L1"));
    // The definition reads the merged line too: along x, not along z.
    QVERIFY(q->expressionText().contains(line->name()));
    QCOMPARE(q->pos, vector3(5, 4, 0));
  }

  // A merge that renames a working plane of the file renames it in the
  // working-plane text of the objects drawn on it, so that they stay on it
  // when saved and opened again; a rename in the plane table does the same.
  void workingPlaneRenamedByMergeStaysNamed() {
    model source;
    source.doc.reset();
    document &s = source.doc;
    s.sheetModel->createEntity(QStringLiteral("Untitled"));
    defined(s.planeModel, QStringLiteral("WP1"), {{nullptr, "0,0,1,0,0,0,1,0,0", plane}});
    objPoint *p = defined(s.pointModel, QStringLiteral("P"), {{nullptr, "1,1,0", point}});
    defined(s.circleModel, QStringLiteral("C"), {{p, {}, 0}, {nullptr, "2,1,0", point}},
            QStringLiteral("plane\"WP1\""));
    entityUpdater().flushPendingUpdates();
    const QByteArray file = source.text();

    model m;
    m.doc.reset();
    // The model's own "WP1" stands across the file's.
    objPlane *own =
        defined(m.doc.planeModel, QStringLiteral("WP1"), {{nullptr, "1,0,0,0,0,0,0,1,0", plane}});
    entityUpdater().flushPendingUpdates();
    QVERIFY(m.merge(file));
    auto *c = m.find<objCircle>(m.doc.circleModel, QStringLiteral("C"));
    QVERIFY(c);
    QString name;
    for (int row = 0; row < m.doc.planeModel->count(); ++row) {
      abstractEntity *e = m.doc.planeModel->entityAt(row);
      if (e != own && !e->isLibrary())
        name = e->name();
    }
    QVERIFY(!name.isEmpty() && name != QLatin1String("WP1"));
    const QString written = QStringLiteral("plane\"%1\"").arg(name);
    QCOMPARE(c->planeText(), written);
    QVERIFY2(c->expressionText().contains(written), qPrintable(c->expressionText()));
    QVERIFY(c->isValid());
    QCOMPARE(std::fabs(c->normal.z()), 1.0);

    model n;
    QVERIFY(n.load(m.text()));
    auto *read = n.find<objCircle>(n.doc.circleModel, QStringLiteral("C"));
    QVERIFY(read);
    QCOMPARE(read->planeText(), written);
    QVERIFY(read->isValid());
    QCOMPARE(std::fabs(read->normal.z()), 1.0);

    modelBaseclass_statics *planes = n.doc.planeModel;
    const int row = planes->rowOf(planes->findByName(name));
    QVERIFY(row >= 0);
    QVERIFY(planes->setData(planes->index(row, 0), QStringLiteral("Level 2"), Qt::EditRole));
    QCOMPARE(read->planeText(), QStringLiteral("plane\"Level 2\""));
    QVERIFY(read->expressionText().contains(read->planeText()));
  }

  // A merged copy whose definition does not compile names the merged copies
  // of its parameters' entities, as its file meant, and the save reopens to
  // the same bytes.
  void mergedUncompiledDefinitionNamesTheMergedCopies_data() {
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("formula");
    const auto row = [](const char *tag, const char *type, const QString &formula) {
      QTest::newRow(tag) << QString::fromLatin1(type) << formula;
    };
    row("line, trailing operator", "Line", QStringLiteral("1,5-"));
    row("line, stray character", "Line", QStringLiteral("1,5-\uFFFD"));
    row("ink, empty argument", "Ink", QStringLiteral("1,,5"));
    row("dimension, unknown name", "Dimension", QStringLiteral("1,5,nowhere"));
  }
  void mergedUncompiledDefinitionNamesTheMergedCopies() {
    QFETCH(QString, type);
    QFETCH(QString, formula);
    model source;
    source.doc.reset();
    document &d = source.doc;
    objPoint *p = defined(d.pointModel, QStringLiteral("P"), {{nullptr, "1,1,0", point}});
    objectParametric *o = newObject(d, type, QStringLiteral("X"));
    o->appendEmptyParameter(p);
    o->appendParameter(formula, point);
    o->setDefinition(o->constructionPrefix());
    entityUpdater().flushPendingUpdates();
    QVERIFY(!o->expression()->isCompiled());
    const QByteArray file = source.text();

    model m;
    QVERIFY(m.load(file));
    QVERIFY(m.merge(file));
    auto *copy = static_cast<objectParametric *>(m.doc.findEntityByTypeName(type, "X_(2)"));
    QVERIFY(copy);
    QCOMPARE(copy->parameters()[0].entity->name(), QStringLiteral("P_(2)"));
    QVERIFY2(copy->expressionText().contains(QStringLiteral("point\"P_(2)\"")),
             qPrintable(copy->expressionText()));
    const QByteArray first = m.text();
    model n;
    QVERIFY(n.load(first));
    QCOMPARE(n.text(), first);
  }

  // A damaged snap field may decode to bytes that no model file can hold
  // (a control character): the parameter is left out with a remark, so the
  // definition built from the others saves and opens again.
  void snapHoldingAControlCharacter_data() {
    QTest::addColumn<QByteArray>("snap");
    QTest::addColumn<int>("parameters");
    // "AQ==" is the byte 0x01, "MS4y" the text "1.2".
    QTest::newRow("formula") << QByteArray("<snap>,,,,AQ==,1,0,</snap>") << 0;
    QTest::newRow("entity name") << QByteArray("<snap>UG9pbnQ=,AQ==,,,,1,0,</snap>") << 0;
    QTest::newRow("beside a sound one")
        << QByteArray("<snap>,,,,MS4y,1,0,</snap><snap>,,,,MQFy,1,0,</snap>") << 1;
  }
  void snapHoldingAControlCharacter() {
    QFETCH(QByteArray, snap);
    QFETCH(int, parameters);
    scriptedPresenter presenter;
    model m;
    QVERIFY(m.load(wrap("<Point flags=\"U\" name=\"P\">\n" + snap + "\n</Point>\n")));
    QVERIFY2(presenter.texts().join('\n').contains(
                 "The Point 'P' has a snap parameter that holds a character a model file cannot "
                 "hold; the parameter is left out."),
             qPrintable(presenter.texts().join('\n')));
    auto *p = m.find<objPoint>(m.doc.pointModel, QStringLiteral("P"));
    QVERIFY(p);
    QCOMPARE(int(p->parameters().size()), parameters);
    const QByteArray saved = m.text();
    QVERIFY(!saved.contains('\x01'));
    model again;
    QVERIFY2(again.load(saved), qPrintable(presenter.texts().join('\n')));
    QCOMPARE(again.text(), saved);
  }

  void malformedSnapsAndLatePlanes_data() {
    QTest::addColumn<QByteArray>("children");
    QTest::addColumn<int>("parameters");
    QTest::addColumn<QString>("plane");
    QTest::newRow("seven fields") << QByteArray("<snap>,,,,,1,0</snap>") << 0 << QString();
    QTest::newRow("nine fields") << QByteArray("<snap>,,,,,1,0,,</snap>") << 0 << QString();
    QTest::newRow("eight fields") << QByteArray("<snap>,,,,,1,0,</snap>") << 1 << QString();
    QTest::newRow("plane before the snap is lost")
        << QByteArray("<plane>plane&quot;X&quot;</plane><snap>,,,,,1,0,</snap>") << 1 << QString();
    QTest::newRow("plane after the snap stays")
        << QByteArray("<snap>,,,,,1,0,</snap><plane>plane&quot;X&quot;</plane>") << 1
        << QStringLiteral("plane\"X\"");
    QTest::newRow("not a number") << QByteArray("<snap>,,,,,x,y,SHIFT</snap>") << 1 << QString();
  }
  void malformedSnapsAndLatePlanes() {
    QFETCH(QByteArray, children);
    QFETCH(int, parameters);
    QFETCH(QString, plane);
    model m;
    QVERIFY(m.load(wrap("<Plane flags=\"U\" name=\"P\">\n" + children + "\n</Plane>\n")));
    auto *p = m.find<objPlane>(m.doc.planeModel, QStringLiteral("P"));
    QVERIFY(p);
    QCOMPARE(int(p->parameters().size()), parameters);
    QCOMPARE(p->planeText(), plane);
    if (parameters == 1 && QTest::currentDataTag() == QByteArray("not a number")) {
      QCOMPARE(p->parameters()[0].kind, 0);
      QCOMPARE(p->parameters()[0].choice, 0);
      QVERIFY(p->parameters()[0].shift);
    }
  }

  void snapTextOfAParameter() {
    objectParametric::parameter_t p;
    p.kind = 1;
    QCOMPARE(snapText(p), QStringLiteral(",,,,,1,0,"));
    objNode node(QStringLiteral("A1"));
    p.entity = &node;
    const QString text = snapText(p);
    QCOMPARE(text.section(QLatin1Char(','), 0, 0),
             QString::fromLatin1(QByteArray("Node").toBase64()));
    QCOMPARE(text.section(QLatin1Char(','), 1, 1),
             QString::fromLatin1(QByteArray("A1").toBase64()));
  }

  void relinkingDecodesUtf8AndCutsOnlyTheLoadingPrefix() {
    objPoint target(QStringLiteral("点"));
    objPoint other(QStringLiteral("P"));
    const auto field = [](const QString &s) { return QString::fromLatin1(s.toUtf8().toBase64()); };
    const auto find = [&](const QString &type, const QString &name) -> abstractEntity * {
      if (type != QLatin1String("Point"))
        return nullptr;
      if (name == target.name())
        return &target;
      if (name == other.name())
        return &other;
      return nullptr;
    };
    objPoint o(QStringLiteral("O"));
    o.parameters().resize(3);
    o.parameters()[0].snapText = field("Point") + "," + field("___点") + ",,,,1,0,";
    // Not a loading name: cutting three characters would find "P".
    o.parameters()[1].snapText = field("Point") + "," + field("xy_P") + ",,,,1,0,";
    o.parameters()[2].snapText = QStringLiteral("a,b,c");
    o.relinkArguments(find);
    QCOMPARE(o.parameters()[0].entity, static_cast<abstractEntity *>(&target));
    QCOMPARE(o.parameters()[1].entity, static_cast<abstractEntity *>(nullptr));
    for (const auto &p : o.parameters())
      QVERIFY(p.snapText.isEmpty());
  }
};

ORMO_TEST(tst_drawingElements)
#include "tst_drawingelements.moc"
