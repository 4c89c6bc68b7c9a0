/*
 * Builds a chain of members on nodes and gives it made-up results in two sets. Nodes come first,
 * then the members that join neighbours, then for each set the displacements, reactions and member
 * forces that point to them. With inLoadcases the results go to a loadcase that the combination
 * takes in with factor 1, otherwise straight to the combination. The values follow from the index
 * and the set's number, so a test can work out what to expect.
 */
#include "reportframe.h"

#include "document/document.h"
#include "document/entityupdate.h"
#include "entities/abssectype.h"
#include "entities/groupcombination.h"
#include "entities/groupgroup.h"
#include "entities/grouploadcase.h"
#include "entities/objmember.h"
#include "entities/objnode.h"
#include "entities/resultrows.h"
#include "models/modelcombination.h"
#include "models/modelloadcase.h"
#include "models/modelmiscshells.h"
#include "models/structuremodels.h"

#include <algorithm>
#include <vector>

void fillReportFrame(document &doc, int nameLength, int members, bool inLoadcases) {
  auto name = [nameLength](const char *prefix, int i) {
    // With a length of 6, node 1 is "N1xxxx"; a name already longer is not cut.
    QString text = QLatin1String(prefix) + QString::number(i);
    return text + QString(std::max<qsizetype>(0, nameLength - text.size()), QChar(u'x'));
  };
  groupGroup *all = doc.groupModel->createEntity(QStringLiteral("All"));
  std::vector<objNode *> nodes;
  // Runs to members inclusive, because member i needs nodes i and i + 1.
  for (int i = 0; i <= members; ++i) {
    objNode *n = doc.nodeModel->createEntity(name("N", i + 1));
    n->setPosition(vector3(1.5 * i, 0.25 * i, 3.0 * (i % 3)));
    n->joinGroup(all);
    nodes.push_back(n);
  }
  // Summed into a combination are the results of members with axes and a
  // section.
  absSecType *type =
      inLoadcases ? doc.sectionTypeModel->createEntity(QStringLiteral("T1")) : nullptr;
  std::vector<objMember *> bars;
  for (int i = 0; i < members; ++i) {
    objMember *m = doc.memberModel->createEntity(name("M", i + 1));
    m->setNodeA(nodes[std::size_t(i)]);
    m->setNodeB(nodes[std::size_t(i + 1)]);
    m->joinGroup(all);
    if (type) {
      memberAxis_t z;
      z.mode = memberAxis_t::modeZ;
      m->setAxis(z);
      m->setSectionType(type);
    }
    bars.push_back(m);
  }
  for (int c = 1; c <= 2; ++c) {
    groupCombination *combination =
        doc.combinationModel->createEntity(QStringLiteral("C%1").arg(c));
    groupResult *results = combination;
    if (inLoadcases) {
      groupLoadcase *loadcase = doc.loadcaseModel->createEntity(QStringLiteral("L%1").arg(c));
      combination->setFactor(loadcase, 1, false);
      results = loadcase;
    }
    for (std::size_t i = 0; i < nodes.size(); ++i) {
      auto *d = new abstractDisplacement;
      d->node = nodes[i];
      // Node index 2 in the second set moves by 0.004, -0.004 and 0.001.
      d->offset = vector3(0.001 * double(i) * c, -0.002 * double(i), 0.0005 * c);
      d->rotation = vector3(1e-4 * double(i), 2e-4 * c, -3e-4);
      results->addDisplacement(d, inLoadcases);
      // Indexes 0, 4, 8 and so on get a reaction, which makes four for the default 12 members.
      if (i % 4 != 0)
        continue;
      auto *r = new abstractReaction;
      r->node = nodes[i];
      r->force = vector3(1000.0 * double(i), -10500.0 * c, 2500.0);
      r->moment = vector3(-1250.0 * c, 300.0 * double(i), 12.5);
      results->addReaction(r, inLoadcases);
    }
    for (objMember *m : bars) {
      auto *f = new abstractFEM;
      f->member = m;
      // Three stations: the first gets 1000 to 6000 times c, the middle one stays zero, and the
      // last has only its second component set.
      f->actions.assign(3, vector6());
      for (int k = 0; k < 6; ++k)
        f->actions[0][k] = 1000.0 * (k + 1) * c;
      f->actions[2][1] = 10500.0 * c;
      f->stress.assign(3, -1.25e6 * c);
      if (inLoadcases) // a loadcase's forces are summed with their deflections
        f->deflections.assign(3, vector6());
      results->addMemberForce(f, inLoadcases);
    }
  }
  // Done once everything is linked, so that no update is left pending for the caller.
  entityUpdater().flushPendingUpdates();
}
