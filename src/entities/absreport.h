#pragma once
// A report's stored contents list, and a drawing of the advanced section
// generator kept as text.

#include "entities/abstractentity.h"

class absReport : public abstractEntity {
public:
  class xmlSubhandler;
  explicit absReport(const QString &name);
  ~absReport() override;

  QString typeName() const override;
  QStringList sanityMessages() const override;

  void appendEntry(const QString &text);
  void clear();
  // Stores the contents list as given and announces the change.
  void setContents(const QStringList &list);

  QStringList contents;
};

class absASG : public abstractEntity {
public:
  class xmlSubhandler;
  explicit absASG(const QString &name);
  ~absASG() override;

  QString typeName() const override;
  QStringList sanityMessages() const override;

  void setContent(const QString &text);
  void clearContent();
  // Empty content, no change mark.
  void initFields();

  QString content;
};
