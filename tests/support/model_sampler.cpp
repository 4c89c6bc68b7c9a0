#include "model_sampler.h"

#include "document/document.h"
#include "document/entityupdate.h"
#include "entities/abscamera.h"
#include "entities/absmaterial.h"
#include "entities/abssection.h"
#include "entities/abssectype.h"
#include "entities/abssheet.h"
#include "entities/groupcombination.h"
#include "entities/groupdynamic.h"
#include "entities/groupgroup.h"
#include "entities/grouploadcase.h"
#include "entities/objdof.h"
#include "entities/objmember.h"
#include "entities/objnode.h"
#include "entities/resultrows.h"
#include "entities/viewpoint.h"
#include "expressions/absexpression.h"
#include "models/displaysettings.h"
#include "models/modelcombination.h"
#include "models/modelexpression.h"
#include "models/modelfootfall.h"
#include "models/modelforcing.h"
#include "models/modelloadcase.h"
#include "models/modelloads.h"
#include "models/modelmasscase.h"
#include "models/modelmiscshells.h"
#include "models/modelnaturalmode.h"
#include "models/modelsheetshells.h"
#include "models/modelswaycase.h"
#include "models/structuremodels.h"

#include <QIODevice>
#include <QImage>

// One of everything, with values that six digits would lose.
void fillEveryKind(document &d) {
  absExpression *span = d.expressionModel->createEntity("span");
  span->setFormula("12.5");
  absResource *logo = d.resourceModel->createEntity("logo & co");
  QImage image(4, 3, QImage::Format_ARGB32);
  image.fill(QColor(255, 0, 0));
  logo->setImage(image);
  absTitle *title = d.titleModel->createEntity("block");
  title->appendEntry("first");
  title->appendEntry("second <line>");
  title->setImage(logo);
  absStyle *style = d.styleModel->createEntity("house");
  style->setDefaults();
  style->setPattern({2, 1.3});
  style->inkWidth = 0.4;
  absReport *report = d.reportModel->createEntity("summary");
  report->appendEntry("heading\n  indented");

  objDOF *pin = d.dofModel->createEntity("pin");
  pin->restrained = 7;
  pin->setSpringRate(0, 1234);
  pin->updateHasSprings();
  absMaterial *steel = d.materialModel->createEntity("steel");
  steel->E = 2.1e11;
  steel->G = 8.1e10;
  steel->density = 7850;
  steel->alpha = 1.2e-5;
  steel->Py = 2.75e8;
  absSectionShape *tube = d.sectionShapeModel->createEntity("tube");
  absSectionShape::surface_t face;
  face.corner[1] = vector3(1, 0, 0);
  face.corner[2] = vector3(1, 1, 0);
  face.corner[3] = vector3(0, 1, 0);
  face.normal = vector3(0, 0, 1);
  tube->surfaces.push_back(face);
  tube->cylinders.push_back({0.5, 0.25, 1});
  absSection *ub = d.sectionModel->createEntity("UB 203x133x25");
  ub->setMaterial(steel);
  ub->setShape(tube);
  ub->Ixx = 2.3403e-5;
  ub->Iyy = 3.0782e-6;
  ub->J = 5.96e-8;
  ub->area = 0.00321;
  ub->dX = 0.2032;
  ub->dY = 0.1332;
  absSecType *beam = d.sectionTypeModel->createEntity("beam");
  beam->setSection(ub);
  beam->setFlip(2);
  absSecType *custom = d.sectionTypeModel->createEntity("custom");
  custom->setE(2e11);
  custom->setArea(0.01);
  custom->generator.kind = absSecType::generator_t::kindCustom;
  custom->generator.cad = "M 0 0 L 1 <1>";

  objNode *n1 = d.nodeModel->createEntity("n1");
  n1->setPosition(vector3(1234.5678, 0, 0));
  n1->setDOF(pin);
  objNode *n2 = d.nodeModel->createEntity("n2");
  n2->setPosition(vector3(0, 0, 3));
  objNode *n3 = d.nodeModel->createEntity("n-3");
  n3->setPosition(vector3(5, 5, 0));
  objMember *m1 = d.memberModel->createEntity("m1");
  m1->setNodeA(n1);
  m1->setNodeB(n2);
  memberAxis_t z;
  z.mode = memberAxis_t::modeZ;
  m1->setAxis(z);
  m1->setDofA(pin);
  m1->setSectionType(beam);
  objMember *m2 = d.memberModel->createEntity("m2");
  m2->setNodeA(n2);
  m2->setNodeB(n3);
  memberAxis_t towards;
  towards.mode = memberAxis_t::modeNode;
  towards.node = n1;
  m2->setAxis(towards);
  m2->setSectionType(custom);

  objNodeLoad *nl = d.nodeLoadModel->createEntity("nl1");
  nl->setNode(n1);
  nl->setLinear(vector3(150, 0, -201));
  nl->setMoment(vector3(0, 12, 0));
  objNodeLoad *nlx = d.nodeLoadModel->createEntity("nl2");
  nlx->setNode(n2);
  nlx->setLinear(vector3(1, 2, 3));
  nlx->setExpressionText("10, 0, 0, 0, 0, 0");
  objDistLoad *dl = d.distLoadModel->createEntity("dl1");
  dl->setMember(m1);
  dl->localAxes = true;
  dl->shape = 1;
  dl->from = -0.25;
  dl->to = -1;
  dl->setLinearA(vector3(0, 0, -5000));
  dl->setLinearB(vector3(0, 0, -5000));
  dl->setTorsionB(30);
  dl->link->setAnnotation("wind <west> & rain");
  objSettlement *st = d.settlementModel->createEntity("st1");
  st->setNode(n2);
  st->setOffset(vector3(0, 0, -0.0125));
  objLOF *lof = d.lofModel->createEntity("lf1");
  lof->setMember(m1);
  lof->setDelta(0.0012);
  objThermal *th = d.thermalModel->createEntity("th1");
  th->setMember(m2);
  th->setTa(12.3);
  th->setTb(-5);
  th->setDtmajor(1.5);

  groupLoadcase *dead = d.loadcaseModel->createEntity("dead");
  groupLoadcase *live = d.loadcaseModel->createEntity("live, roof - west");
  live->usage = groupLoadcase::usageAnnotation;
  live->sortable = false;
  live->lofColour.setRgba(0x80FF0000u);
  nl->joinLoadcase(dead);
  nlx->joinLoadcase(dead);
  dl->joinLoadcase(dead);
  st->joinLoadcase(dead);
  nl->joinLoadcase(live);
  lof->joinLoadcase(live);
  th->joinLoadcase(live);
  groupSwaycase *sway = d.swaycaseModel->createEntity("sway");
  sway->interpret = 1;
  sway->fromX = 2;
  sway->setFactor(dead, 0.123456789);
  groupMasscase *mass = d.masscaseModel->createEntity("mass");
  mass->setFactor(dead, 1);
  mass->setFactor(live, 0.3);
  groupCombination *uls = d.combinationModel->createEntity("ULS");
  uls->setSecondOrder(true);
  uls->setFactor(dead, 1.35, false);
  uls->setFactor(live, 1.5, false);
  groupGroup *g = d.groupModel->createEntity("floor");
  n1->joinGroup(g);
  n2->joinGroup(g);
  m1->joinGroup(g);
  g->setTexture(logo);
  // A loaded model always has a sheet: one of its own keeps the text.
  d.sheetModel->createEntity("plan");
  entityUpdater().flushPendingUpdates();
}

