#include "chart/chart_history.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "core/cp1252.h"
#include "core/dir_sync_group.h"
#include "core/file_bytes.h"
#include "core/paths.h"
#include "platform/platform.h"

namespace quintrel {

namespace {

// The chart's extension without the point ("" when none).
std::string ExtensionOf(const std::string& chart) {
  const std::string name = ExtractName(chart);
  const std::size_t dot = name.rfind('.');
  return dot == std::string::npos ? "" : name.substr(dot + 1);
}

// Generations are the only names there that start with a digit; temporary files
// of a rewrite start with "~".
bool IsGenerationName(const std::string& name) {
  return !name.empty() && name[0] >= '0' && name[0] <= '9';
}

std::string StampText(const platform::LocalTime& t) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d%02d%02d-%02d%02d%02d-%03d", t.year, t.month, t.day, t.hour, t.minute,
                t.second, t.millisecond);
  return buf;
}

// Creates the folder levels that are missing; the top one is hidden where a dot
// alone does not hide it. A new level's entry is made durable with its parent.
// created: the chart's own folder is new, so it holds no generation yet.
bool MakeHistoryDir(const std::string& chart, bool& created, DirSyncGroup* dirs) {
  created = false;
  const std::string top = JoinPath(ExtractDir(chart), kHistoryFolder);
  if (!platform::DirExists(top)) {
    if (!platform::DirCreate(top)) return false;
    platform::SetHidden(top);
    SyncDirectory(ExtractDir(chart), dirs);
  }
  const std::string dir = HistoryDir(chart);
  if (platform::DirExists(dir)) return true;
  if (!platform::DirCreate(dir)) return false;
  SyncDirectory(top, dirs);
  created = true;
  return true;
}

// A free name for the newest generation, "" when none is found; in a new folder
// every name is free.
std::string NewGenerationPath(const std::string& chart, bool newFolder) {
  const std::string ext = ExtensionOf(chart);
  const std::string stamp = StampText(platform::Now());
  const std::string dir = HistoryDir(chart);
  for (int n = 1; n < 100; ++n) {
    std::string name = stamp + (n > 1 ? "~" + std::to_string(n) : "") + (ext.empty() ? "" : "." + ext);
    std::string path = JoinPath(dir, name);
    if (newFolder || !platform::FileExists(path)) return path;
  }
  return "";
}

// A name for the newest generation of chart, its folders made; "" when none is
// found. newFolder: the chart's folder is new.
std::string NewGeneration(const std::string& chart, bool& newFolder, DirSyncGroup* dirs = nullptr) {
  newFolder = false;
  if (chart.empty() || !MakeHistoryDir(chart, newFolder, dirs)) return "";
  return NewGenerationPath(chart, newFolder);
}

// Drops the generations past the newest kHistoryKeep, never the one just kept; a
// new folder holds that one alone.
void DropOldGenerations(const std::string& chart, const std::string& kept, bool newFolder) {
  if (newFolder) return;
  std::vector<std::string> all = Generations(chart);
  for (std::size_t i = 0; i + kHistoryKeep < all.size(); ++i)
    if (all[i] != kept) platform::FileDelete(all[i]);  // a clock set back must not cost the new one
}

} // namespace

void PrepareHistoryDirs(const std::vector<std::string>& charts) {
  std::vector<std::string> changed;
  const auto made = [&changed](const std::string& dir) {
    if (std::find(changed.begin(), changed.end(), dir) == changed.end()) changed.push_back(dir);
  };
  for (const std::string& chart : charts) {
    if (chart.empty() || !FileExists(chart)) continue;
    const std::string top = JoinPath(ExtractDir(chart), kHistoryFolder), dir = HistoryDir(chart);
    if (platform::DirExists(dir)) continue;
    if (!platform::DirExists(top)) {
      if (!platform::DirCreate(top)) continue;
      platform::SetHidden(top);
      made(ExtractDir(chart));
    }
    if (platform::DirCreate(dir)) made(top);
  }
  for (const std::string& dir : changed) platform::DirSync(dir);
}

std::string HistoryDir(const std::string& chart) {
  return JoinPath(JoinPath(ExtractDir(chart), kHistoryFolder), ExtractName(chart));
}

std::vector<std::string> Generations(const std::string& chart) {
  std::vector<std::string> names;
  std::vector<platform::DirEntry> entries;
  const std::string dir = HistoryDir(chart);
  if (!platform::ListDir(dir, entries)) return names;
  for (const auto& e : entries)
    if (!e.isDir && IsGenerationName(e.name)) names.push_back(e.name);
  // The time stamp leads, so the names sort by age; a "~n" added for a second
  // generation within one millisecond sorts after the first.
  std::sort(names.begin(), names.end());
  for (std::string& n : names) n = JoinPath(dir, n);
  return names;
}

std::string KeepGeneration(const std::string& chart, const std::string& bytes) {
  bool newFolder = false;
  const std::string path = NewGeneration(chart, newFolder);
  if (path.empty() || !WriteFileSafely(path, bytes)) return "";
  DropOldGenerations(chart, path, newFolder);
  return path;
}

std::string KeepGenerationOfFile(const std::string& chart, const std::string& bytes, DirSyncGroup* dirs) {
  bool newFolder = false;
  const std::string path = NewGeneration(chart, newFolder, dirs);
  if (path.empty()) return "";
  // The rewrite puts a new file in the chart's place, so the bytes under this
  // name never change afterwards (the backup relies on the same). A file that
  // no longer has the size of the bytes was changed behind the lock: it is not
  // taken for them.
  bool linked = platform::FileLink(platform::LinkTarget(chart), path);
  if (linked && platform::FileSize(path) != static_cast<std::int64_t>(bytes.size())) {
    platform::FileDelete(path);
    linked = false;
  }
  if (linked) {
    // With the run's directory syncs, once per folder: a name lost to a crash before
    // then is found missing by the undo, which checks every generation's fingerprint.
    SyncDirectory(HistoryDir(chart), dirs);
  } else if (!WriteFileSafely(path, bytes)) {
    return "";
  }
  DropOldGenerations(chart, path, newFolder);
  return path;
}

std::string LogNoHistory() {
  return Ansi("Verlaufsordner nicht beschreibbar: kein Stand der Karte vor dem Zurückschreiben aufbewahrt!");
}

} // namespace quintrel
