#pragma once
// Fills a view's render detail from the document's models, its selection and
// the view's display settings, before the view compiles its lists.

#include "entities/ptrarray.h"

class abstractEntity;
class displaySettings;
class document;
struct renderDetail_t;

void determineRender(const document &doc, const displaySettings &settings, renderDetail_t &detail);

// Appends what a view shows, from its settings and its filled render detail:
// the drawing objects it renders, then, each kind only when the settings
// show it, its nodes, members, node loads, distributed loads and
// settlements, each kind in model row order. Lacks of fit and thermal
// effects are never collected.
void collectVisibleEntities(const document &doc, const displaySettings &settings,
                            const renderDetail_t &detail, ptrarray<abstractEntity> &out);
