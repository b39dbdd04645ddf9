/*
 * Keeps a program-wide default rule set and per-chart choices in a small text file of "Standard="
 * and "Karte=" lines, and merges them with what other runs wrote there. Load and FromText rebuild
 * the lists from the file. SetChoice, ClearChoice and SetDefaultRuleSet change them in memory and
 * record what changed in changed_ and defaultChanged_. Refresh and Save both go through
 * MergedWithFile, which reloads the file and lays only the recorded changes over it, so another
 * run's choices for other charts survive. Save clears the record only once the write succeeded.
 */
#include "chart/qc_settings.h"

#include <algorithm>

#include "core/file_bytes.h"
#include "core/file_objects.h"
#include "core/paths.h"
#include "core/text_util.h"

namespace quintrel {

namespace {

constexpr std::size_t kSmallFileNameMax = 20;  // as the other files beside the program
constexpr const char* kHeadLine = "[QC-Regeln]";
constexpr const char* kDefaultKey = "Standard=";
constexpr const char* kChartKey = "Karte=";

bool StartsWith(std::string_view text, std::string_view head) { return text.substr(0, head.size()) == head; }

} // namespace

std::string QcSettingsFileName(const std::string& progDir, const std::string& baseName) {
  // The cut comes after ".qcr" is added, so a long base name loses the extension too:
  // "abcdefghijklmnopqr" (18 characters) gives "abcdefghijklmnopqr.q".
  return JoinPath(progDir, (baseName + ".qcr").substr(0, kSmallFileNameMax));
}

void QcSettings::Load() {
  std::string bytes;
  default_ = QcRuleSet::Nordtest;
  choices_.clear();
  changed_.clear();
  defaultChanged_ = false;
  // Load also drops the record of unsaved changes; a missing or unreadable file leaves the
  // defaults just set.
  if (!fileName_.empty() && FileExists(fileName_) && ReadFileBytes(fileName_, bytes, kShareShared)) FromText(bytes);
}

QcSettings QcSettings::MergedWithFile() const {
  QcSettings disk(fileName_);
  disk.Load();
  // An unchanged default yields to the file's, which another run may have set.
  if (defaultChanged_) disk.default_ = default_;
  // Each recorded chart takes its state now: a chart set gets its choice, a chart cleared loses
  // the file's. A chart recorded twice gives the same result twice.
  for (const std::string& chart : changed_) {
    if (const ChartQcChoice* c = ChoiceFor(chart))
      disk.SetChoice(chart, c->options);
    else
      disk.ClearChoice(chart);
  }
  return disk;
}

void QcSettings::Refresh() {
  // Without a file there is nothing to merge with, and the state in memory stays as it is.
  if (fileName_.empty()) return;
  QcSettings disk = MergedWithFile();
  default_ = disk.default_;
  // changed_ is kept, so these changes still go over the file at the next Save.
  choices_ = std::move(disk.choices_);
}

bool QcSettings::Save() {
  if (fileName_.empty()) return false;
  // What other runs wrote meanwhile stays; this run's changes go over it.
  QcSettings disk = MergedWithFile();
  // On a failed write nothing is taken over and the record stays, so a later Save tries the same
  // changes again.
  if (!WriteFileSafely(fileName_, disk.ToText())) return false;
  default_ = disk.default_;
  choices_ = std::move(disk.choices_);
  changed_.clear();
  defaultChanged_ = false;
  return true;
}

const ChartQcChoice* QcSettings::ChoiceFor(const std::string& chartFile) const {
  for (const ChartQcChoice& c : choices_)
    if (SamePath(c.chartFile, chartFile)) return &c;
  return nullptr;
}

QcOptions QcSettings::OptionsFor(const std::string& chartFile) const {
  if (const ChartQcChoice* c = ChoiceFor(chartFile)) return c->options;
  QcOptions o;
  o.ruleSet = default_;
  return o;
}

void QcSettings::SetChoice(const std::string& chartFile, const QcOptions& options) {
  if (chartFile.empty()) return;
  // Recorded even when the options equal the current ones, so they override the file's at the next
  // merge.
  changed_.push_back(chartFile);
  for (ChartQcChoice& c : choices_) {
    if (SamePath(c.chartFile, chartFile)) {
      c.options = options;
      return;
    }
  }
  choices_.push_back({chartFile, options});
}

void QcSettings::ClearChoice(const std::string& chartFile) {
  changed_.push_back(chartFile);
  std::erase_if(choices_, [&](const ChartQcChoice& c) { return SamePath(c.chartFile, chartFile); });
}

std::string QcSettings::ToText() const {
  // The default is always written, e.g. "Standard=Nordtest" followed by lines such as
  // "Karte=Westgard;1;blank.dat".
  std::string t = std::string(kHeadLine) + "\r\n";
  t += kDefaultKey + QcRuleSetName(default_) + "\r\n";
  for (const ChartQcChoice& c : choices_)
    t += kChartKey + QcRuleSetName(c.options.ruleSet) + ";" + (c.options.blankTwoSided ? "1" : "0") + ";" +
         c.chartFile + "\r\n";
  return t;
}

void QcSettings::FromText(const std::string& text) {
  default_ = QcRuleSet::Nordtest;
  choices_.clear();
  std::size_t pos = 0;
  // Lines end at LF with a trailing CR dropped; the head line and any unknown line are skipped,
  // and an unreadable "Standard=" value keeps the default already set.
  while (pos < text.size()) {
    std::size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    std::string_view line(text.data() + pos, end - pos);
    pos = end + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (StartsWith(line, kDefaultKey)) {
      QcRuleSet set;
      if (ParseQcRuleSet(line.substr(std::string_view(kDefaultKey).size()), set)) default_ = set;
      continue;
    }
    if (!StartsWith(line, kChartKey)) continue;
    // Rule set; blank charts two-sided (0 or 1); the chart's path, which may hold ";".
    const std::string_view rest = line.substr(std::string_view(kChartKey).size());
    // Only the first two ";" split the line, so "Nordtest;0;a;b" gives the path "a;b"; a line with
    // fewer than two is skipped.
    const std::size_t a = rest.find(';');
    const std::size_t b = a == std::string_view::npos ? a : rest.find(';', a + 1);
    if (b == std::string_view::npos) continue;
    QcOptions o;
    const std::string_view side = TrimmedView(rest.substr(a + 1, b - a - 1));
    const std::string path(rest.substr(b + 1));
    // The side must be exactly "0" or "1" after trimming; the rule set is parsed untrimmed.
    if (!ParseQcRuleSet(rest.substr(0, a), o.ruleSet) || (side != "0" && side != "1") || path.empty()) continue;
    o.blankTwoSided = side == "1";
    bool known = false;
    for (ChartQcChoice& c : choices_) {
      if (SamePath(c.chartFile, path)) {
        c.options = o;  // the later line wins
        known = true;
      }
    }
    if (!known) choices_.push_back({path, o});
  }
}

} // namespace quintrel
