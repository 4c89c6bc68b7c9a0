// What the program assumes of a module that does not offer an operation:
// nothing to run, no solutions, no nodes or elements, no sections.

#include "entities/analysisinterface.h"
#include "entities/vectors.h"

// Ignores the request and returns at once. Having a body here, unlike isIdle, requestStop and
// clearSolution, which are pure, it lets a module that only generates sections leave it alone.
void analysis_interface::runAnalysis(int) {}

// ---------------------------------------------------------------- a module without solutions

objMember *analysis_interface::memberByIndex(int) const {
  // Callers must test for null before using the member.
  return nullptr;
}
int analysis_interface::nodeIndex(const objNode *) const {
  // Index 0 is a real node, so a node that is not found has to answer -1.
  return -1;
}
int analysis_interface::memberIndex(const objMember *) const {
  // Members and sub-members share one index space starting at 0, hence -1 here too.
  return -1;
}
const std::vector<objMember *> *analysis_interface::subMembers(const objMember *) const {
  // Null says the member is not divided, so the caller works with the member itself.
  return nullptr;
}
double analysis_interface::memberLength(int) const {
  return 0.0;
}
void analysis_interface::nodeDisplacement(int, int, vector6 &out) const {
  // Overwrites the whole buffer, so a vector reused between calls keeps nothing of an earlier
  // node.
  out = vector6();
}
void analysis_interface::subMemberEndDisplacements(int, int, vector6 &endA, vector6 &endB) const {
  endA = vector6();
  endB = vector6();
}
// The displacement is changed in place by a module that needs another form; doing nothing passes
// the deflection on as it was computed.
void analysis_interface::adjustDisplacement(int, int, vector6 &) const {}
// Only the forces are reset. The displacement keeps what the caller put in, so it must be set
// before the call.
void analysis_interface::resultsAt(int, int, double, vector6 &forces, vector6 &) const {
  forces = vector6();
}
double analysis_interface::stressOf(int, const vector6 &) const {
  return 0.0;
}

// ---------------------------------------------------------------- a module without sections

bool analysis_interface::generateOpenSection(section_generator_output_t &, double, double, double,
                                             double, double, double, double, double) {
  // The output is left untouched on refusal, as in the three generators below: read it only after
  // true.
  return false;
}
bool analysis_interface::generateRectangularHollowSection(section_generator_output_t &, double,
                                                          double, double, double) {
  return false;
}
bool analysis_interface::generateEllipticalSection(section_generator_output_t &, double, double,
                                                   double) {
  return false;
}
bool analysis_interface::generateFromPolygons(section_generator_output_t &, const polygonList_t &) {
  return false;
}

// ---------------------------------------------------------------- a module without a solution to
// collect

int analysis_interface::nodeCount() const {
  // With a count of 0, a loop over the nodes makes no pass and the per-node queries are not
  // reached from it.
  return 0;
}
int analysis_interface::elementCount() const {
  return 0;
}
objNode *analysis_interface::nodeAt(int) const {
  return nullptr;
}
bool analysis_interface::isSupported(int) const {
  return false;
}
bool analysis_interface::isHiddenElement(int) const {
  return false;
}
double analysis_interface::reactionComponent(int, int, int) const {
  return 0.0;
}
double analysis_interface::displacementComponent(int, int, int) const {
  return 0.0;
}
void analysis_interface::endForces(int, int, vector12 &out) const {
  out = vector12();
}
double analysis_interface::modeFrequency(int) const {
  return 0.0;
}
double analysis_interface::modeAmplitude(int) const {
  return 0.0;
}
double analysis_interface::modeTotalMass(int) const {
  return 0.0;
}
vector6 analysis_interface::modeEffectiveMasses(int) const {
  return vector6();
}
double analysis_interface::modeShapeComponent(int, int, int) const {
  return 0.0;
}
std::vector<int> analysis_interface::forcedNodes(int) const {
  // An empty list fits the zero frequencyCount below: neither loop over forced results has
  // anything to visit.
  return {};
}
int analysis_interface::frequencyCount(int) const {
  return 0;
}
double analysis_interface::frequencyAt(int, int) const {
  return 0.0;
}
double analysis_interface::forcedDisplacement(int, int, int, int) const {
  return 0.0;
}
double analysis_interface::forcedVelocity(int, int, int, int) const {
  return 0.0;
}
double analysis_interface::forcedAcceleration(int, int, int, int) const {
  return 0.0;
}
int analysis_interface::responseCount(int) const {
  return 0;
}
void analysis_interface::responseAt(int, int, responseBuffers_t &out) const {
  // A fresh buffer has node -1, which gives no row, and three empty series, so a reused buffer
  // does not carry over the previous response.
  out = responseBuffers_t();
}
int analysis_interface::weightedResponseCount(int) const {
  return 0;
}
void analysis_interface::weightedResponseAt(int, int, responseBuffers_t &out) const {
  out = responseBuffers_t();
}
std::vector<int> analysis_interface::footfallNodes(int) const {
  return {};
}
int analysis_interface::footfallCount(int) const {
  return 0;
}
void analysis_interface::footfallAt(int, int, footfall_t &out) const {
  // Node and both critical nodes become -1, so neither kind of row is made from the zero peaks.
  out = footfall_t();
}
