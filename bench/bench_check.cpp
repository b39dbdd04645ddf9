/*
 * Builds a digest of two batch transfers over one fresh workspace and compares it with a stored
 * reference, or writes that reference. CheckDigest runs the executable twice in the same
 * directory. After each run it records the exit value, a hash line for the log, and one hash line
 * per chart-directory file. RunCheck then matches these lines position by position against the
 * reference file.
 */
#include "bench_check.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace bench {

namespace {

// Fixed for the check and independent of any timing option, so one stored reference fits every
// build.
constexpr int kCheckLines = 30000;

// 64-bit FNV-1a: each byte is xored in and then multiplied by the prime, so a changed, added or
// moved byte changes the result.
std::uint64_t Fnv1a(const std::string& data) {
  std::uint64_t h = 1469598103934665603ull;
  for (unsigned char c : data) {
    h ^= c;
    h *= 1099511628211ull;
  }
  return h;
}

std::string DigestLine(int run, const std::string& name, const std::string& content) {
  char b[64];
  // For run 1, name "log" and a 3-byte content this gives "run1 log 3 " followed by the hash as 16
  // zero-padded hex digits.
  std::snprintf(b, sizeof b, " %zu %016" PRIx64, content.size(), Fnv1a(content));
  return "run" + std::to_string(run) + " " + name + b;
}

std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
  // Searching resumes after the inserted text, so a replacement that contains `from` is not
  // replaced again.
  for (std::size_t p = 0; (p = text.find(from, p)) != std::string::npos; p += to.size()) text.replace(p, from.size(), to);
  return text;
}

std::string WithoutNotes(const std::string& log) {
  const std::string noteStart(36, ' ');
  std::string out;
  std::size_t pos = 0;
  while (pos < log.size()) {
    std::size_t end = log.find('\n', pos);
    end = end == std::string::npos ? log.size() : end + 1;
    const std::string line = log.substr(pos, end - pos);
    // A line is dropped only when its first 36 characters are spaces and the 37th is something
    // else: 36 spaces plus "x" goes, 37 spaces or 36 spaces plus a newline stay.
    if (line.compare(0, noteStart.size(), noteStart) != 0 || line.size() <= noteStart.size() ||
        line[noteStart.size()] == ' ' || line[noteStart.size()] == '\r' || line[noteStart.size()] == '\n')
      out += line;
    pos = end;
  }
  return out;
}

} // namespace

std::vector<std::string> CheckDigest(const std::string& batchExe, const fs::path& dir, int exportLines) {
  // Clearing the directory first makes run 1 start from generated files only, never from a
  // previous check's results.
  fs::remove_all(dir);
  const Workspace ws = MakeWorkspace(dir, exportLines);
  std::vector<std::string> digest;
  for (int run = 1; run <= 2; ++run) {
    const fs::path log = dir / ("log" + std::to_string(run) + ".txt");
    // The raw return of std::system is recorded as is, so a changed exit status shows up as a
    // differing line.
    const int rc = std::system(BatchCommand(batchExe, ws, log).c_str());
    digest.push_back("run" + std::to_string(run) + " exit " + std::to_string(rc));
    // The log names the export file and the charts by their paths in this workspace.
    // QC notes (indented deeper than an entry's own lines) came later than the
    // reference and are left out; the log's own lines must stay as they were.
    digest.push_back(DigestLine(run, "log", ReplaceAll(WithoutNotes(ReadText(log)), dir.string(), "<ws>")));
    // Charts and backups; the hidden history folder beside them is not compared.
    std::vector<std::string> names;
    // Only regular files are hashed; subdirectories beside the charts are passed over.
    for (const auto& e : fs::directory_iterator(dir / "karten"))
      if (e.is_regular_file()) names.push_back(e.path().filename().string());
    // Directory order is unspecified, so sorting keeps the reference lines in a stable order.
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) digest.push_back(DigestLine(run, "karten/" + name, ReadText(dir / "karten" / name)));
  }
  return digest;
}

int RunCheck(const std::string& batchExe, const fs::path& dir, const fs::path& reference, bool write) {
  const std::vector<std::string> digest = CheckDigest(batchExe, dir, kCheckLines);
  if (write) {
    std::string text;
    for (const std::string& line : digest) text += line + "\n";
    WriteText(reference, text);
    std::printf("reference written: %s (%zu lines)\n", reference.c_str(), digest.size());
    return 0;
  }
  std::vector<std::string> expected;
  std::ifstream in(reference);
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) expected.push_back(line);
  if (expected.empty()) {
    std::printf("check: no reference in %s\n", reference.c_str());
    return 1;
  }
  int differences = 0;
  // Comparison is by position; a missing line on either side counts as a difference and prints as
  // "(nothing)".
  const std::size_t n = std::max(expected.size(), digest.size());
  for (std::size_t i = 0; i < n; ++i) {
    const std::string want = i < expected.size() ? expected[i] : "(nothing)";
    const std::string got = i < digest.size() ? digest[i] : "(nothing)";
    if (want == got) continue;
    // Every difference is counted, but only the first 20 are printed.
    if (++differences <= 20) std::printf("check: expected %s\n       got      %s\n", want.c_str(), got.c_str());
  }
  std::printf("check: %zu files and logs of two runs compared with %s: %s\n", expected.size(), reference.c_str(),
              differences == 0 ? "identical" : (std::to_string(differences) + " differ").c_str());
  return differences == 0 ? 0 : 1;
}

} // namespace bench
