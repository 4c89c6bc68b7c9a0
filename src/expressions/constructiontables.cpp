// The construction-name tables: each binds the lower-case call names of one
// kind of drawing object to their construction functions. Names are matched
// whole and case-sensitively (the compiler lower-cases what it reads).

#include "expressions/constructions.h"

namespace {
struct binding_t {
  const char *name;
  evaluatorFunctionPtr function;
};

// A miss leaves *function untouched, which findConstruction relies on to tell whether a table knew
// the name. The array size is deduced, so a new row needs no other change.
template <std::size_t N>
void findIn(const binding_t (&table)[N], const QString &name, evaluatorFunctionPtr *function) {
  for (const binding_t &b : table)
    if (name == QLatin1String(b.name)) {
      *function = b.function;
      return;
    }
}

// The opening parenthesis is part of each name, so callers must pass it too. Two names share
// builtinPointP.
const binding_t pointTable[] = {
    {"point:i(", builtinPointP},       {"point:p(", builtinPointP},
    {"point:pp(", builtinPointPp},     {"point:pl(", builtinPointPl},
    {"point:l(", builtinPointL},       {"point:c(", builtinPointC},
    {"point:ixll(", builtinPointIxll}, {"point:ixlc(", builtinPointIxlc},
    {"point:ixcc(", builtinPointIxcc}, {"point:ixln(", builtinPointIxln}};

// "line:pi(" and "line:pp(" share one function; the other rows each have their own.
const binding_t lineTable[] = {
    {"line:c(", builtinLineC},   {"line:pi(", builtinLinePp},   {"line:pp(", builtinLinePp},
    {"line:pl(", builtinLinePl}, {"line:pin(", builtinLinePin}, {"line:l(", builtinLineL},
    {"line:lp(", builtinLineLp}, {"line:ll(", builtinLineLl},   {"line:lin(", builtinLineLin},
    {"line:pc(", builtinLinePc}, {"line:cp(", builtinLineCp},   {"line:lc(", builtinLineLc},
    {"line:cl(", builtinLineCl}, {"line:cc(", builtinLineCc},   {"line:cin(", builtinLineCin}};

// Letter order counts: "circle:ppc(", "circle:pcp(" and "circle:cpp(" are separate rows with
// separate functions, because the lookup does not try permutations.
const binding_t circleTable[] = {
    {"circle:ppn(", builtinCirclePpn}, {"circle:pin(", builtinCirclePin},
    {"circle:pl(", builtinCirclePl},   {"circle:pc(", builtinCirclePc},
    {"circle:ci(", builtinCircleCi},   {"circle:cp(", builtinCircleCp},
    {"circle:cl(", builtinCircleCl},   {"circle:cc(", builtinCircleCc},
    {"circle:ppp(", builtinCirclePpp}, {"circle:ppc(", builtinCirclePpc},
    {"circle:pcp(", builtinCirclePcp}, {"circle:cpp(", builtinCircleCpp},
    {"circle:pcc(", builtinCirclePcc}, {"circle:cpc(", builtinCircleCpc},
    {"circle:ccp(", builtinCircleCcp}, {"circle:ccc(", builtinCircleCcc},
    {"circle:lcc(", builtinCircleLcc}, {"circle:clc(", builtinCircleClc},
    {"circle:ccl(", builtinCircleCcl}, {"circle:lpp(", builtinCircleLpp},
    {"circle:plp(", builtinCirclePlp}, {"circle:ppl(", builtinCirclePpl},
    {"circle:lpc(", builtinCircleLpc}, {"circle:lcp(", builtinCircleLcp},
    {"circle:clp(", builtinCircleClp}, {"circle:plc(", builtinCirclePlc},
    {"circle:pcl(", builtinCirclePcl}, {"circle:cpl(", builtinCircleCpl},
    {"circle:llp(", builtinCircleLlp}, {"circle:lpl(", builtinCircleLpl},
    {"circle:pll(", builtinCirclePll}, {"circle:llc(", builtinCircleLlc},
    {"circle:lcl(", builtinCircleLcl}, {"circle:cll(", builtinCircleCll},
    {"circle:lll(", builtinCircleLll}, {"circle:ppin(", builtinCirclePpin},
    {"circle:pci(", builtinCirclePci}, {"circle:cpi(", builtinCircleCpi},
    {"circle:cci(", builtinCircleCci}, {"circle:pli(", builtinCirclePli},
    {"circle:lpi(", builtinCircleLpi}, {"circle:cli(", builtinCircleCli},
    {"circle:lci(", builtinCircleLci}, {"circle:lli(", builtinCircleLli}};

// Only the listed orders exist: "plane:pl(" and "plane:lp(" are both found, while "plane:np(" has
// no counterpart "plane:pn(".
const binding_t planeTable[] = {{"plane:ppp(", builtinPlanePpp}, {"plane:pl(", builtinPlanePl},
                                {"plane:lp(", builtinPlaneLp},   {"plane:ll(", builtinPlaneLl},
                                {"plane:lc(", builtinPlaneLc},   {"plane:l(", builtinPlaneL},
                                {"plane:c(", builtinPlaneC},     {"plane:n(", builtinPlaneN},
                                {"plane:np(", builtinPlaneNp},   {"plane:nl(", builtinPlaneNl}};

const binding_t dimTable[] = {{"dim:ppp(", builtinDimPpp},
                              {"dim:ppl(", builtinDimPpl},
                              {"dim:cp(", builtinDimCp},
                              {"dim:ci(", builtinDimCi},
                              {"dim:llp(", builtinDimLlp}};

const binding_t textTable[] = {{"text:p(", builtinTextP}, {"text:lp(", builtinTextLp}};
} // namespace

