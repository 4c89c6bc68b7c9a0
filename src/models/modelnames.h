#pragma once
// Naming helpers shared by every table model: numbered names, composing a
// name with a new number, and the number order of the name cache.

#include <QString>
#include <vector>

class abstractEntity;

// A digit pattern is numbered when it holds exactly one "X".
bool isNumberedPattern(const QString &pattern);

// Replaces the stretch from the first to the last digit of the name by n:
// (N007, 8) gives N8, (Beam12a, 3) gives Beam3a, a name without digits gives n.
QString composeNumberedName(const QString &name, int n);

// True when the entity is null or the first number of its name is below n.
bool entityNumberBelow(const abstractEntity *entity, int n);
// The first number of a's name is below that of b's; null entities first.
bool entityNumberLess(const abstractEntity *a, const abstractEntity *b);

// An entry of a model's name cache. The number is the one the entity had when
// it was entered, so the cache stays sorted however names change later.
struct numberedEntry_t {
  int number = 0;
  abstractEntity *entity = nullptr;
};

// The first entry whose number is not below n.
std::vector<numberedEntry_t>::iterator
lowerBoundByNumber(std::vector<numberedEntry_t>::iterator first,
                   std::vector<numberedEntry_t>::iterator last, int n);
