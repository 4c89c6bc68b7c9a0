#pragma once
// Fills a view's render detail from the document's models, its selection and
// the view's display settings, before the view compiles its lists.

class displaySettings;
class document;
struct renderDetail_t;

void determineRender(const document &doc, const displaySettings &settings, renderDetail_t &detail);
