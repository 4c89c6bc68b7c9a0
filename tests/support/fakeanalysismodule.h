#pragma once
// The one scriptable analysis module of the tests: every answer is set by
// the test, and what the program asked is recorded.
// - running and stopping: idle, how many stop requests until it stops, the
//   run requests and solution clears;
// - member results: members, sub-member divisions, lengths, node and
//   sub-member end displacements and member actions per solution; every
//   resultsAt call is recorded with the element, fraction and displacement
//   it was given;
// - a solved case to collect: nodes, elements, supports, hidden elements
//   and per-solution values (solution_t);
// - the section property generator: the chosen values and result, the
//   arguments each operation was given and the thread it ran on; a polygon
//   job can be held until it is released or stopped (a stop request is
//   safe from any thread).

#include "entities/analysisinterface.h"
#include "entities/vectors.h"

#include <QElapsedTimer>
#include <QThread>
#include <atomic>
#include <functional>
#include <map>
#include <set>
#include <utility>
#include <vector>

class fakeAnalysisModule : public analysis_interface {
public:
  // ------------------------------------------------------------ running
  void runAnalysis(int request) override {
    runRequests.push_back(request);
    runThread = QThread::currentThread();
  }
  bool isIdle() const override { return idle; }
  bool requestStop() override {
    stopThread = QThread::currentThread();
    cancelled = true;
    return ++stopRequests >= stopAfter;
  }
  void clearSolution() override { ++solutionClears; }

  bool idle = true;
  int stopAfter = 1; // the request that finds the module stopped
  std::atomic<int> stopRequests{0};
  std::atomic<QThread *> stopThread{nullptr};
  int solutionClears = 0;
  std::vector<int> runRequests;
  std::atomic<QThread *> runThread{nullptr};

  // ------------------------------------------------------------ member results
  struct call_t {
    int solution;
    int element;
    double fraction;
    vector6 displacement;
  };

  objMember *memberByIndex(int index) const override {
    auto it = members.find(index);
    return it == members.end() ? nullptr : it->second;
  }
  int nodeIndex(const objNode *node) const override {
    auto it = nodeIndices.find(node);
    return it == nodeIndices.end() ? -1 : it->second;
  }
  // Through a reverse index, made again when the members changed.
  int memberIndex(const objMember *member) const override {
    auto it = indexOfMember.find(member);
    if (it == indexOfMember.end() || memberByIndex(it->second) != member) {
      indexOfMember.clear();
      for (const auto &m : members)
        indexOfMember.emplace(m.second, m.first);
      it = indexOfMember.find(member);
      if (it == indexOfMember.end())
        return -1;
    }
    return it->second;
  }
  const std::vector<objMember *> *subMembers(const objMember *member) const override {
    auto it = divisions.find(member);
    return it == divisions.end() ? nullptr : &it->second;
  }
  double memberLength(int index) const override {
    auto it = lengths.find(index);
    return it == lengths.end() ? 0.0 : it->second;
  }
  void nodeDisplacement(int solution, int node, vector6 &out) const override {
    auto it = nodeDisplacements.find({solution, node});
    out = it == nodeDisplacements.end() ? vector6() : it->second;
  }
  void subMemberEndDisplacements(int solution, int member, vector6 &endA,
                                 vector6 &endB) const override {
    auto it = endDisplacements.find({solution, member});
    endA = it == endDisplacements.end() ? vector6() : it->second.first;
    endB = it == endDisplacements.end() ? vector6() : it->second.second;
  }
  // Adds the adjustment to every component, so the test sees it was asked.
  void adjustDisplacement(int, int, vector6 &displacement) const override {
    for (int i = 0; i < 6; ++i)
      displacement[i] += adjustment;
  }
  // The stations function when set; else the solution's scripted actions,
  // the displacement passed through.
  void resultsAt(int solution, int member, double fraction, vector6 &forces,
                 vector6 &displacement) const override {
    if (recordCalls)
      calls.push_back({solution, member, fraction, displacement});
    if (stations) {
      stations(solution, member, fraction, forces, displacement);
      return;
    }
    auto it = actions.find(solution);
    forces = it == actions.end() ? vector6() : it->second;
  }
  // Stress as a scripted multiple of the axial force.
  double stressOf(int, const vector6 &forces) const override { return stressPerAxial * forces[0]; }

  std::map<int, objMember *> members;
  std::map<const objNode *, int> nodeIndices;
  std::map<const objMember *, std::vector<objMember *>> divisions;
  std::map<int, double> lengths;
  std::map<std::pair<int, int>, vector6> nodeDisplacements;
  std::map<std::pair<int, int>, std::pair<vector6, vector6>> endDisplacements;
  std::map<int, vector6> actions;
  std::function<void(int solution, int element, double fraction, vector6 &forces,
                     vector6 &displacement)>
      stations;
  double adjustment = 0.0;
  double stressPerAxial = 0.0;
  bool recordCalls = true;
  mutable std::vector<call_t> calls;
  mutable std::map<const objMember *, int> indexOfMember;

  // ------------------------------------------------------------ a solved case
  // Nodes by index; elements are the members map (the element count is one
  // past its last key).
  struct solution_t {
    std::vector<vector6> reactions, displacements; // by node index
    std::map<int, vector12> endForces;             // by element
    double frequency = 0, amplitude = 0, totalMass = 0;
    vector6 effectiveMasses;
    std::vector<vector6> modeShape; // by node index
    std::vector<int> forcedNodes, footfallNodes;
    std::vector<double> frequencies;
    // [k][node]: displacement, velocity, acceleration
    std::vector<std::vector<vector6>> forcedD, forcedV, forcedA;
    std::vector<responseBuffers_t> responses, weightedResponses;
    std::vector<footfall_t> footfalls;
  };
  std::vector<objNode *> nodes;
  std::set<int> supported, hidden;
  std::map<int, solution_t> solutions;