namespace {
vector6 six(double a, double b, double c, double d, double e, double f) {
  vector6 v;
  const double x[6] = {a, b, c, d, e, f};
  for (int i = 0; i < 6; ++i)
    v[i] = x[i];
  return v;
}

template <typename T> T *named(modelBaseclass_statics *m, const char *name) {
  return static_cast<T *>(m->findByName(QString::fromUtf8(name)));
}
} // namespace

void addSampleViews(document &d) {
  auto *n1 = named<objNode>(d.nodeModel, "n1");
  auto *n2 = named<objNode>(d.nodeModel, "n2");
  auto *floor = named<groupGroup>(d.groupModel, "floor");
  absCamera *fixed = d.cameraModel->createEntity("cam, fixed-1");
  fixed->setPosition(vector3(1.5, -2, 1234.567));
  fixed->setFocus(vector3(0, 0, 1));
  absCamera *byNodes = d.cameraModel->createEntity("by nodes");
  byNodes->setMode(absCamera::modeNodes);
  byNodes->setPositionNode(n1);
  byNodes->setFocusNode(n2);
  absCamera *lost = d.cameraModel->createEntity("nodes gone");
  lost->setMode(absCamera::modeNodes);
  absCamera *flight = d.cameraModel->createEntity("flight");
  flight->setMode(absCamera::modeGroups);
  flight->setPositionGroup(floor);
  flight->setFocusGroup(floor);
  flight->setPeriod(2.5);

  absSheet *plan = named<absSheet>(d.sheetModel, "plan");
  auto view = std::make_shared<viewpoint_t>();
  plan->setViewpoint(view);
  view->setCamera(fixed);
  view->distance = 12.3f;
  view->centre = vector3(1.25, -2, 1e-7);
  view->orientation =
      matrix3x3::fromRows(vector3(0.6, 0.8, 0), vector3(-0.8, 0.6, 0), vector3(0, 0, 1));
  plan->setPaperFormat("A3 Landscape");
  absSheet *side = d.sheetModel->createEntity("side, east-1");
  side->position = 1;
  side->setPaperWidth(300);
  side->setPaperHeight(200);
  side->setTitleBlock(named<absTitle>(d.titleModel, "block"));
  side->setViewpoint(std::make_shared<viewpoint_t>());
  side->viewpoint()->setCamera(flight);
  displaySettings::sources_t sources;
  sources.models[displaySettings::listGroups] = d.groupModel;
  sources.models[displaySettings::listLoadcases] = d.loadcaseModel;
  sources.models[displaySettings::listCombinations] = d.combinationModel;
  sources.models[displaySettings::listNaturalModes] = d.naturalModeModel;
  sources.models[displaySettings::listStyles] = d.styleModel;
  auto settings = std::make_shared<displaySettings>(sources, false);
  settings->fromSettingsText(displaySettings::settingsTextOf(
      {"nodes", "members", "group,1:floor", "loadcase:dead", "combination:ULS", "style:house",
       "fog:250,8", "stressScale:5e6"}));
  side->settings = settings;
  entityUpdater().flushPendingUpdates();
}

