// Makes the pictures of the README and the manual: builds two models through
// the document's tables (a two-storey steel frame and the portal frame of the
// manual's first chapter), saves them, opens them in the main window the way
// start-up does, and grabs the main window and some of its windows once the
// views have settled.
//
// A picture that would not show what the text says is not made: a library
// section, a window, an item or a button that the tool asks for and does not
// find stops it with a message that names what is missing, and it exits
// with a non-zero status. Before each picture of a model it reads the
// sections of the members it draws from the window's own model and names
// them, so a picture can never show a stand-in section unnoticed.
//
// Usage: ormo_screenshot README.png [MANUAL_PICTURE_FOLDER]
// (run under an X server, e.g. xvfb-run)

#include "app/appglobals.h"
#include "app/mainwindow.h"
#include "app/startup.h"
#include "document/document.h"
#include "document/entityupdate.h"
#include "entities/absreport.h"
#include "entities/abssection.h"
#include "entities/abssectype.h"
#include "entities/abssheet.h"
#include "entities/groupcombination.h"
#include "entities/groupgroup.h"
#include "entities/grouploadcase.h"
#include "entities/objdistload.h"
#include "entities/objdof.h"
#include "entities/objmember.h"
#include "entities/objnode.h"
#include "entities/objnodeload.h"
#include "entities/resultrows.h"
#include "models/displaysettings.h"
#include "models/modelcombination.h"
#include "models/modelexpression.h"
#include "models/modelgroup.h"
#include "models/modelloadcase.h"
#include "models/modelloads.h"
#include "models/modelmiscshells.h"
#include "models/modelmember.h"
#include "models/modelnaturalmode.h"
#include "models/modelsheetshells.h"
#include "models/structuremodels.h"
#include "reports/viewreport.h"
#include "sections/viewsectiontype.h"
#include "sheets/viewcad.h"
#include "views/viewbaseclass.h"
#include "world/worldwidget.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QPainter>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <array>
#include <cmath>
#include <cstdio>

