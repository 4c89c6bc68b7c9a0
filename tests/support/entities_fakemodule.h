#pragma once
// A scriptable analysis module for member results: members, sub-member
// divisions, lengths, node and sub-member end displacements and member
// actions per solution are set by the test; every resultsAt call is
// recorded with the element, fraction and displacement it was given.

#include "entities/analysisinterface.h"
#include "entities/vectors.h"

#include <map>
#include <utility>
#include <vector>

class fakeMemberModule : public analysis_interface {
public:
  struct call_t {
    int solution;
    int element;
    double fraction;
    vector6 displacement;
  };

  bool isIdle() const override { return true; }
  bool isStopped() const override { return true; }
  void reset() override {}

  objMember *memberByIndex(int index) const override {
    auto it = members.find(index);
    return it == members.end() ? nullptr : it->second;
  }
  int nodeIndex(const objNode *node) const override {
    auto it = nodeIndices.find(node);
    return it == nodeIndices.end() ? -1 : it->second;
  }
  int memberIndex(const objMember *member) const override {
    for (const auto &m : members)
      if (m.second == member)
        return m.first;
    return -1;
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
  // The solution's scripted actions; the displacement is passed through.
  void resultsAt(int solution, int member, double fraction, vector6 &forces,
                 vector6 &displacement) const override {
    calls.push_back({solution, member, fraction, displacement});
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
  double adjustment = 0.0;
  double stressPerAxial = 0.0;
  mutable std::vector<call_t> calls;
};
