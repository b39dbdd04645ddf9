/*
 * Read-only table models that hold references to the grids and read cells in place. The grids must
 * outlive the models, and whoever changes a grid calls Sync so the views repaint. ExportTableModel
 * shifts every index by one, so grid row 0 and column 0 appear as headers, and it adds colours and
 * tips from SelectionMarks when those are not empty. StringGridModel shows every grid column as
 * cells and uses only grid row 0 as its header.
 */
#include "gui/export_table_model.h"

#include <algorithm>

#include "gui/qt_text.h"

namespace quintrel {

// ----- ExportTableModel

ExportTableModel::ExportTableModel(const ExportTable& table, const SelectionMarks& marks, QObject* parent)
    : QAbstractTableModel(parent), table_(table), marks_(marks), rows_(std::max(0, table.RowCount() - 1)) {}

// None gives an invalid QColor, which data and headerData turn into an empty QVariant, meaning no
// background.
QColor ExportTableModel::MarkColor(CellMark mark) {
  switch (mark) {
    case CellMark::None:
      return {};
    case CellMark::PassedOver:
      return QColor(236, 236, 236);
    case CellMark::NoEntry:
      return QColor(255, 246, 214);
    case CellMark::Taken:
      return QColor(226, 243, 226);
    case CellMark::TakenValue:
      return QColor(168, 222, 168);
    case CellMark::Refused:
      return QColor(252, 224, 224);
    case CellMark::RefusedCell:
      return QColor(240, 140, 140);
  }
  // Reached only for values outside the listed enumerators.
  return {};
}

QColor ExportTableModel::FilterColumnColor() { return QColor(204, 222, 246); }
QColor ExportTableModel::ValueColumnColor() { return QColor(150, 210, 150); }


// A table model has no children, so any valid parent has zero rows.
int ExportTableModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rows_; }

int ExportTableModel::columnCount(const QModelIndex& parent) const {
  // Column 0 of the table is the vertical header, so one column fewer is shown. For example, 703
  // grid columns give 702 model columns. The count is read from the table on each call.
  return parent.isValid() ? 0 : table_.ColCount() - 1;
}

QVariant ExportTableModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  // The marks are keyed by model column (field) but by grid row (line). For example, model index
  // (row 0, column 2) reads Cell(3, 1) and looks up marks (2, 1).
  const int field = index.column(), line = GridRow(index);
  switch (role) {
    case Qt::DisplayRole: {
      const std::string& cell = table_.Cell(GridCol(index), line);
      if (cell.empty()) return {};
      return ToQt(cell);
    }
    case Qt::ToolTipRole: {
      const std::string& cell = table_.Cell(GridCol(index), line);
      // The tip is the cell text, the mark tip, or both separated by a blank line. If both are
      // empty, no tip is shown.
      const std::string mark = marks_.Empty() ? std::string() : marks_.CellTip(field, line);
      if (mark.empty()) return cell.empty() ? QVariant() : QVariant(ToQt(cell));
      return cell.empty() ? ToQt(mark) : ToQt(cell) + QStringLiteral("\n\n") + ToQt(mark);
    }
    case Qt::BackgroundRole: {
      if (marks_.Empty()) return {};
      const QColor c = MarkColor(marks_.MarkOf(field, line));
      return c.isValid() ? QVariant(c) : QVariant();
    }
    case Qt::ForegroundRole:
      // Passed-over cells get grey text on top of their grey background.
      if (!marks_.Empty() && marks_.MarkOf(field, line) == CellMark::PassedOver) return QColor(110, 110, 110);
      return {};
    default:
      return {};
  }
}

QVariant ExportTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
  // The colours and tips of the headers come only from the marks. A column with no roles gets
  // neither, and a value column's colour takes precedence over the filter colour.
  if (!marks_.Empty() && (role == Qt::BackgroundRole || role == Qt::ToolTipRole)) {
    if (orientation == Qt::Horizontal) {
      const unsigned roles = marks_.Roles(section);
      if (roles == 0) return {};
      if (role == Qt::ToolTipRole) return ToQt(marks_.ColumnTip(section));
      return (roles & crValue) ? ValueColumnColor() : FilterColumnColor();
    }
    if (role == Qt::ToolTipRole) {
      // A vertical section counts model rows, so adding 1 gives the grid line the marks use.
      const std::string tip = marks_.LineTip(section + 1);
      return tip.empty() ? QVariant() : QVariant(ToQt(tip));
    }
    // Only refused lines colour their row header, in the same red as a refused cell.
    const QColor c = MarkColor(marks_.Line(section + 1).mark == LineMark::Refused ? CellMark::RefusedCell
                                                                                    : CellMark::None);
    return c.isValid() ? QVariant(c) : QVariant();
  }
  // Display headers read grid row 0 across and grid column 0 down. Every other role is left to the
  // base class.
  if (role != Qt::DisplayRole) return QAbstractTableModel::headerData(section, orientation, role);
  if (orientation == Qt::Horizontal) return ToQt(table_.Cell(section + 1, 0));
  return ToQt(table_.Cell(0, section + 1));
}

Qt::ItemFlags ExportTableModel::flags(const QModelIndex& index) const {
  // Cells can be selected but not edited.
  return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

// A new row count needs a model reset. With the same count, a full dataChanged plus
// headerDataChanged repaint the view without moving its scroll position.
void ExportTableModel::Sync() {
  const int rows = std::max(0, table_.RowCount() - 1);
  if (rows != rows_) {
    beginResetModel();
    rows_ = rows;
    endResetModel();
    return;
  }
  // The guards avoid building indexes from row -1 when the table has no data rows.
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
  // Grid row 0 is the header, so model row r reads grid row r + 1 in every column, including
  // column 0.
  if (role == Qt::DisplayRole) return ToQt(grid_.Cell(index.column(), index.row() + 1));
  // Only the fsgChart column has a tip, and only when the cell is not empty.
  if (role == Qt::ToolTipRole && index.column() == fsgChart) {
    const std::string& cell = grid_.Cell(index.column(), index.row() + 1);
    if (!cell.empty()) return ToQt(cell);
  }
  return {};
}

QVariant StringGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role == Qt::DisplayRole && orientation == Qt::Horizontal) return ToQt(grid_.Cell(section, 0));
  // Column headers are aligned left, in line with the cell texts.
  if (role == Qt::TextAlignmentRole && orientation == Qt::Horizontal)
    return QVariant::fromValue(Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter));
  return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags StringGridModel::flags(const QModelIndex& index) const {
  return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

void StringGridModel::Sync() {
  const int rows = std::max(0, grid_.rowCount - 1);
  // A change in either rows or columns resets the model. Otherwise all cells and column headers
  // are repainted.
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
