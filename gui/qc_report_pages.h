#pragma once
// The QC report drawn as pages: a cover page with the laboratory, the period, who
// made it and when, the summary table and lines to sign; then a page per chart
// with its picture for the period, the limits in force, statistics and findings
// (QtGui only: the desktop program and the batch tool's picture program share it).
#include <QString>

#include "app/qc_report.h"

class QPagedPaintDevice;

namespace quintrel {

// A4 landscape PDF; false when the file cannot be written.
bool WriteQcReportPdf(const QcReport& report, const QString& file);
// The same onto any paged device whose painting has not begun.
bool RenderQcReportPages(QPagedPaintDevice& device, const QcReport& report);

} // namespace quintrel
