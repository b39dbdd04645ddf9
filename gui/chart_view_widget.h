#pragma once
// The drawing area of the chart window: paints the chart, shows a value's details
// as its tooltip, and moves over the entries: the mouse wheel zooms around the
// entry under the mouse (with Shift, or sideways, it scrolls), dragging scrolls,
// and the keys + and - zoom, the arrows and page keys scroll, Pos1 and Ende go to
// the first and last entries. A click on a value chooses it.
#include <QWidget>
#include <functional>
#include <vector>

#include "chart/chart_view_data.h"
#include "chart/chart_viewport.h"
#include "chart/qc_rules.h"
#include "gui/chart_painter.h"

namespace quintrel {

class TChartView : public QWidget {
  Q_OBJECT
public:
  TChartView(const ChartViewData& chart, QWidget* parent = nullptr);
  void SetOptions(ChartPaintOptions options);
  const ChartPaintOptions& Options() const { return options_; }
  // The findings the tooltip names (the window's; kept by the caller).
  void SetFindings(const std::vector<QcFinding>* findings) { findings_ = findings; }
  // The tooltip text of an entry.
  QString TipFor(int entry) const;
  // Where an entry's point is on the widget (after the last paint).
  QPointF PointOf(int entry) const;
  // The entry whose slot lies under x (after the last paint), clamped to the view.
  int EntryAtX(double x) const;

  ChartViewport View() const { return options_.View(); }
  void SetView(ChartViewport view);
  void Zoom(double factor, int anchor);
  void Scroll(int delta);
  int Count() const { return static_cast<int>(chart_.points.size()); }

signals:
  void ViewChanged(quintrel::ChartViewport view);
  void EntryChosen(int entry);

protected:
  void paintEvent(QPaintEvent*) override;
  bool event(QEvent* e) override;
  void wheelEvent(QWheelEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;

private:
  const ChartViewData& chart_;
  ChartPaintOptions options_;
  ChartPainter painter_;
  const std::vector<QcFinding>* findings_ = nullptr;
  // A drag: where it began and the view then.
  bool pressed_ = false, dragged_ = false;
  QPointF pressPos_;
  ChartViewport pressView_;
};

} // namespace quintrel
