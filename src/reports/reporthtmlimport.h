#pragma once
// A report's HTML set into a document as QTextDocument::setHtml sets it,
// with the rows of its long tables made directly. Qt's HTML import of a big
// table spends most of its time parsing and matching the style sheet for
// every cell, while the rows of a report repeat a few kinds (the same tags
// and attributes, other texts). Each kind of row is imported once, in its
// table, and every row of that kind is made from that one: the cells'
// formats, block formats and char formats copied, the texts inserted.
//
// Only rows made of plain cells (<td> with attributes but no spans or
// widths) take this way; their texts are plain text, or markup that is the
// same in every row of the kind. Anything else, or a document that does not
// come out as the HTML says, is imported whole by setHtml.
//
// A number or a unit never breaks inside a table's cell: a column too narrow
// for it widens instead. The report is laid out breaking a word that does
// not fit its column (a long name), so that every table fits the page, and
// Qt breaks a line wherever Unicode allows, also in a word after a slash
// ("kN/" over "mm2"); so the block of a cell that holds a number, one short
// word of more than letters and digits (a unit) or a short header with its
// unit in brackets ("Mass (kg/m)") is laid out without breaks. Only the
// layout changes: the texts stay, and the marks come off again for what is
// written from the document (HTML and ODF would write the blocks as
// preformatted).

#include <functional>

class QString;
class QTextDocument;

// True when rows were made directly. The cells' words are kept whole.
// edit, when given, changes the document further in the same edit as the
// marks, before the text is laid out again.
bool setReportHtml(QTextDocument &doc, const QString &html,
                   const std::function<void(QTextDocument &)> &edit = {});
// Keeps the words of the document's cells whole, or (keep false) takes
// those marks off again.
void keepCellWordsWhole(QTextDocument &doc, bool keep = true);
