#pragma once
// Watches a model's row announcements and counts every one whose row count
// disagrees with what was announced (before and after the change).

#include <QAbstractItemModel>
#include <QObject>

class modelRowCheck : public QObject {
public:
  explicit modelRowCheck(QAbstractItemModel *model) : model(model) {
    connect(model, &QAbstractItemModel::rowsAboutToBeInserted, this,
            [this](const QModelIndex &p, int first, int last) { about(p, first, last, +1); });
    connect(model, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex &p, int, int) { done(p); });
    connect(model, &QAbstractItemModel::rowsAboutToBeRemoved, this,
            [this](const QModelIndex &p, int first, int last) { about(p, first, last, -1); });
    connect(model, &QAbstractItemModel::rowsRemoved, this,
            [this](const QModelIndex &p, int, int) { done(p); });
  }

  int mismatches = 0;
  int announcements = 0;

private:
  void about(const QModelIndex &p, int first, int last, int sign) {
    ++announcements;
    const int rows = model->rowCount(p);
    if (first < 0 || last < first || (sign > 0 ? first > rows : last >= rows))
      ++mismatches;
    expected = rows + sign * (last - first + 1);
  }
  void done(const QModelIndex &p) {
    if (model->rowCount(p) != expected)
      ++mismatches;
  }

  QAbstractItemModel *model;
  int expected = 0;
};
