#pragma once
// What the program asks of an outside analysis module. No module ships with
// the program: the analysis thread's interface pointer stays null, every wait
// for the analysis is skipped and requests complete at once. The member
// result operations answer as a module without solutions would (no member,
// no sub-members, zeros), so a module that offers no member results needs
// not override them.

#include <vector>

class objMember;
class objNode;
class vector6;

class analysis_interface {
public:
  virtual ~analysis_interface() = default;
  // True when no analysis is running.
  virtual bool isIdle() const = 0;
  // True once a running analysis has come to rest.
  virtual bool isStopped() const = 0;
  // Called after stored results were cleared.
  virtual void reset() = 0;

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
