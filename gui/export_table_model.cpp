#include "gui/export_table_model.h"

#include <algorithm>

#include "gui/qt_text.h"

namespace quintrel {

// ----- ExportTableModel

ExportTableModel::ExportTableModel(const ExportTable& table, QObject* parent)
    : QAbstractTableModel(parent), table_(table), rows_(std::max(0, table.RowCount() - 1)) {}

int ExportTableModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rows_; }

int ExportTableModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : table_.ColCount() - 1;
}

QVariant ExportTableModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  if (role == Qt::DisplayRole || role == Qt::ToolTipRole) {
    const std::string& cell = table_.Cell(GridCol(index), GridRow(index));
    if (cell.empty()) return {};
    return ToQt(cell);
  }
  return {};
}

QVariant ExportTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole) return QAbstractTableModel::headerData(section, orientation, role);
  if (orientation == Qt::Horizontal) return ToQt(table_.Cell(section + 1, 0));
  return ToQt(table_.Cell(0, section + 1));
}

Qt::ItemFlags ExportTableModel::flags(const QModelIndex& index) const {
  return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

void ExportTableModel::Sync() {
  const int rows = std::max(0, table_.RowCount() - 1);
  if (rows != rows_) {
    beginResetModel();
    rows_ = rows;
    endResetModel();
    return;
  }
  if (rows_ > 0) emit dataChanged(index(0, 0), index(rows_ - 1, columnCount() - 1));
  emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
  if (rows_ > 0) emit headerDataChanged(Qt::Vertical, 0, rows_ - 1);
}

// ----- StringGridModel

StringGridModel::StringGridModel(const StringGrid& grid, QObject* parent)
    : QAbstractTableModel(parent), grid_(grid), rows_(std::max(0, grid.rowCount - 1)), cols_(grid.colCount) {}

int StringGridModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rows_; }
int StringGridModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : cols_; }

QVariant StringGridModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  if (role == Qt::DisplayRole) return ToQt(grid_.Cell(index.column(), index.row() + 1));
  if (role == Qt::ToolTipRole && index.column() == fsgChart) {
    const std::string& cell = grid_.Cell(index.column(), index.row() + 1);
    if (!cell.empty()) return ToQt(cell);
  }
  return {};
}

QVariant StringGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role == Qt::DisplayRole && orientation == Qt::Horizontal) return ToQt(grid_.Cell(section, 0));
  if (role == Qt::TextAlignmentRole && orientation == Qt::Horizontal)
    return QVariant::fromValue(Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter));
  return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags StringGridModel::flags(const QModelIndex& index) const {
  return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

void StringGridModel::Sync() {
  const int rows = std::max(0, grid_.rowCount - 1);
  if (rows != rows_ || grid_.colCount != cols_) {
    beginResetModel();
    rows_ = rows;
    cols_ = grid_.colCount;
    endResetModel();
    return;
  }
  if (rows_ > 0 && cols_ > 0) emit dataChanged(index(0, 0), index(rows_ - 1, cols_ - 1));
  if (cols_ > 0) emit headerDataChanged(Qt::Horizontal, 0, cols_ - 1);
}

} // namespace quintrel