  int nodeCount() const override { return int(nodes.size()); }
  int elementCount() const override { return members.empty() ? 0 : members.rbegin()->first + 1; }
  objNode *nodeAt(int node) const override { return nodes.at(std::size_t(node)); }
  bool isSupported(int node) const override { return supported.count(node) > 0; }
  bool isHiddenElement(int element) const override { return hidden.count(element) > 0; }
  double reactionComponent(int s, int node, int c) const override {
    return component(sol(s).reactions, node, c);
  }
  double displacementComponent(int s, int node, int c) const override {
    return component(sol(s).displacements, node, c);
  }
  void endForces(int s, int element, vector12 &out) const override {
    auto it = sol(s).endForces.find(element);
    out = it == sol(s).endForces.end() ? vector12() : it->second;
  }
  double modeFrequency(int s) const override { return sol(s).frequency; }
  double modeAmplitude(int s) const override { return sol(s).amplitude; }
  double modeTotalMass(int s) const override { return sol(s).totalMass; }
  vector6 modeEffectiveMasses(int s) const override { return sol(s).effectiveMasses; }
  double modeShapeComponent(int s, int node, int c) const override {
    return component(sol(s).modeShape, node, c);
  }
  std::vector<int> forcedNodes(int s) const override { return sol(s).forcedNodes; }
  int frequencyCount(int s) const override { return int(sol(s).frequencies.size()); }
  double frequencyAt(int s, int k) const override { return sol(s).frequencies.at(std::size_t(k)); }
  double forcedDisplacement(int s, int k, int node, int c) const override {
    return component(sol(s).forcedD.at(std::size_t(k)), node, c);
  }
  double forcedVelocity(int s, int k, int node, int c) const override {
    return component(sol(s).forcedV.at(std::size_t(k)), node, c);
  }
  double forcedAcceleration(int s, int k, int node, int c) const override {
    return component(sol(s).forcedA.at(std::size_t(k)), node, c);
  }
  int responseCount(int s) const override { return int(sol(s).responses.size()); }
  void responseAt(int s, int i, responseBuffers_t &out) const override {
    out = sol(s).responses.at(std::size_t(i));
  }
  int weightedResponseCount(int s) const override { return int(sol(s).weightedResponses.size()); }
  void weightedResponseAt(int s, int i, responseBuffers_t &out) const override {
    out = sol(s).weightedResponses.at(std::size_t(i));
  }
  std::vector<int> footfallNodes(int s) const override { return sol(s).footfallNodes; }
  int footfallCount(int s) const override { return int(sol(s).footfalls.size()); }
  void footfallAt(int s, int i, footfall_t &out) const override {
    out = sol(s).footfalls.at(std::size_t(i));
  }

  // ------------------------------------------------------------ section generator
  enum operation_t { none, openSection, rectangularHollow, elliptical, polygons };

  bool generateOpenSection(section_generator_output_t &out, double a, double b, double c, double d,
                           double e, double f, double g, double h) override {
    return answer(openSection, out, {a, b, c, d, e, f, g, h});
  }
  bool generateRectangularHollowSection(section_generator_output_t &out, double a, double b,
                                        double c, double d) override {
    return answer(rectangularHollow, out, {a, b, c, d});
  }
  bool generateEllipticalSection(section_generator_output_t &out, double a, double b,
                                 double c) override {
    return answer(elliptical, out, {a, b, c});
  }
  // Holds the job for delayMs, or, with holdUntilReleased, until release
  // comes (never longer than a minute, so a faulty wait cannot hang a test);
  // a stop request ends the hold when honoursCancel is set. A stopped job
  // answers cancelResult.
  bool generateFromPolygons(section_generator_output_t &out, const polygonList_t &list) override {
    receivedPolygons = list;
    QElapsedTimer t;
    t.start();
    auto holding = [&] {
      if (honoursCancel && cancelled.load())
        return false;
      if (holdUntilReleased)
        return !released.load() && t.elapsed() < 60000;
      return t.elapsed() < delayMs;
    };
    while (holding())
      QThread::msleep(1);
    const bool ok = cancelled.load() ? cancelResult : result;
    return answer(polygons, out, {}) && ok;
  }

  // The scripted answer.
  bool result = true;
  bool cancelResult = false;
  section_generator_output_t values;
  int delayMs = 0;
  bool holdUntilReleased = false;
  bool honoursCancel = true;
  std::atomic<bool> released{false};

  // What was asked.
  std::atomic<bool> cancelled{false};
  std::atomic<QThread *> callThread{nullptr};
  operation_t lastOperation = none;
  int sectionCalls = 0;
  std::vector<double> arguments;
  polygonList_t receivedPolygons;

private:
  const solution_t &sol(int s) const {
    static const solution_t empty;
    auto it = solutions.find(s);
    return it == solutions.end() ? empty : it->second;
  }
  static double component(const std::vector<vector6> &list, int node, int c) {
    return node >= 0 && std::size_t(node) < list.size() ? list[std::size_t(node)][c] : 0.0;
  }
  bool answer(operation_t op, section_generator_output_t &out, std::vector<double> args) {
    callThread = QThread::currentThread();
    lastOperation = op;
    ++sectionCalls;
    arguments = std::move(args);
    out = values;
    return op == polygons || result;
  }
};
