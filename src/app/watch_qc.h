#pragma once
// Which values a transfer took are out of control by the QC rules: the word the
// unattended import sends out.
#include <string>
#include <vector>

namespace quintrel {

class QcSettings;
class TransferLog;

// One text per out-of-control finding at a value the run took: the chart, then the
// finding ("…/nitrat.mwk: Wert 2500 vom 11.03.24 08:05: außerhalb der
// Kontrollgrenzen (1-3s)"). Each chart is judged by its rule set in settings (the
// default set without them); warnings and statistical findings are not counted.
// A value the run held back as out of control is told by its note, after the chart
// ("…/nitrat.mwk: zurückgehalten: Wert 2500 vom …").
std::vector<std::string> OutOfControlFindings(const TransferLog& log, const QcSettings* settings);

} // namespace quintrel