// Splits the choice into 4-bit codes: entries 0 to 3 are the four lowest, entry 4 is their OR,
// entry 5 their XOR and entry 6 the fifth code. For 0x10332 the result is 2, 3, 3, 0, 3, 2, 1.
// Bits from 20 upwards are ignored.
std::array<int, 7> unpackSolutionChoice(int choice) {
  // Shifting an unsigned value keeps negative choices well defined; -1 gives 15 in every plain
  // code and 0 in the XOR.
  const unsigned bits = unsigned(choice);
  std::array<int, 7> u{};
  for (int i = 0; i < 4; ++i)
    u[std::size_t(i)] = int((bits >> (4 * i)) & 0xFu);
  u[4] = u[0] | u[1] | u[2] | u[3];
  u[5] = u[0] ^ u[1] ^ u[2] ^ u[3];
  u[6] = int((bits >> 16) & 0xFu);
  return u;
}

void findPointConstruction(const QString &name, evaluatorFunctionPtr *function) {
  findIn(pointTable, name, function);
}

void findLineConstruction(const QString &name, evaluatorFunctionPtr *function) {
  findIn(lineTable, name, function);
}

void findCircleConstruction(const QString &name, evaluatorFunctionPtr *function) {
  findIn(circleTable, name, function);
}

void findPlaneConstruction(const QString &name, evaluatorFunctionPtr *function) {
  findIn(planeTable, name, function);
}

void findDimConstruction(const QString &name, evaluatorFunctionPtr *function) {
  findIn(dimTable, name, function);
}

// Path names can be of any length, so they are checked by pattern instead of being listed in a
// table. A name that fits neither form leaves *function as it was.
void findInkConstruction(const QString &name, evaluatorFunctionPtr *function) {
  if (name == QLatin1String("ink:c(")) {
    *function = builtinInkC;
    return;
  }
  // "ink:p", then any run of the letters p and c, then "(".
  if (!name.startsWith(QLatin1String("ink:p"), Qt::CaseInsensitive) ||
      !name.endsWith(QLatin1Char('(')))
    return;
  // Skips "ink:" and the final parenthesis but keeps the first p: for "ink:pcp(", of size 8, this
  // is the 3 letters from position 4, "pcp".
  const QStringView letters = QStringView(name).mid(4, name.size() - 5);
  // The letters are only checked here. They do not reach builtinInkPath, which like every built-in
  // receives just the stack.
  for (QChar ch : letters)
    if (ch != QLatin1Char('p') && ch != QLatin1Char('c'))
      return;
  *function = builtinInkPath;
}

void findTextConstruction(const QString &name, evaluatorFunctionPtr *function) {
  findIn(textTable, name, function);
}

// *function must be null on entry, as a value already set ends the search at once. It is still
// null afterwards if no table knows the name.
void findConstruction(const QString &name, evaluatorFunctionPtr *function) {
  using table_t = void (*)(const QString &, evaluatorFunctionPtr *);
  // The order of the tables does not affect the result, since each one accepts only names with its
  // own prefix before the colon.
  for (table_t table :
       {findPointConstruction, findLineConstruction, findCircleConstruction, findPlaneConstruction,
        findDimConstruction, findInkConstruction, findTextConstruction}) {
    if (*function)
      return;
    table(name, function);
  }
}
