#pragma once
// A chart's picture and findings as files and print-outs, without a window (the
// window's buttons and the batch tool share them; QtGui only).
#include <QSize>
#include <QString>
#include <QStringList>
#include <vector>

#include "chart/chart_view_data.h"
#include "chart/qc_rules.h"
#include "gui/chart_painter.h"

class QPagedPaintDevice;

namespace quintrel {

// Findings as text lines ("Eintrag 37: Wert 2500 vom ... (1-3s)"), those at entries
// from firstEntry on.
QStringList FindingLines(const std::vector<QcFinding>& findings, int firstEntry = 1);

bool WriteChartPng(const ChartViewData& chart, const ChartPaintOptions& options, const QString& file,
                   QSize size = QSize(1600, 1000));
// A4 landscape: the picture, then the limits in force and the findings of the shown
// entries (further pages when they do not fit).
bool WriteChartPdf(const ChartViewData& chart, const ChartPaintOptions& options, const QString& file);
// The same onto any paged device whose painting has not begun (a printer).
bool RenderChartPages(QPagedPaintDevice& device, const ChartViewData& chart, const ChartPaintOptions& options);

// Per limits period among the entries first..last (the latest three): n, mean (the
// mean recovery on a recovery-rate chart), s and CV %, German numbers.
QStringList StatisticsLines(const ChartViewData& chart, int first, int last);

// The limits lines in force over the entries first..last, as text.
QStringList LimitsLines(const ChartViewData& chart, int first, int last);

} // namespace quintrel
