/*
 * Holds five material values and judges them: E and G alone decide validity and coincidence, while
 * merging compares all five. value and displayFactor share one index order, 0 to 4, on which the
 * loops in canMergeWith and sanityMessages rely.
 */
#include "entities/absmaterial.h"

#include "entities/entitytype.h"
#include "entities/numeric.h"

absMaterial::absMaterial(const QString &name) : abstractEntity(name, entityType::typeMaterial) {}

absMaterial::~absMaterial() = default;

QString absMaterial::typeName() const {
  return QStringLiteral("Material");
}

void absMaterial::clearValues() {
  E = G = density = alpha = Py = 0;
}

double absMaterial::value(int i) const {
  switch (i) {
  case 0:
    return E;
  case 1:
    return G;
  case 2:
    return density;
  case 3:
    return alpha;
  case 4:
    return Py;
  default:
    return 0;
  }
}

double absMaterial::displayFactor(int i) {
  static const double factors[5] = {1e-9, 1e-9, 1, 1e6, 1e-6};
  return i >= 0 && i < 5 ? factors[i] : 1;
}

bool elasticConstantsValid(double E, double G) {
  // The negated form makes NaN fail too. E = 200e9 with G = 80e9 gives nu = 0.25; as both are
  // positive, the upper limit amounts to E <= 3G.
  if (!(E >= 1e5) || !(G >= 1e5))
    return false;
  const double nu = E / (2 * G) - 1;
  return nu >= -1 && nu <= 0.5;
}

bool absMaterial::isValid() const {
  return elasticConstantsValid(E, G);
}

bool absMaterial::isCoincident(const abstractEntity *other) const {
  auto *o = dynamic_cast<const absMaterial *>(other);
  return o && isNegligible(E - o->E, -40) && isNegligible(G - o->G, -40);
}

bool absMaterial::canMergeWith(const abstractEntity *other) const {
  auto *o = dynamic_cast<const absMaterial *>(other);
  if (!o)
    return false;
  for (int i = 0; i < 5; ++i)
    if (!isNegligible(value(i) - o->value(i), -40))
      return false;
  return true;
}

QStringList absMaterial::sanityMessages() const {
  // The limit applies to the scaled value: an alpha of 1.2e-5 becomes 12 and passes, while a zero
  // or negative value is reported.
  for (int i = 0; i < 5; ++i)
    if (value(i) * displayFactor(i) < 0.001)
      return {QStringLiteral("ERR:Material properties are too small")};
  return {};
}
