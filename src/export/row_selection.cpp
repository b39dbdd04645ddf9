#include "export/row_selection.h"

#include <algorithm>
#include <atomic>
#include <future>
#include <memory>

#include "core/helper_thread.h"
#include "core/cp1252.h"
#include "core/file_objects.h"
#include "core/messages.h"
#include "core/text_util.h"
#include "export/export_reader.h"
#include "export/export_table.h"
#include "export/line_selector.h"

namespace quintrel {

bool MatchTerm(std::string_view text, std::string_view pattern) {
  if (pattern.empty()) return false;
  if (pattern.back() == '*') {
    const std::string_view prefix = pattern.substr(0, pattern.size() - 1);
    return text.substr(0, prefix.size()) == prefix;
  }
  return text == pattern;
}

namespace {

constexpr std::size_t kHandOverPiece = 1 << 20;

// A designation cell as the filter writes it is two characters (" C", "AB"); one
// typed without its blank ("C") must not silently become column A.
int16_t FieldIndexOf(std::string_view designation) {
  const std::string d = PadText(TrimText(designation, kTrimBoth), 2, kTrimEnd);
  return static_cast<int16_t>(ColumnNumber(d) - 1);
}

TransferRow EntryFromCells(const std::string& valueCell, const std::string& conditionCell) {
  TransferRow row;
  row.valueColumn = FieldIndexOf(valueCell);
  const std::string cond = TrimText(conditionCell, kTrimEnd);
  if (cond.empty()) return row;
  // "designation:content"; the designation normally has two characters.
  std::size_t colon = 2;
  if (cond.size() >= 2 && cond[1] == ':' && !(cond.size() >= 3 && cond[2] == ':')) colon = 1;
  row.conditionColumn = FieldIndexOf(std::string_view(cond).substr(0, colon));
  if (cond.size() > colon + 1) row.conditionContent = cond.substr(colon + 1, kConditionMax);
  return row;
}

} // namespace

TransferTable LoadTransferList(int rowCount, const GridCellReader& cell) {
  TransferTable table;
  const int rows = std::min(rowCount - 1, kMaxTransferEntries);
  for (int r = 1; r <= rows; ++r) {
    const std::string value = cell(1, r);
    if (TrimText(value, kTrimBoth).empty()) break;
    table.entries.push_back(EntryFromCells(value, cell(2, r)));
  }
  return table;
}

std::string SourceFilePart(std::string_view name) {
  const std::size_t cut = name.find_last_of("\\/:");
  std::string part(cut == std::string_view::npos ? name : name.substr(cut + 1));
  part = ShortText(part);
  // The origin is a field of a caret-separated chart line.
  std::replace(part.begin(), part.end(), '^', ' ');
  return CleanText(part);
}

namespace {
// Lines selected per turn, in pieces shared between this thread and a helper.
constexpr std::size_t kLinesPerTurn = 8192;
constexpr std::size_t kLinesPerPiece = 1024;

} // namespace

bool SelectRows(const RunParams& params, const TransferTable& table, std::string& sourceFileName,
                TExportRFile* open, std::string* written, std::string* sha256) {
  if (written != nullptr) written->clear();
  if (sha256 != nullptr) sha256->clear();
  const int entryCount = std::max(std::min(table.Count(), kMaxTransferEntries), 0);
  sourceFileName = params.exportFile;

  TExportRFile own;
  TExportRFile& reader = open != nullptr ? *open : own;
  if (open != nullptr) {
    reader.Rewind();
  } else {
    if (sha256 != nullptr) reader.KeepSha256();
    reader.Open(params.exportFile, kShareExclusive);
  }
  if (reader.AtEof) {
    const bool failed = reader.Failed;
    reader.Close();
    // A file that could not be opened has been reported; an empty one is said so.
    if (!failed) ErrorMsg(Ansi("Export-Datei enthält keine Daten zur Übernahme"));
    return false;
  }

  TTxtWFile writer;
  writer.Open(params.handOverFile, kShareExclusive);
  if (writer.Failed) {
    // Reported by the file object. Going on would let the transfer read a file
    // that does not hold this run's values.
    writer.Close();
    reader.Close();
    return false;
  }

  const EntryConditions conditions(table, entryCount);
  LineSelector selector(params, table, conditions, entryCount);
  selector.handOver.reserve(kHandOverPiece + 2 * kShortMax);
  std::vector<std::string_view> lines;  // into the reader's text
  HelperThread helper;
  int lineNo = 0;
  // The lines of a turn after its first piece, in pieces each selected afresh by the
  // helper or by this thread, whichever takes it first: when the helper starts late
  // (as its first turn often does), this thread does more of them. The selectors and
  // their buffers are kept from turn to turn: grown afresh on the helper for every
  // turn, they made the selection a third slower.
  std::vector<std::unique_ptr<LineSelector>> pieces;
  bool inOnePiece = true;  // no part of the hand-over file written yet
  while (!reader.AtEof && !selector.AnyError()) {
    lines.clear();
    while (!reader.AtEof && lines.size() < kLinesPerTurn) lines.push_back(reader.ReadLongLnView());
    const std::size_t n = lines.size();
    const std::size_t first = std::min(n, kLinesPerPiece);
    const std::size_t count = (n - first + kLinesPerPiece - 1) / kLinesPerPiece;
    while (pieces.size() < count) pieces.push_back(std::make_unique<LineSelector>(params, table, conditions, entryCount));
    for (std::size_t k = 0; k < count; ++k) pieces[k]->Restart();
    const int firstLine = lineNo + 1;
    auto pieceStart = [&](std::size_t k) { return std::min(n, first + k * kLinesPerPiece); };
    std::atomic<std::size_t> next{0};
    auto selectPieces = [&] {
      for (std::size_t k; (k = next.fetch_add(1)) < count;) {
        LineSelector& piece = *pieces[k];
        for (std::size_t i = pieceStart(k); i < pieceStart(k + 1) && !piece.AnyError(); ++i)
          piece.Select(lines[i], firstLine + static_cast<int>(i));
      }
    };
    std::future<void> helped;
    // Should a line end the selection by an exception, the helper is done with the
    // lines before they go.
    struct Await {
      std::future<void>& done;
      ~Await() {
        if (done.valid()) done.wait();
      }
    } await{helped};
    if (count > 0) helped = RunOn(&helper, selectPieces);
    std::size_t i = 0;
    for (; i < first && !selector.AnyError(); ++i) selector.Select(lines[i], firstLine + static_cast<int>(i));
    if (count > 0) {
      selectPieces();
      helped.get();
    }
    // Each piece is taken on, in order, when no line of it failed and no entry's time
    // order breaks at its start. From the first that is not, the lines are selected
    // again here in turn, which finds the error as a selection of every line does.
    for (std::size_t k = 0; k < count && i == pieceStart(k); ++k) {
      if (selector.AnyError() || pieces[k]->AnyError() || !selector.Continue(*pieces[k])) break;
      i = pieceStart(k + 1);
    }
    for (; i < n && !selector.AnyError(); ++i) selector.Select(lines[i], firstLine + static_cast<int>(i));
    lineNo = firstLine - 1 + static_cast<int>(lines.size());
    // Handed on in large pieces, so a large export is not held twice in memory.
    if (selector.handOver.size() >= kHandOverPiece) {
      writer.WriteBlock(selector.handOver.data(), static_cast<int32_t>(selector.handOver.size()));
      selector.handOver.clear();
      inOnePiece = false;
    }
  }
  if (!selector.sourceFileName.empty()) sourceFileName = selector.sourceFileName;

  std::string& handOver = selector.handOver;
  if (!handOver.empty()) writer.WriteBlock(handOver.data(), static_cast<int32_t>(handOver.size()));
  const bool readFailed = reader.Failed;
  const bool writeFailed = writer.Failed;
  if (sha256 != nullptr) *sha256 = reader.Sha256();
  reader.Close();
  writer.Close();
  // The file objects have shown their message; a half-read file or a half-written
  // hand-over file must not reach the charts.
  if (readFailed || writeFailed || writer.Failed) return false;

  const std::string error = SelectionErrorText(selector);
  if (!error.empty()) {
    ErrorMsg(error);
    return false;
  }
  if (selector.written == 0) {
    ErrorMsg(Ansi("Export-Datei enthält keine Daten zur Übernahme"));
    return false;
  }
  if (written != nullptr && inOnePiece) *written = std::move(handOver);
  return true;
}

} // namespace quintrel
