#pragma once
// Stand-in for the document as far as formulas need it: it answers the three
// name questions of the expression intermediary from tables the test fills.

#include "expressions/absexpression.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <vector>

class exprTestDocument : public QObject {
  Q_OBJECT
public:
  exprTestDocument();
  ~exprTestDocument() override;

  // The named expressions and, per kind text ("node\"", "mload\"", ...), the
  // entities a formula may name. The document does not own them.
  void addExpression(absExpression *e);
  void addEntity(const QString &kindText, abstractEntity *e);
  void removeEntity(abstractEntity *e);
  void clearTables();

  static const QStringList &kindTexts();

public slots:
  void slot_findExpression(QString name, const absExpression **result);
  void slot_findEntity(QString kindText, QString name, const abstractEntity **result);
  void slot_findFunctionPtr(QString name, evaluatorFunctionPtr *function, bool *isEntityReference,
                            bool *packArguments);

private:
  struct kindEntity {
    QString kindText;
    abstractEntity *entity;
  };
  std::vector<absExpression *> expressions;
  // Expressions by the lower-case name they had when added; checked against
  // the current name, with a scan for renamed ones.
  QHash<QString, absExpression *> expressionsByName;
  std::vector<kindEntity> entities;
};

// A point-like entity for formulas: "value" and "x" push its position, "scaled("
// takes one argument; it can be made invalid.
class exprTestNode : public abstractEntity {
public:
  exprTestNode(const QString &name, double x, double y, double z);
  QString typeName() const override { return QStringLiteral("Node"); }
  int attributeIndex(const QString &attributeName, bool *packArguments) const override;
  bool pushAttribute(int index, evaluatorStack_t &stack) const override;
  bool isValid() const override { return valid; }
  void moveTo(double x, double y, double z);

  double position[3];
  bool valid = true;
};
