#pragma once
// A flat table model with rows and columns swapped: row r, column c here is
// row c, column r of the source. Property windows put one over their sort
// proxy, so that one field of every entity becomes one row. It keeps no
// data of its own and forwards every change of the source transposed.

#include <QAbstractProxyModel>
#include <QList>
#include <QPersistentModelIndex>

class proxyTranspose : public QAbstractProxyModel {
  Q_OBJECT
public:
  explicit proxyTranspose(QObject *parent = nullptr);

  void setSourceModel(QAbstractItemModel *source) override;
  QModelIndex mapFromSource(const QModelIndex &source) const override;
  QModelIndex mapToSource(const QModelIndex &proxy) const override;
  QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
  QModelIndex parent(const QModelIndex &child) const override;
  QModelIndex sibling(int row, int column, const QModelIndex &index) const override;
  bool hasChildren(const QModelIndex &parent = QModelIndex()) const override;
  int rowCount(const QModelIndex &parent = QModelIndex()) const override;
  int columnCount(const QModelIndex &parent = QModelIndex()) const override;
  QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
  // A source row's header is a column's header here, and the other way round.
  QVariant headerData(int section, Qt::Orientation orientation,
                      int role = Qt::DisplayRole) const override;

private slots:
  void slot_columnsAboutToBeInserted(const QModelIndex &parent, int first, int last);
  void slot_columnsAboutToBeRemoved(const QModelIndex &parent, int first, int last);
  void slot_columnsInserted(const QModelIndex &parent, int first, int last);
  void slot_columnsRemoved(const QModelIndex &parent, int first, int last);
  void slot_rowsAboutToBeInserted(const QModelIndex &parent, int first, int last);
  void slot_rowsAboutToBeRemoved(const QModelIndex &parent, int first, int last);
  void slot_rowsInserted(const QModelIndex &parent, int first, int last);
  void slot_rowsRemoved(const QModelIndex &parent, int first, int last);
  void slot_dataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight,
                        const QList<int> &roles);

private:
  void sourceLayoutAboutToBeChanged(QAbstractItemModel::LayoutChangeHint hint);
  void sourceLayoutChanged(QAbstractItemModel::LayoutChangeHint hint);

  // The persistent indexes of a layout change: ours and where they were in
  // the source.
  QModelIndexList layoutProxyIndexes;
  QList<QPersistentModelIndex> layoutSourceIndexes;
};