namespace {
// Says what is missing; the tool then ends with a non-zero status.
bool missing(const QString &what) {
  std::fprintf(stderr, "ormo_screenshot: %s\n", qPrintable(what));
  return false;
}

void wait(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

bool save(const QPixmap &picture, const QString &path) {
  if (picture.isNull() || !picture.save(path)) {
    std::fprintf(stderr, "ormo_screenshot: could not write %s\n", qPrintable(path));
    return false;
  }
  std::printf("%s written\n", qPrintable(path));
  return true;
}

// A new model comes with a sheet of its own: a person renames it for the first
// sheet rather than keeping an empty one beside it.
absSheet *firstSheet(document &doc, const QString &name) {
  if (doc.sheetModel->count() == 0)
    return doc.sheetModel->createEntity(name);
  auto *sheet = static_cast<absSheet *>(doc.sheetModel->rowEntity(0));
  doc.sheetModel->renameUnique(sheet, name);
  return sheet;
}

void showOnSheet(document &doc, absSheet *sheet, const QStringList &tokens) {
  displaySettings::sources_t sources;
  sources.models[displaySettings::listGroups] = doc.groupModel;
  sources.models[displaySettings::listLoadcases] = doc.loadcaseModel;
  sources.models[displaySettings::listCombinations] = doc.combinationModel;
  sources.models[displaySettings::listNaturalModes] = doc.naturalModeModel;
  sources.models[displaySettings::listStyles] = doc.styleModel;
  auto settings = std::make_shared<displaySettings>(sources, false);
  settings->fromSettingsText(displaySettings::settingsTextOf(tokens));
  sheet->settings = settings;
}

// The template's group is shown on every sheet.
QStringList shown(QStringList tokens) {
  return tokens << QStringLiteral("group,1:Structure") << QStringLiteral("loadScale:0.006")
                << QStringLiteral("bmScale:0.0012");
}

// A library section by its designation, whatever library and series hold
// it; null when no library has it.
absSection *librarySection(document &doc, const QString &designation) {
  const int rows = doc.sectionModel->count();
  for (int row = 0; row < rows; ++row) {
    auto *section = static_cast<absSection *>(doc.sectionModel->entityAt(row));
    const QString name = section->name();
    if (name == designation || name.endsWith(QLatin1Char(':') + designation) ||
        name.endsWith(QStringLiteral(": ") + designation))
      return section;
  }
  return nullptr;
}

// A section type on the library section with its material; null, with a
// message, when no library holds the designation.
absSecType *sectionType(document &doc, const QString &name, const QString &designation) {
  absSection *section = librarySection(doc, designation);
  if (!section) {
    missing(QStringLiteral("no library section \"%1\" (for the section type \"%2\")")
                .arg(designation, name));
    return nullptr;
  }
  absSecType *type = doc.sectionTypeModel->createEntity(name);
  type->setSection(section);
  return type;
}

// The sections of the members the window's model holds, read from the model
// the picture draws: every member must carry one of the library sections
// asked for. The names are printed beside the picture's name.
bool checkSections(mainWindow &window, const QString &picture, const QStringList &designations) {
  QStringList seen;
  const int rows = window.doc->memberModel->count();
  if (rows == 0)
    return missing(picture + QStringLiteral(": the model shows no members"));
  for (int row = 0; row < rows; ++row) {
    auto *member = static_cast<objMember *>(window.doc->memberModel->entityAt(row));
    const absSecType *type = member->sectionType;
    const QString section = type && type->section ? type->section->name() : QString();
    bool asked = false;
    for (const QString &d : designations)
      asked = asked || section.endsWith(QStringLiteral(": ") + d);
    if (!asked)
      return missing(QStringLiteral("%1: member %2 has the section \"%3\", not one of \"%4\"")
                         .arg(picture, member->name(), section, designations.join("\", \"")));
    if (!seen.contains(section))
      seen << section;
  }
  std::printf("%s shows %s\n", qPrintable(picture), qPrintable(seen.join(QStringLiteral(", "))));
  return true;
}

struct frameBuilder_t {
  document &doc;
  objDOF *fixed = nullptr;
  groupGroup *structure = nullptr; // the template's group: every part is in one

  explicit frameBuilder_t(document &d) : doc(d) {
    // A new model: the template's material and sections, the libraries.
    doc.newFromDefault();
    structure = static_cast<groupGroup *>(doc.groupModel->findByName(QStringLiteral("Structure")));
    if (!structure)
      structure = doc.groupModel->createEntity(QStringLiteral("Structure"));
    fixed = doc.dofModel->createEntity(QStringLiteral("Fixed"));
    fixed->restrained = 63;
  }
  objNode *node(const QString &name, double x, double y, double z, bool support = false) {
    objNode *n = doc.nodeModel->createEntity(name);
    n->setPosition(vector3(x, y, z));
    n->joinGroup(structure);
    if (support)
      n->setDOF(fixed);
    return n;
  }
  objMember *member(const QString &name, objNode *a, objNode *b, int axis, absSecType *type) {
    objMember *m = doc.memberModel->createEntity(name);
    m->setNodeA(a);
    m->setNodeB(b);
    memberAxis_t orientation;
    orientation.mode = memberAxis_t::mode_t(axis);
    m->setAxis(orientation);
    m->setSectionType(type);
    m->joinGroup(structure);
    return m;
  }
  objNodeLoad *nodeLoad(const QString &name, objNode *n, const vector3 &force,
                        groupLoadcase *loadcase) {
    objNodeLoad *load = doc.nodeLoadModel->createEntity(name);
    load->setNode(n);
    load->setLinear(force);
    load->joinLoadcase(loadcase);
    return load;
  }
  objDistLoad *memberLoad(const QString &name, objMember *m, const vector3 &force,
                          groupLoadcase *loadcase) {
    objDistLoad *load = doc.distLoadModel->createEntity(name);
    load->setMember(m);
    load->shape = 1; // UDL
    load->setLinearA(force);
    load->setLinearB(force);
    load->joinLoadcase(loadcase);
    return load;
  }
};

bool writeModel(document &doc, const QString &fileName) {
  entityUpdater().flushPendingUpdates();
  QFile file(fileName);
  return doc.writeModelFile(&file, true, QRegularExpression(QStringLiteral("[UH]")));
}

// The README's frame: two storeys of two bays in two frames 6 m apart, UC
// columns and UB beams, fixed feet, dead and wind loads, and a second sheet
// looking at one frame from the front.
bool buildFrame(const QString &fileName) {
  document doc;
  frameBuilder_t b(doc);
  absSecType *column = sectionType(doc, QStringLiteral("Column"), QStringLiteral("UC 203x203x46"));
  absSecType *beam = sectionType(doc, QStringLiteral("Beam"), QStringLiteral("UB 406x178x60"));
  absSecType *tie = sectionType(doc, QStringLiteral("Tie"), QStringLiteral("UB 254x146x31"));
  if (!column || !beam || !tie)
    return false;
  groupLoadcase *dead = doc.loadcaseModel->createEntity(QStringLiteral("Dead"));
  groupLoadcase *wind = doc.loadcaseModel->createEntity(QStringLiteral("Wind"));
  groupCombination *uls = doc.combinationModel->createEntity(QStringLiteral("ULS"));
  uls->setFactor(dead, 1.35, false);
  uls->setFactor(wind, 1.5, false);

  const double bay = 7.5, storey = 4.0, spacing = 6.0;
  objNode *at[2][3][3] = {};
  int n = 0, m = 0, l = 0;
  auto next = [](const char *prefix, int &count) {
    return QStringLiteral("%1%2").arg(QLatin1String(prefix)).arg(++count);
  };
  for (int frame = 0; frame < 2; ++frame)
    for (int level = 0; level <= 2; ++level)
      for (int line = 0; line <= 2; ++line)
        at[frame][level][line] =
            b.node(next("N", n), bay * line, storey * level, spacing * frame, level == 0);
  for (int frame = 0; frame < 2; ++frame)
    for (int level = 0; level <= 2; ++level)
      for (int line = 0; line <= 2; ++line) {
        if (level < 2)
          b.member(next("M", m), at[frame][level][line], at[frame][level + 1][line],
                   memberAxis_t::modeX, column);
        if (level > 0 && line < 2) {
          objMember *floor = b.member(next("M", m), at[frame][level][line],
                                      at[frame][level][line + 1], memberAxis_t::modeY, beam);
          b.memberLoad(next("L", l), floor, vector3(0, level == 2 ? -8000 : -15000, 0), dead);
        }
        if (frame == 0 && level > 0)
          b.member(next("M", m), at[0][level][line], at[1][level][line], memberAxis_t::modeY, tie);
      }
  for (int frame = 0; frame < 2; ++frame)
    for (int level = 1; level <= 2; ++level)
      b.nodeLoad(next("W", l), at[frame][level][0], vector3(level == 2 ? 12000 : 20000, 0, 0),
                 wind);

  absSheet *model = firstSheet(doc, QStringLiteral("Model"));
  showOnSheet(doc, model,
              shown({"nodes", "supports", "members", "xsections", "nodeloads", "memberloads",
                     "loadcase:Dead", "loadcase:Wind"}));
  absSheet *front = doc.sheetModel->createEntity(QStringLiteral("Front"));
  front->position = 1;
  showOnSheet(doc, front, shown({"nodes", "supports", "members", "xsections", "label-nodes"}));
  return writeModel(doc, fileName);
}

// The manual's portal frame, 6 m wide and 4 m high in the X-Y plane, with the
// results of its combination as a plane frame analysis gives them (so that
// the results picture shows real diagrams).
struct portal_t {
  double E = 2.1e11, A = 3.2e-3, I = 2.34e-5;
  double wind = 10000, udl = -5000, windFactor = 1.5, deadFactor = 1.35;
};

// Plane frame stiffness analysis of the portal: returns the member end
// actions in local axes (N, V, M at A, then at B) and the node displacements
// (u, v, rotation) of N2 and N3.
struct portalResult_t {
  std::array<std::array<double, 6>, 3> ends{};
  std::array<double, 6> free{};
};

portalResult_t analysePortal(const portal_t &p) {
  const double xs[4] = {0, 0, 6, 6}, ys[4] = {0, 4, 4, 0};
  const int nodesOf[3][2] = {{0, 1}, {1, 2}, {2, 3}};
  const double w[3] = {0, p.udl * p.deadFactor, 0}; // load per metre, global Y
  double K[12][12] = {}, F[12] = {};
  F[3] = p.wind * p.windFactor; // N2, global X
  auto local = [&](int e, double k[6][6], double &c, double &s, double &L) {
    const int a = nodesOf[e][0], b = nodesOf[e][1];
    L = std::hypot(xs[b] - xs[a], ys[b] - ys[a]);
    c = (xs[b] - xs[a]) / L;
    s = (ys[b] - ys[a]) / L;
    const double EA = p.E * p.A / L, EI = p.E * p.I;
    const double k2 = 12 * EI / (L * L * L), k3 = 6 * EI / (L * L), k4 = 4 * EI / L,
                 k5 = 2 * EI / L;
    const double m[6][6] = {{EA, 0, 0, -EA, 0, 0},     {0, k2, k3, 0, -k2, k3},
                            {0, k3, k4, 0, -k3, k5},   {-EA, 0, 0, EA, 0, 0},
                            {0, -k2, -k3, 0, k2, -k3}, {0, k3, k5, 0, -k3, k4}};
    for (int i = 0; i < 6; ++i)
      for (int j = 0; j < 6; ++j)
        k[i][j] = m[i][j];
  };
  auto rotate = [](double c, double s, double T[6][6]) {
    for (int i = 0; i < 6; ++i)
      for (int j = 0; j < 6; ++j)
        T[i][j] = 0;
    for (int n = 0; n < 2; ++n) {
      T[3 * n][3 * n] = c;
      T[3 * n][3 * n + 1] = s;
      T[3 * n + 1][3 * n] = -s;
      T[3 * n + 1][3 * n + 1] = c;
      T[3 * n + 2][3 * n + 2] = 1;
    }
  };
  // Fixed-end forces of a uniform load in global Y, in local axes.
  auto fixedEnd = [&](int e, double c, double s, double L, double f[6]) {
    const double qx = w[e] * s, qy = w[e] * c; // along and across the member
    const double v[6] = {qx * L / 2, qy * L / 2, qy * L * L / 12,
                         qx * L / 2, qy * L / 2, -qy * L * L / 12};
    for (int i = 0; i < 6; ++i)
      f[i] = v[i];
  };
  for (int e = 0; e < 3; ++e) {
    double k[6][6], T[6][6], c, s, L, f[6];
    local(e, k, c, s, L);
    rotate(c, s, T);
    fixedEnd(e, c, s, L, f);
    int dof[6];
    for (int i = 0; i < 6; ++i)
      dof[i] = 3 * nodesOf[e][i / 3] + i % 3;
    for (int i = 0; i < 6; ++i) {
      double fg = 0;
      for (int a = 0; a < 6; ++a)
        fg += T[a][i] * f[a];
      F[dof[i]] += fg;
      for (int j = 0; j < 6; ++j) {
        double kg = 0;
        for (int a = 0; a < 6; ++a)
          for (int b2 = 0; b2 < 6; ++b2)
            kg += T[a][i] * k[a][b2] * T[b2][j];
        K[dof[i]][dof[j]] += kg;
      }
    }
  }
  // The six free degrees of freedom are those of N2 and N3.
  double A[6][7];
  for (int i = 0; i < 6; ++i) {
    for (int j = 0; j < 6; ++j)
      A[i][j] = K[3 + i][3 + j];
    A[i][6] = F[3 + i];
  }
  for (int c = 0; c < 6; ++c) {
    int pivot = c;
    for (int r = c + 1; r < 6; ++r)
      if (std::fabs(A[r][c]) > std::fabs(A[pivot][c]))
        pivot = r;
    for (int j = 0; j < 7; ++j)
      std::swap(A[c][j], A[pivot][j]);
    for (int r = 0; r < 6; ++r) {
      if (r == c)
        continue;
      const double f = A[r][c] / A[c][c];
      for (int j = c; j < 7; ++j)
        A[r][j] -= f * A[c][j];
    }
  }
  portalResult_t result;
  double d[12] = {};
  for (int i = 0; i < 6; ++i)
    d[3 + i] = result.free[i] = A[i][6] / A[i][i];
  for (int e = 0; e < 3; ++e) {
    double k[6][6], T[6][6], c, s, L, f[6], dl[6];
    local(e, k, c, s, L);
    rotate(c, s, T);
    fixedEnd(e, c, s, L, f);
    for (int i = 0; i < 6; ++i) {
      dl[i] = 0;
      for (int j = 0; j < 6; ++j)
        dl[i] += T[i][j] * d[3 * nodesOf[e][j / 3] + j % 3];
    }
    for (int i = 0; i < 6; ++i) {
      double v = -f[i];
      for (int j = 0; j < 6; ++j)
        v += k[i][j] * dl[j];
      result.ends[e][i] = v;
    }
  }
  return result;
}

// As the chapter builds it: the section type "Frame" on UB 203x133x25, the
// dead load on the rafter, the wind load at the eaves, and ULS. The reader's
// model ends there, on the new model's one sheet as it comes; the full one
// adds stored results, a report and the sheets of the other pictures.
bool buildPortal(const QString &fileName, bool readersModel) {
  document doc;
  frameBuilder_t b(doc);
  absSecType *rafter = sectionType(doc, QStringLiteral("Frame"), QStringLiteral("UB 203x133x25"));
  if (!rafter)
    return false;
  portal_t p;
  if (rafter->values[absSecType::valueArea] > 0 && rafter->values[absSecType::valueIxx] > 0) {
    p.A = rafter->values[absSecType::valueArea];
    p.I = rafter->values[absSecType::valueIxx];
  }
  objNode *n1 = b.node(QStringLiteral("N1"), 0, 0, 0, true);
  objNode *n2 = b.node(QStringLiteral("N2"), 0, 4, 0);
  objNode *n3 = b.node(QStringLiteral("N3"), 6, 4, 0);
  objNode *n4 = b.node(QStringLiteral("N4"), 6, 0, 0, true);
  objMember *members[3] = {b.member(QStringLiteral("M1"), n1, n2, memberAxis_t::modeX, rafter),
                           b.member(QStringLiteral("M2"), n2, n3, memberAxis_t::modeY, rafter),
                           b.member(QStringLiteral("M3"), n3, n4, memberAxis_t::modeX, rafter)};
  groupLoadcase *dead = doc.loadcaseModel->createEntity(QStringLiteral("Dead"));
  groupLoadcase *wind = doc.loadcaseModel->createEntity(QStringLiteral("Wind"));
  b.nodeLoad(QStringLiteral("W1"), n2, vector3(p.wind, 0, 0), wind);
  b.memberLoad(QStringLiteral("D1"), members[1], vector3(0, p.udl, 0), dead);
  groupCombination *uls = doc.combinationModel->createEntity(QStringLiteral("ULS"));
  uls->setFactor(dead, p.deadFactor, false);
  uls->setFactor(wind, p.windFactor, false);
  uls->setFactor(doc.gravityY(), p.deadFactor, false);
  entityUpdater().flushPendingUpdates();
  if (readersModel)
    return writeModel(doc, fileName);

  // The results of the two loadcases and of the combination: actions at
  // eleven stations of each member and the node displacements. A
  // combination's results stand only beside those of all its cases; the
  // self-weight is left out of this hand analysis (the gravity case's
  // results are nought).
  const int stations = 11;
  const objNode *nodes[4] = {n1, n2, n3, n4};
  auto addResults = [&](groupResult *target, double deadFactor, double windFactor) {
    portal_t q = p;
    q.deadFactor = deadFactor;
    q.windFactor = windFactor;
    const portalResult_t r = analysePortal(q);
    const double loads[3] = {0, q.udl * q.deadFactor, 0};
    const double scale = 1;
    for (int e = 0; e < 3; ++e) {
      objMember *member = members[e];
      const double L = member->length;
      const auto &f = r.ends[e];
      auto *row = new abstractFEM;
      row->member = member;
      // Local y is the member's major axis: the rafter's points up, so its
      // load acts along its local y.
      const double across = e == 1 ? loads[1] : 0;
      for (int s = 0; s < stations; ++s) {
        const double x = L * s / (stations - 1);
        vector6 a;
        a[0] = -f[0] * scale;
        a[1] = (f[1] + across * x) * scale;
        a[5] = (-f[2] + f[1] * x + across * x * x / 2) * scale;
        row->actions.push_back(a);
        row->deflections.push_back(vector6());
      }
      target->addMemberForce(row, true);
    }
    for (int i = 0; i < 4; ++i) {
      auto *d = new abstractDisplacement;
      d->node = const_cast<objNode *>(nodes[i]);
      if (i == 1 || i == 2) {
        const int k = (i - 1) * 3;
        d->offset = vector3(r.free[k] * scale, r.free[k + 1] * scale, 0);
        d->rotation = vector3(0, 0, r.free[k + 2] * scale);
      }
      target->addDisplacement(d, true);
    }
  };
  addResults(dead, 1, 0);
  addResults(wind, 0, 1);
  addResults(doc.gravityY(), 0, 0);
  addResults(uls, p.deadFactor, p.windFactor);
  doc.resultsExist = true;

  absReport *report = doc.reportModel->createEntity(QStringLiteral("Portal"));
  for (const char *table : {"Nodes", "Members", "Section types"})
    report->appendEntry(QString::fromLatin1(table));

  absSheet *frame = firstSheet(doc, QStringLiteral("Frame"));
  showOnSheet(doc, frame,
              shown({"nodes", "supports", "members", "xsections", "nodeloads", "memberloads",
                     "label-nodes", "loadcase:Dead", "loadcase:Wind"}));
  absSheet *results = doc.sheetModel->createEntity(QStringLiteral("Results"));
  results->position = 1;
  showOnSheet(doc, results, shown({"nodes", "supports", "members", "moments", "combination:ULS"}));
  absSheet *drawing = doc.sheetModel->createEntity(QStringLiteral("Drawing"));
  drawing->position = 2;
  showOnSheet(doc, drawing,
              shown({"nodes", "supports", "members", "label-nodes", "constructions", "planes",
                     "ink", "dimensions", "text", "style,1:Default"}));
  return writeModel(doc, fileName);
}

// Opens the model in the window as start-up does, and lets the view fly to
// it and make its thumbnails.
void open(mainWindow &window, const QString &fileName) {
  window.doc->modified = false;
  QCoreApplication::postEvent(&window, new mainWindow::event_forceLoadFile(fileName),
                              Qt::LowEventPriority);
  wait(3000);
}

// Every sheet's view looks at the centre from the eye.
void lookAt(mainWindow &window, const vector3 &eye, const vector3 &centre) {
  for (int tab = window.sheetTabs->count() - 1; tab >= 0; --tab) {
    window.sheetTabs->setCurrentIndex(tab);
    wait(200);
    if (worldWidget *view = window.currentWorldWidget())
      view->slot_takeMeThere(eye, centre);
    wait(800);
  }
}

// Draws on the current sheet with the CAD window's tools, clicking the view as
// a person does: a point, a line, a circle about the point, its dimension and
// a text. Gives the main window with the CAD window laid over its corner.
QPixmap drawWithCad(mainWindow &window) {
  auto *cad = qobject_cast<viewCAD *>(window.slot_openCADView());
  worldWidget *view = window.currentWorldWidget();
  if (!cad || !view) {
    missing(cad ? QStringLiteral("cad.png: the sheet has no 3D view")
                : QStringLiteral("cad.png: the CAD window did not open"));
    return {};
  }
  cad->move(window.width() - cad->width(), 0);
  wait(500);
  // The main window hands a click on the sheet to the window whose field had
  // the focus just before, as when a person goes from the CAD window's entry
  // to the view; without a window manager a click does not activate the main
  // window, so that change of focus is announced here.
  cad->activateWindow();
  cad->exprEdit->setFocus();
  wait(100);
  emit qApp->focusChanged(cad->exprEdit, view);
  bool found = true;
  auto tool = [cad, &found](std::size_t k) {
    bool clicked = false;
    for (auto *button : cad->findChildren<QToolButton *>())
      if (k < cad->toolActions.size() && button->defaultAction() == cad->toolActions[k]) {
        QTest::mouseClick(button, Qt::LeftButton);
        clicked = true;
      }
    if (!clicked)
      found = missing(QStringLiteral("cad.png: the CAD window has no tool button %1").arg(k));
    wait(100);
  };
  auto click = [view](double fx, double fy) {
    const QPoint at(int(view->width() * fx), int(view->height() * fy));
    QTest::mouseMove(view, at);
    QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, at);
    wait(200);
  };
  tool(0);
  click(0.25, 0.3);
  tool(1);
  click(0.1, 0.85);
  click(0.55, 0.85);
  tool(2);
  click(0.25, 0.3);
  click(0.33, 0.3);
  tool(4);
  click(0.25, 0.3);
  click(0.33, 0.3);
  click(0.29, 0.2);
  tool(6);
  click(0.3, 0.93);
  cad->activateWindow();
  wait(200);
  QTest::keyClicks(cad->exprEdit, QStringLiteral("Portal frame"));
  QTest::keyClick(cad->exprEdit, Qt::Key_Return);
  wait(800);
  if (!found) {
    cad->close();
    return {};
  }
  QPixmap picture = window.grab();
  QPainter paint(&picture);
  paint.drawPixmap(picture.width() - cad->width() - 8, 8, cad->grab());
  paint.end();
  cad->close();
  return picture;
}

template <typename W> W *topLevel() {
  for (QWidget *w : QApplication::topLevelWidgets())
    if (auto *found = qobject_cast<W *>(w); found && found->isVisible())
      return found;
  return nullptr;
}

} // namespace

