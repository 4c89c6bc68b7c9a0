#include "entities/objdof.h"

#include "entities/entitytype.h"
#include "entities/numeric.h"

#include <QImage>

// The icons live in the library's resource file, which a static library must
// register before the first use (outside any namespace, as the macro needs).
static bool initResources() {
  Q_INIT_RESOURCE(resources);
  return true;
}

static void registerResources() {
  static const bool registered = initResources();
  Q_UNUSED(registered);
}

namespace {
// The two icons of a support type, decoded and converted once for the whole
// run and shared: a file may bring a support type for every restraint, and
// decoding them anew took as long as the rest of making one.
struct dofIcons_t {
  glImage_t node, member;
  dofIcons_t() {
    registerResources();
    node.setImage(QImage(QStringLiteral(":/render-dof-node.png")));
    member.setImage(QImage(QStringLiteral(":/render-dof-member.png")));
  }
};

const dofIcons_t &dofIcons() {
  static const dofIcons_t icons;
  return icons;
}
} // namespace

objDOF::objDOF(const QString &name) : object(name, entityType::typeDOF) {
  initialise();
}

objDOF::~objDOF() {
  nodeIcon.release();
  memberIcon.release();
}

QString objDOF::typeName() const {
  return QStringLiteral("DOF");
}

bool objDOF::isWorldObject() const {
  return false;
}

void objDOF::initialise() {
  restrained = 0;
  springs = vector3();
  rotationalSprings = vector3();
  hasSprings = false;
  nodeIcon.share(dofIcons().node);
  memberIcon.share(dofIcons().member);
}

double objDOF::springRate(int direction) const {
  return direction < 3 ? springs[direction] : rotationalSprings[direction - 3];
}

void objDOF::setSpringRate(int direction, double rate) {
  if (direction < 0 || direction > 5)
    return;
  if (direction < 3)
    springs[direction] = rate;
  else
    rotationalSprings[direction - 3] = rate;
}

void objDOF::updateHasSprings() {
  hasSprings = false;
  for (int i = 0; i < 6; ++i)
    if (!isRestrained(i) && !isNegligible(springRate(i), -40)) {
      hasSprings = true;
      return;
    }
}

bool objDOF::isCoincident(const abstractEntity *other) const {
  auto *o = dynamic_cast<const objDOF *>(other);
  return o && o->restrained == restrained;
}

bool objDOF::canMergeWith(const abstractEntity *other) const {
  if (!isCoincident(other))
    return false;
  auto *o = static_cast<const objDOF *>(other);
  for (int i = 0; i < 6; ++i)
    if (!isNegligible(springRate(i) - o->springRate(i), -40))
      return false;
  return true;
}

QString objDOF::entityInfoHtml(int pickedPart) const {
  static const char *const directions[6] = {" X", " Y", " Z", " Rx", " Ry", " Rz"};
  static const char *const labels[6] = {"Kx", "Ky", "Kz", "Krx", "Kry", "Krz"};
  QString text = object::entityInfoHtml(pickedPart);
  text += QStringLiteral("<br><span style='white-space:pre'>Restrained:");
  for (int i = 0; i < 6; ++i)
    text += isRestrained(i) ? QLatin1String(directions[i]) : QLatin1String(" -");
  text += QStringLiteral("</span>");
  if (hasSprings) {
    QStringList lines;
    for (int i = 0; i < 6; ++i)
      lines << QStringLiteral("%1: %2 %3")
                   .arg(QLatin1String(labels[i]))
                   .arg(springRate(i) * 0.001, 0, 'f', 3)
                   .arg(i < 3 ? QStringLiteral("kN/m") : QStringLiteral("kN/rad"));
    text += QStringLiteral("<pre>") + lines.join(QStringLiteral("<br>")) + QStringLiteral("</pre>");
  }
  return text;
}

void objDOF::drawPickable(worldWidget *) {}
void objDOF::draw(worldWidget *) {}

void objDOF::drawNodeIcon(double x, double y, double z) const {
  nodeIcon.draw(x, y, z, true);
}

void objDOF::drawMemberIcon(double x, double y, double z) const {
  memberIcon.draw(x, y, z, true);
}
