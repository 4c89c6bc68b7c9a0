#pragma once
// What the program asks of an outside analysis module. No module ships with
// the program: the analysis thread's interface pointer stays null, every wait
// for the analysis is skipped and requests complete at once. The member
// result operations answer as a module without solutions would (no member,
// no sub-members, zeros), so a module that offers no member results needs
// not override them. The section operations refuse (false) unless the
// module offers the section property generator.

#include <vector>

class objMember;
class objNode;
class vector2;
class vector6;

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
  // Asks a section generation running on another thread to give up soon.
  // Called on the GUI thread while the generation runs elsewhere.
  virtual void cancelSectionGeneration();
  // True when no analysis is running.
  virtual bool isIdle() const = 0;
  // True once a running analysis has come to rest.
  virtual bool isStopped() const = 0;
  // Called after stored results were cleared.
  virtual void reset() = 0;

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
  // share one index space.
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
  virtual void resultsAt(int solution, int member, double fraction, vector6 &forces,
                         vector6 &displacement) const;
  virtual double stressOf(int member, const vector6 &forces) const;
};
