#pragma once
// Which rule set judges which chart: a program-wide default and a choice per chart
// file (rule set; blank-value charts two-sided or not), kept by this program in its
// own file beside the program, never in the chart file, which belongs to the chart
// product. Several runs may share the file: a change is written at once, merged
// into what the file holds then.
#include <string>
#include <utility>
#include <vector>

#include "chart/qc_rules.h"

namespace quintrel {

// The settings file beside the program: base name + ".qcr", cut as the other small files.
std::string QcSettingsFileName(const std::string& progDir, const std::string& baseName);

struct ChartQcChoice {
  std::string chartFile;  // as chosen (compared by the platform's path rules)
  QcOptions options;
};

class QcSettings {
public:
  QcSettings() = default;
  explicit QcSettings(std::string fileName) : fileName_(std::move(fileName)) {}

  const std::string& FileName() const { return fileName_; }
  // Reads the file; a missing or unreadable file leaves the defaults (Nordtest, no choices).
  void Load();
  // Writes the file safely (re-read first, so a choice another run made meanwhile
  // stays). False when it cannot be written.
  bool Save();
  // Reads what other runs wrote since, keeping this run's changes not yet written.
  void Refresh();

  QcRuleSet DefaultRuleSet() const { return default_; }
  void SetDefaultRuleSet(QcRuleSet set) { default_ = set; defaultChanged_ = true; }

  // The chart's own choice, if it has one.
  const ChartQcChoice* ChoiceFor(const std::string& chartFile) const;
  // How the chart is judged: its own choice, else the default rule set, one-sided blanks.
  QcOptions OptionsFor(const std::string& chartFile) const;
  void SetChoice(const std::string& chartFile, const QcOptions& options);
  // Back to the program-wide default.
  void ClearChoice(const std::string& chartFile);

  const std::vector<ChartQcChoice>& Choices() const { return choices_; }

  // The file's text (Windows-1252, CR LF), and reading it back.
  std::string ToText() const;
  void FromText(const std::string& text);

private:
  // The file as it is now, with this run's changes over it.
  QcSettings MergedWithFile() const;

  std::string fileName_;
  QcRuleSet default_ = QcRuleSet::Nordtest;
  bool defaultChanged_ = false;
  std::vector<ChartQcChoice> choices_;
  std::vector<std::string> changed_;  // charts set or cleared since Load
};

} // namespace quintrel
