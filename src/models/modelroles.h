#pragma once
// Item-data roles beyond Qt's own, shared by the table models, the proxies and
// the views.

#include <Qt>

enum modelRole_t : int {
  roleSortKey = Qt::UserRole, // 32: natural-order name key; "0"/"1" on the blank rows
  roleSortAscending = 33,     // key for sorting ascending (result models)
  roleSortDescending = 34,    // key for sorting descending (result models)
  roleFlags = 35,             // flag string; "X" on "<new>", "V" on "<none>"
  roleEntity = 36,            // the entity a row stands for (result models)
  roleIdentity = 37,          // that entity's identity word (result models)
  roleSerial = 38,            // creation sequence number; all bits set on blank rows
  roleGroupedAscending = 39,  // member-force keys grouped by section type
  roleGroupedDescending = 40,
  // The stored value of a cell exactly as the entity keeps it (SI units, not
  // rounded for display). A model that answers it for a cell also takes it
  // in setData; undo records keep it, so that undo restores the value the
  // entity had rather than its rounded display text.
  roleExactValue = 41
};

// The creation sequence number that blank rows answer for roleSerial.
constexpr quint32 blankRowSerial = 0xFFFFFFFFu;
