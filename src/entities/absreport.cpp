/*
 * Keeps a report's lines and a generator drawing as plain text; each edit is stored first and then
 * announced with update(), so that whatever reacts finds the new text.
 */
#include "entities/absreport.h"

#include "entities/entitytype.h"

absReport::absReport(const QString &name) : abstractEntity(name, entityType::typeReport) {}

absReport::~absReport() = default;

QString absReport::typeName() const {
  return QStringLiteral("Report");
}

QStringList absReport::sanityMessages() const {
  return {};
}

void absReport::appendEntry(const QString &text) {
  contents.append(text);
  update();
}

void absReport::setContents(const QStringList &list) {
  contents = list;
  update();
}

void absReport::clear() {
  contents.clear();
  update();
}

absASG::absASG(const QString &name) : abstractEntity(name, entityType::typeASG) {
  initFields();
}

absASG::~absASG() = default;

QString absASG::typeName() const {
  return QStringLiteral("asg");
}

QStringList absASG::sanityMessages() const {
  return {};
}

void absASG::setContent(const QString &text) {
  content = text;
  update();
}

void absASG::clearContent() {
  content.clear();
  update();
}

// Shared with the constructor, so it stays silent, unlike clearContent(), which empties the same
// text as an edit.
void absASG::initFields() {
  setTypeCode(entityType::typeASG);
  content.clear();
}