void addSampleDynamics(document &d) {
  auto *dead = named<groupLoadcase>(d.loadcaseModel, "dead");
  auto *mass = named<groupMasscase>(d.masscaseModel, "mass");
  auto *floor = named<groupGroup>(d.groupModel, "floor");
  groupNaturalMode *first = d.naturalModeModel->createEntity("first");
  first->modeNumber = 2;
  first->setMasscase(mass);
  first->selfWeightFactor = 0.85;
  groupForcing *walk = d.forcingModel->createEntity("walk, slow");
  forcingRecord_t r;
  r.target = dead;
  r.factor = -1.25;
  r.beginTimes = {0.5, 2};
  r.sustain = 3;
  r.applications = 2;
  walk->setForcing(r);
  walk->baseFrequency = 2.5;
  walk->setMasscase(mass);
  walk->setNodesGroup(floor);
  groupFootfall *steps = d.footfallModel->createEntity("footfall-a");
  steps->setFactor(dead, 1);
  steps->lowFrequency = 1.5;
  steps->highFrequency = 8;
  steps->setMasscase(mass);
  steps->setNodesGroup(floor);
  entityUpdater().flushPendingUpdates();
}

void addSampleResults(document &d) {
  auto *dead = named<groupLoadcase>(d.loadcaseModel, "dead");
  auto *uls = named<groupCombination>(d.combinationModel, "ULS");
  auto *n1 = named<objNode>(d.nodeModel, "n1");
  auto *n2 = named<objNode>(d.nodeModel, "n2");
  auto *m1 = named<objMember>(d.memberModel, "m1");
  auto *a = new abstractDisplacement;
  a->node = n1;
  a->offset = vector3(1e-3, -2.5e-4, 1.0 / 3);
  dead->addDisplacement(a, true);
  auto *b = new abstractDisplacement;
  b->node = n2;
  b->rotation = vector3(0, 1e-9, 0);
  dead->addDisplacement(b, true);
  auto *r = new abstractReaction;
  r->node = n1;
  r->force = vector3(1000, 2000, -3000);
  dead->addReaction(r, true);
  auto *f = new abstractFEM;
  f->member = m1;
  for (int s = 0; s < 3; ++s) {
    f->actions.push_back(six(s * 0.1, 1, 2, 3, 4, 5));
    f->deflections.push_back(six(0, 0, s * 1e-4, 0, 0, 0));
  }
  dead->addMemberForce(f, true);
  auto *u = new abstractDisplacement;
  u->node = n2;
  u->offset = vector3(0, 0, -0.002);
  uls->addDisplacement(u, true);
  d.resultsExist = true;
}

void addSampleModeResults(document &d) {
  auto *live = named<groupLoadcase>(d.loadcaseModel, "live, roof - west");
  auto *first = named<groupNaturalMode>(d.naturalModeModel, "first");
  auto *n2 = named<objNode>(d.nodeModel, "n2");
  auto *l = new abstractDisplacement;
  l->node = n2;
  l->offset = vector3(0, 1.0 / 7, 0);
  live->addDisplacement(l, true);
  first->frequency = 3.25;
  auto *o = new abstractOscillation;
  o->node = n2;
  o->offset = vector3(0.5, 0, 0);
  first->addOscillation(o);
  first->indexOscillations();
  d.resultsExist = true;
}

void addPortal(document &d, int members) {
  auto *structure = static_cast<groupGroup *>(d.groupModel->rowEntity(0));
  const struct {
    const char *name;
    double x, y;
  } corners[] = {{"N1", 0, 0}, {"N2", 0, 4}, {"N3", 6, 4}, {"N4", 6, 0}};
  std::vector<objNode *> nodes;
  for (const auto &c : corners) {
    objNode *n = d.nodeModel->createEntity(QString::fromLatin1(c.name));
    n->setPosition(vector3(c.x, c.y, 0));
    n->joinGroup(structure);
    nodes.push_back(n);
  }
  auto *type = static_cast<absSecType *>(d.sectionTypeModel->entityAt(0));
  memberAxis_t z;
  z.mode = memberAxis_t::modeZ;
  for (int k = 0; k < members && k < 3; ++k) {
    objMember *m = d.memberModel->createEntity(QStringLiteral("M%1").arg(k + 1));
    m->setNodeA(nodes[std::size_t(k)]);
    m->setNodeB(nodes[std::size_t(k + 1)]);
    m->setAxis(z);
    m->setSectionType(type);
    m->joinGroup(structure);
  }
  entityUpdater().flushPendingUpdates();
}
