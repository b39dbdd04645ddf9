#pragma once
// Table models over the logic's grids, so the views read the cells in place: the
// export grid (703 x 301 cells, its header row and row-number column shown as the
// view's headers) and the transfer list.
#include <QAbstractTableModel>
#include <QColor>

#include "export/export_table.h"
#include "export/selection_marks.h"
#include "filter/editor_model.h"

namespace quintrel {

// Model row r, column c is cell (c + 1, r + 1) of the ExportTable; the horizontal
// header shows row 0, the vertical header column 0. The marks of what a run takes
// colour the cells and headers and add to their tips.
class ExportTableModel : public QAbstractTableModel {
  Q_OBJECT
public:
  ExportTableModel(const ExportTable& table, const SelectionMarks& marks, QObject* parent = nullptr);

  // The colours of the marks, shared with the legend.
  static QColor MarkColor(CellMark mark);
  static QColor FilterColumnColor();
  static QColor ValueColumnColor();

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

  // The table changed: a new row count resets the model, otherwise every cell is
  // repainted (the view keeps its scroll position).
  void Sync();
  // Grid cell (col, row) of a model index.
  static int GridCol(const QModelIndex& index) { return index.column() + 1; }
  static int GridRow(const QModelIndex& index) { return index.row() + 1; }

private:
  const ExportTable& table_;
  const SelectionMarks& marks_;
  int rows_ = 0;
};

// The transfer list FSG: model row r is grid row r + 1; all four columns are shown
// as cells (column 0 with the row numbers), row 0 is the horizontal header.
class StringGridModel : public QAbstractTableModel {
  Q_OBJECT
public:
  explicit StringGridModel(const StringGrid& grid, QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

  void Sync();

private:
  const StringGrid& grid_;
  int rows_ = 0;
  int cols_ = 0;
};

} // namespace quintrel
