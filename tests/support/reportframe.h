#pragma once
// A frame for report tests: a row of members on nodes (one more), all in
// the group "All", with the displacements, reactions (at every fourth
// node) and member end forces of two combinations "C1" and "C2"; every
// node's and member's name as long as asked, its number padded with "x"
// (so that no part of a broken name reads as a number). With inLoadcases
// the results stand in loadcases "L1" and "L2" instead, and each
// combination is its loadcase once: a model file keeps them so.

class document;

void fillReportFrame(document &doc, int nameLength, int members = 12, bool inLoadcases = false);
