#pragma once
// Stand-in for the document's node and member tables as the result-row
// readers use them: install() makes the row readers look names up here.

#include "entities/objmember.h"
#include "entities/objnode.h"
#include "models/containerpointer.h"

class resultsTestLookup {
public:
  resultsTestLookup();
  ~resultsTestLookup();

  // The lookup does not own the entities.
  void addNode(objNode *n) { nodes.add(n); }
  void addMember(objMember *m) { members.add(m); }

  containerPointer<objNode> nodes;
  containerPointer<objMember> members;
};
