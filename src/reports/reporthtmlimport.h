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

class QString;
class QTextDocument;

// True when rows were made directly.
bool setReportHtml(QTextDocument &doc, const QString &html);
