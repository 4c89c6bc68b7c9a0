#pragma once
// A frame for report tests: a row of members on nodes (one more), all in
// the group "All", with the displacements, reactions (at every fourth
// node) and member end forces of two combinations "C1" and "C2"; every
// node's and member's name as long as asked, its number padded with "x"
// (so that no part of a broken name reads as a number).

class document;

void fillReportFrame(document &doc, int nameLength, int members = 12);