// The library's resources (the template and the built-in section
// libraries) must be registered before the first document reads them: a
// static library does not register them by itself.
static void registerResources() {
  Q_INIT_RESOURCE(resources);
}

int main(int argc, char **argv) {
  registerResources();
  QApplication app(argc, argv);
  configureApplication();
  const QStringList args = QCoreApplication::arguments();
  if (args.size() != 2 && args.size() != 3) {
    std::fprintf(stderr, "usage: ormo_screenshot README.png [MANUAL_PICTURE_FOLDER]\n");
    return 2;
  }
  detectOpenGL();
  setStartDirectories();
  QTemporaryDir dir;
  const QString frame = dir.filePath(QStringLiteral("frame.ormo"));
  const QString portal = dir.filePath(QStringLiteral("portal.ormo"));
  const QString readers = dir.filePath(QStringLiteral("readers.ormo"));
  if (!buildFrame(frame) || !buildPortal(portal, false) || !buildPortal(readers, true)) {
    std::fprintf(stderr, "ormo_screenshot: could not build the models\n");
    return 1;
  }
  const QStringList frameSections = {QStringLiteral("UC 203x203x46"),
                                     QStringLiteral("UB 406x178x60"),
                                     QStringLiteral("UB 254x146x31")};
  const QStringList portalSections = {QStringLiteral("UB 203x133x25")};
  mainWindow window;
  window.move(0, 0);
  window.resize(960, 640);
  window.show();
  open(window, frame);
  lookAt(window, vector3(20, 12, 25), vector3(7.5, 3.5, 3));
  bool ok = checkSections(window, args.at(1), frameSections) && save(window.grab(), args.at(1));

  if (ok && args.size() == 3) {
    const QDir pictures(args.at(2));
    ok = checkSections(window, QStringLiteral("mainwindow.png"), frameSections) &&
         save(window.grab(), pictures.filePath(QStringLiteral("mainwindow.png")));

    open(window, readers);
    lookAt(window, vector3(13, 10, 17), vector3(3, 3, 0));
    if (ok && window.sheetTabs->count() != 1)
      ok = missing(QStringLiteral("frame.png: the reader's portal has %1 sheets, not 1")
                       .arg(window.sheetTabs->count()));
    ok = ok && checkSections(window, QStringLiteral("frame.png"), portalSections) &&
         save(window.grab(), pictures.filePath(QStringLiteral("frame.png")));

    open(window, portal);
    lookAt(window, vector3(8, 6, 11), vector3(3, 2, 0));

    if (ok) {
      auto *nodes = qobject_cast<viewBaseclass *>(window.slot_openNodeView());
      if (!nodes)
        ok = missing(QStringLiteral("nodewindow.png: the Node window did not open"));
      else {
        nodes->move(0, 0);
        nodes->slot_setCurrentIndex(QStringLiteral("N2"));
        wait(300);
        if (!nodes->current() || nodes->current()->name() != QLatin1String("N2"))
          ok = missing(QStringLiteral("nodewindow.png: the Node window does not show N2"));
        else
          ok = save(nodes->grab(), pictures.filePath(QStringLiteral("nodewindow.png")));
        nodes->close();
      }
    }
    if (ok) {
      auto *types = qobject_cast<viewSectionType *>(window.slot_openSectionTypeView());
      if (!types)
        ok = missing(QStringLiteral("sectiontype.png: the Section Type window did not open"));
      else {
        types->move(0, 0);
        types->slot_setCurrentIndex(QStringLiteral("Frame"));
        if (auto *tabs = types->findChild<QTabWidget *>())
          tabs->setCurrentIndex(0);
        wait(300);
        const QString library = types->libraryField()->currentText();
        if (!types->current() || types->current()->name() != QLatin1String("Frame"))
          ok = missing(QStringLiteral("sectiontype.png: the window does not show \"Frame\""));
        else if (!library.endsWith(QStringLiteral(": ") + portalSections.first()))
          ok = missing(QStringLiteral("sectiontype.png: its Library shows \"%1\", not \"%2\"")
                           .arg(library, portalSections.first()));
        else {
          std::printf("sectiontype.png shows %s\n", qPrintable(library));
          ok = save(types->grab(), pictures.filePath(QStringLiteral("sectiontype.png")));
        }
        types->close();
      }
    }

    if (ok) {
      window.slot_openReportNew();
      auto *reports = topLevel<viewReport>();
      if (!reports)
        ok = missing(QStringLiteral("reports.png: the report window did not open"));
      else {
        reports->move(0, 0);
        reports->resize(900, 700);
        reports->slot_setCurrentIndex(QStringLiteral("Portal"));
        bool previewed = false;
        for (QPushButton *button : reports->findChildren<QPushButton *>())
          if (button->text() == QLatin1String("Preview")) {
            button->click();
            previewed = true;
          }
        wait(1000);
        if (!reports->current() || reports->current()->name() != QLatin1String("Portal"))
          ok = missing(QStringLiteral("reports.png: the report window does not show \"Portal\""));
        else if (!previewed)
          ok = missing(QStringLiteral("reports.png: no \"Preview\" button"));
        else
          ok = save(reports->grab(), pictures.filePath(QStringLiteral("reports.png")));
        reports->close();
      }
    }

    if (ok && window.sheetTabs->count() < 3)
      ok = missing(QStringLiteral("results.png: the portal has %1 sheets, not 3")
                       .arg(window.sheetTabs->count()));
    if (ok) {
      window.sheetTabs->setCurrentIndex(1);
      wait(1500);
      ok = checkSections(window, QStringLiteral("results.png"), portalSections) &&
           save(window.grab(), pictures.filePath(QStringLiteral("results.png")));
    }
    if (ok) {
      window.sheetTabs->setCurrentIndex(2);
      wait(500);
      // A drawing is made looking straight at its plane.
      if (worldWidget *view = window.currentWorldWidget())
        view->slot_takeMeThere(vector3(3, 2.5, 12), vector3(3, 2.5, 0));
      wait(1500);
      const QPixmap cad = drawWithCad(window);
      ok = !cad.isNull() && save(cad, pictures.filePath(QStringLiteral("cad.png")));
      window.sheetTabs->setCurrentIndex(0);
      wait(500);
    }
  }
  window.doc->modified = false;
  window.close();
  if (!ok)
    std::fprintf(stderr, "ormo_screenshot: pictures not all made\n");
  return ok ? 0 : 1;
}
