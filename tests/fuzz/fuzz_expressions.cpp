// Fuzz target for the formula language. The bytes are compiled as a formula
// over a model that holds one of everything (so that names, entity
// references and their properties resolve) and evaluated. The text the
// expression keeps must compile and evaluate the same when it is read
// again, and freezing it (its values written as numbers) must keep every
// value.

#include "fuzzsupport.h"
#include "model_sampler.h"

#include "document/document.h"
#include "document/entityupdate.h"
#include "expressions/absexpression.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {
document *model = nullptr;

// Equal values, or both not a number: -0 written as "0" reads back as 0,
// which is the same value.
bool sameValues(const std::vector<double> &a, const std::vector<double> &b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](double x, double y) { return x == y || (std::isnan(x) && std::isnan(y)); });
}

[[noreturn]] void fail(const char *what, const absExpression &a, const absExpression &b) {
  fprintf(stderr, "%s\n--- first: %s -> %s\n--- second: %s -> %s\n", what,
          qPrintable(a.formulaText()), qPrintable(a.valueText()), qPrintable(b.formulaText()),
          qPrintable(b.valueText()));
  abort();
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv) {
  ormofuzz::startApplication(argc, argv);
  model = new document;
  fillEveryKind(*model);
  entityUpdater().flushPendingUpdates();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), int(size));
  {
    absExpression e;
    e.setFormula(text);
    const std::vector<double> values = e.values();
    e.valueText();
    absExpression again;
    again.setFormula(e.formulaText());
    const std::vector<double> valuesAgain = again.values();
    if (again.formulaText() != e.formulaText() || again.isCompiled() != e.isCompiled() ||
        again.isValid() != e.isValid() || !sameValues(valuesAgain, values))
      fail("a formula read back gives a different expression", e, again);
    // Freezing writes the values as numbers: they must come back exactly.
    if (e.isCompiled() && e.isValid() && !values.empty() &&
        std::all_of(values.begin(), values.end(), [](double v) { return std::isfinite(v); })) {
      absExpression frozen;
      frozen.setFormula(e.formulaText());
      frozen.removeParametrics();
      const std::vector<double> valuesFrozen = frozen.values();
      if (!frozen.isCompiled() || !frozen.isValid() || !sameValues(valuesFrozen, values))
        fail("a frozen formula lost its values", e, frozen);
    }
  }
  entityUpdater().flushPendingUpdates();
  ormofuzz::settleEvents();
  return 0;
}
