#pragma once
// What the program asks of an outside analysis module. No analysis module
// ships with the program: the analysis thread holds only the program's own
// section property generator (sectionproperties.h), which offers no
// analysis, so every wait for the analysis is skipped and requests complete
// at once. The result
// operations answer as a module without solutions would (no member, no
// sub-members, no nodes, zeros), so a module needs override only what it
// offers. The section operations refuse (false) unless the module offers
// the section property generator.

#include <vector>

class objMember;
class objNode;
class vector2;
class vector6;
class vector12;

class analysis_interface {
public:
  // What the section property generator returns, SI units throughout.
  struct section_generator_output_t {
    double width = 0; // minor axis extent, m
    double depth = 0; // major axis extent, m
    double Ixx = 0;   // m^4
    double Iyy = 0;   // m^4
    double J = 0;     // torsion constant, m^4
    double area = 0;  // m^2
    double Zxx = 0;   // elastic moduli, m^3
    double Zyy = 0;
    double Sxx = 0; // plastic moduli, m^3
    double Syy = 0;
    double flange = 0; // flange thickness, m
    double web = 0;    // web thickness, m
  };
  using polygonList_t = std::vector<std::vector<vector2>>;

  virtual ~analysis_interface() = default;
  // False for a module that only generates section properties: the program
  // then behaves as without a module wherever an analysis is concerned.
  virtual bool offersAnalysis() const { return true; }
  // Runs the analysis; the analysis thread passes -3.
  virtual void runAnalysis(int request);
  // True when no analysis is running.
  virtual bool isIdle() const = 0;
  // Asks a running analysis (or a section generation running on another
  // thread) to stop; true once it has. Callers ask again until it is true.
  virtual bool requestStop() = 0;
  // Forgets the solution; called after the stored results were emptied.
  virtual void clearSolution() = 0;

  // The section property generator, synchronous on the calling thread; true
  // when `out` was filled. Dimensions in metres.
  virtual bool generateOpenSection(section_generator_output_t &out, double topWidth,
                                   double topThickness, double depth, double webThickness,
                                   double bottomWidth, double bottomThickness, double topOffset,
                                   double bottomOffset);
  virtual bool generateRectangularHollowSection(section_generator_output_t &out, double width,
                                                double depth, double sideWall,
                                                double topBottomWall);
  virtual bool generateEllipticalSection(section_generator_output_t &out, double semiMajor,
                                         double semiMinor, double wall);
  // Polygons (triangles and quadrilaterals of a mesh, corners in order, the
  // first not repeated) in metres; runs on a pool thread.
  virtual bool generateFromPolygons(section_generator_output_t &out, const polygonList_t &polygons);

  // Member results along a member. "Solution" is a case's solution index;
  // members and sub-members (the parts the module divided a member into)
  // share one index space (the element indexes below).
  virtual objMember *memberByIndex(int index) const;
  virtual int nodeIndex(const objNode *node) const;
  virtual int memberIndex(const objMember *member) const;
  // The consecutive sub-members from end A to end B, or null when the member
  // is not divided. The list belongs to the module.
  virtual const std::vector<objMember *> *subMembers(const objMember *member) const;
  virtual double memberLength(int index) const;
  virtual void nodeDisplacement(int solution, int node, vector6 &out) const;
  virtual void subMemberEndDisplacements(int solution, int member, vector6 &endA,
                                         vector6 &endB) const;
  // Converts, in place, a deflection computed for a point of the member into
  // the form that resultsAt takes.
  virtual void adjustDisplacement(int solution, int member, vector6 &displacement) const;
  // Actions (N, N m) and displacements (m, rad) at a fraction of an element.
  virtual void resultsAt(int solution, int member, double fraction, vector6 &forces,
                         vector6 &displacement) const;
  virtual double stressOf(int member, const vector6 &forces) const;

  // What a solved case hands over (the collection of results). Nodes and
  // elements are numbered 0 up to their counts.
  virtual int nodeCount() const;
  virtual int elementCount() const;
  virtual objNode *nodeAt(int node) const;
  virtual bool isSupported(int node) const;
  // An element that gets no rows of its own (a sub-member).
  virtual bool isHiddenElement(int element) const;
  // Component 0 to 5: Fx Fy Fz Mx My Mz; dx dy dz rx ry rz.
  virtual double reactionComponent(int solution, int node, int component) const;
  virtual double displacementComponent(int solution, int node, int component) const;
  // The twelve end actions: end A's six, then end B's.
  virtual void endForces(int solution, int element, vector12 &out) const;
  // Natural modes.
  virtual double modeFrequency(int solution) const;
  virtual double modeAmplitude(int solution) const;
  virtual double modeTotalMass(int solution) const;
  virtual vector6 modeEffectiveMasses(int solution) const;
  virtual double modeShapeComponent(int solution, int node, int component) const;
  // Forced vibration: the nodes answered, per frequency k.
  virtual std::vector<int> forcedNodes(int solution) const;
  virtual int frequencyCount(int solution) const;
  virtual double frequencyAt(int solution, int k) const;
  virtual double forcedDisplacement(int solution, int k, int node, int component) const;
  virtual double forcedVelocity(int solution, int k, int node, int component) const;
  virtual double forcedAcceleration(int solution, int k, int node, int component) const;
  // One time-history response; a node of -1 gives no row, missing values
  // count as 0.
  struct responseBuffers_t {
    int node = -1;
    double time = 0.0; // s
    std::vector<double> displacements, velocities, accelerations;
  };
  virtual int responseCount(int solution) const;
  virtual void responseAt(int solution, int i, responseBuffers_t &out) const;
  virtual int weightedResponseCount(int solution) const;
  virtual void weightedResponseAt(int solution, int i, responseBuffers_t &out) const;
  // Footfall: a node of -1 gives no row, a critical node of -1 no row of
  // that kind.
  struct footfall_t {
    int node = -1;
    int firstCritical = -1;
    double firstFrequency = 0.0, firstPeak = 0.0, firstRms = 0.0, firstPerception = 0.0;
    int secondCritical = -1;
    double secondFrequency = 0.0, secondPeak = 0.0, secondPerception = 0.0;
  };
  virtual std::vector<int> footfallNodes(int solution) const;
  virtual int footfallCount(int solution) const;
  virtual void footfallAt(int solution, int i, footfall_t &out) const;
};
