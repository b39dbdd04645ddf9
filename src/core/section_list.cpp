/*
 * Keeps a section file in memory as a title and up to kMaxSections named sections of lines, and
 * converts it to and from the file's bytes. Loading reads the whole file, decodes each line keyed
 * by its position and sorts it into title or a section. Saving builds the complete image in one
 * buffer, coding lines by the same positions, and hands it to TTxtWFile to replace the file.
 * HeldLines keeps one large section outside the object as views. A lock set by LoadFromFile in
 * mode 2 is released by SaveImage, or by LoadFromFile itself when the read fails.
 */
#include "core/section_list.h"

#include <algorithm>

#include "core/busy_wait.h"
#include "core/file_objects.h"
#include "core/line_codec.h"
#include "core/locks.h"
#include "core/messages.h"
#include "core/paths.h"
#include "core/text_lines.h"
#include "core/text_util.h"

namespace quintrel {
namespace {

// Reading and writing both key a line by its position among all lines of the file, title and
// headers included, so a line is decoded with the key it was coded with.
int16_t LineKey(int lineNo) { return static_cast<int16_t>(lineNo); }

// Checks only the characters between the first and last, which the caller has already matched as
// brackets: "[LIMITS]" passes, "[Limits]" fails on its lower-case letters.
bool HeaderChars(const std::string& line) {
  static const std::string allowed = "ABCDEFGHIJKLMNOPQRSTUVWXYZ_-";
  for (std::size_t i = 1; i + 1 < line.size(); ++i) {
    if (allowed.find(line[i]) == std::string::npos) return false;
  }
  return true;
}

} // namespace

std::string_view HeldLines::Keep(std::string_view line) {
  // A block is filled only within the room it was given, so it never moves the
  // lines it holds.
  constexpr std::size_t kBlock = 16384;
  // A new block starts when the last has too little room left; a line longer than 16384 bytes gets
  // a block of its own size.
  if (added.empty() || added.back().capacity() - added.back().size() < line.size()) {
    added.emplace_back();
    added.back().reserve(std::max(line.size(), kBlock));
  }
  std::string& block = added.back();
  const std::size_t at = block.size();
  block.append(line);
  return std::string_view(block).substr(at);
}

void HeldLines::Clear() {
  text.clear();
  added.clear();
  lines.clear();
}

void TSList::Clear() {
  Names.clear();
  Sections.clear();
  SectCount = 0;
  Title.clear();
}

// The test is case-sensitive. [HEAD] and [DATA] pass at six characters; any other header needs at
// least eight, so "[DATE]" stays an ordinary line.
bool TSList::IsSectionHeader(const std::string& line) {
  if (line.empty() || line.front() != '[' || line.back() != ']') return false;
  if (line == "[HEAD]" || line == "[DATA]") return true;
  return line.size() >= 8 && HeaderChars(line);
}

bool TSList::LoadFromFile(const std::string& name, int coded, int lockMode, std::string* content) {
  Clear();
  if (name.empty()) return false;
  std::string lockMessage = LockMessage(name);
  // A missing file is looked for once more after a one-second delay before the load gives up.
  if (!FileExists(name)) {
    DelayMs(1000);
    if (!FileExists(name)) return false;
  }
  OpenMode = lockMode != 0 ? kShareExclusive : kShareShared;
  if (lockMode == 2) {
    // Another process may create its lock between the test and ours.
    if (!RetryWhileBusy([&] { return !IsLocked(name) && SetLock(name); })) {
      ErrorMsg(lockMessage);
      return false;
    }
  }
  std::string bytes;
  if (!ReadWholeFile(name, OpenMode, bytes)) {
    // Part of a file must never be taken for all of it: a chart read only in part
    // would be written back without the rest.
    Clear();
    if (lockMode == 2) ReleaseLock(name);
    return false;
  }
  // TakeLines copies the lines out of bytes, so bytes can be moved into content only after it.
  TakeLines(bytes, coded);
  if (content != nullptr) *content = std::move(bytes);
  return true;
}

void TSList::LoadFromBytes(std::string_view bytes, int coded) {
  Clear();
  TakeLines(bytes, coded);
}

void TSList::LoadFromBytes(std::string_view bytes, int coded, const std::string& header, HeldLines& held) {
  Clear();
  TakeLines(bytes, coded, &header, &held);
}

void TSList::TakeLines(std::string_view bytes, int coded, const std::string* heldHeader, HeldLines* held) {
  Title.clear();
  int lineNo = 0;
  bool inDroppedSection = false;
  const std::string wanted = heldHeader != nullptr ? UpperText(*heldHeader) : std::string();
  int heldSection = 0;
  if (held != nullptr) {
    held->Clear();
    // Decoded lines are never longer than the bytes they come from: the text never
    // moves while the views into it are taken.
    held->text.reserve(bytes.size());
  }
  // Each line is decoded into the string that keeps it; a header moves on from there.
  std::string line;
  // A coded line is decoded into at most 255 characters, keyed by its position, before it is
  // tested as a header.
  ForEachReadLine(bytes, kShortMax, [&](std::string_view raw) {
    if (coded > 0) {
      line.resize(std::min<std::size_t>(raw.size(), 255));
      CodeLineInto(line.data(), raw, LineKey(lineNo));
    } else {
      line.assign(raw);
    }
    ++lineNo;
    if (IsSectionHeader(line)) {
      // Once SectCount reaches the limit it stays there, so every later header is dropped with all
      // lines under it, not only the first one past the limit.
      if (SectCount < kMaxSections) {
        ++SectCount;
        // Only the first matching header is held; a later one of the same name fills its own
        // section as usual.
        if (held != nullptr && heldSection == 0 && UpperText(line) == wanted) heldSection = SectCount;
        Names.push_back(std::move(line));
        Sections.emplace_back();
        inDroppedSection = false;
      } else {
        inDroppedSection = true;
      }
    } else if (SectCount == 0) {
      // Each line before the first header replaces the title, so the last of them wins; a blank
      // line there leaves the title empty.
      Title = TrimText(line, kTrimBoth);
    } else if (!inDroppedSection) {
      // Room reserved above keeps every earlier view valid while text grows; this section stays
      // empty in Sections.
      if (SectCount == heldSection) {
        held->lines.emplace_back(held->text.data() + held->text.size(), line.size());
        held->text.append(line);
      } else {
        Sections[static_cast<std::size_t>(SectCount - 1)].push_back(std::move(line));
      }
    }
    // A moved-from string is valid but unspecified, so line is emptied before the next line reuses
    // it.
    line.clear();
  });
}

// Out-of-range n leaves held empty. Sizes are summed first so text is reserved once and never
// reallocates while the views are taken.
void TSList::HoldSection(int n, HeldLines& held) {
  held.Clear();
  if (n < 1 || n > SectCount) return;
  auto& lines = Sections[static_cast<std::size_t>(n - 1)];
  std::size_t size = 0;
  for (const std::string& l : lines) size += l.size();
  // Room for all of them at once: the text never moves while the views are taken.
  held.text.reserve(size);
  held.lines.reserve(lines.size());
  for (const std::string& l : lines) {
    held.lines.emplace_back(held.text.data() + held.text.size(), l.size());
    held.text.append(l);
  }
  lines.clear();
}

void TSList::ReturnSection(int n, const HeldLines& held) {
  if (n < 1 || n > SectCount) return;
  // Each view becomes a new string; held is left unchanged.
  Sections[static_cast<std::size_t>(n - 1)].assign(held.lines.begin(), held.lines.end());
}

std::string TSList::FileImage(int coded) const { return Image(coded, 0, nullptr); }

std::string TSList::FileImage(int coded, int n, const HeldLines& held) const { return Image(coded, n, &held); }

std::string TSList::Image(int coded, int heldSection, const HeldLines* held) const {
  // Written into one buffer sized for the longest outcome, then cut: growing the
  // text line by line copied a chart several times over.
  auto eachLine = [&](int n, const auto& use) {
    if (n == heldSection) {
      for (std::string_view l : held->lines) use(l);
    } else {
      for (const std::string& l : Sections[static_cast<std::size_t>(n - 1)]) use(std::string_view(l));
    }
  };
  auto empty = [&](int n) {
    return n == heldSection ? held->lines.empty() : Sections[static_cast<std::size_t>(n - 1)].empty();
  };
  // bound is the worst case: title plus a possible leading blank and CR LF, each header plus CR
  // LF, each line cut to kShortMax plus a possible blank and CR LF.
  std::size_t bound = Title.size() + 3;
  for (int n = 1; n <= SectCount; ++n) {
    bound += Names[static_cast<std::size_t>(n - 1)].size() + 2;
    eachLine(n, [&](std::string_view l) { bound += std::min(l.size(), kShortMax) + 3; });
  }
  std::string out(bound, '\0');
  char* p = out.data();
  int lineNo = 0;
  // lineNo counts every written line from 0, title and headers included, matching the keys
  // TakeLines uses when the bytes are read back.
  auto put = [&](std::string_view line, bool clean = false) {
    if (coded > 0) {
      p += CodeLineInto(p, line, LineKey(lineNo), clean);
    } else {
      for (char c : line.substr(0, kShortMax)) *p++ = clean ? CleanChar(c) : c;
    }
    *p++ = '\r';
    *p++ = '\n';
    ++lineNo;
  };
  const std::string trimmed = TrimText(Title, kTrimBoth);
  if (!trimmed.empty()) {
    // A title that reads like a header would come back as a section; a blank in
    // front keeps it the title (loading trims it off again).
    std::string title = CleanText(trimmed);
    if (IsSectionHeader(title)) {
      // At full length the blank would push the title past kShortMax, so its middle is shortened
      // and the closing bracket kept: kShortMax characters in all.
      title = title.size() < kShortMax ? " " + title : " " + title.substr(0, kShortMax - 2) + title.back();
    }
    put(title);
  }
  for (int n = 1; n <= SectCount; ++n) {
    // A section without lines is written without its header, so after a reload it is absent and
    // later sections move up one number.
    if (empty(n)) continue;
    put(CleanText(Names[static_cast<std::size_t>(n - 1)]));
    eachLine(n, [&](std::string_view l) {
      // Keeps a line from being read back as a header ("[" is no character that
      // cleaning changes).
      if (!l.empty() && l[0] == '[') {
        put(" " + CleanText(l).substr(0, kShortMax - 1));
      } else {
        put(l, true);
      }
    });
  }
  out.resize(static_cast<std::size_t>(p - out.data()));
  return out;
}

bool TSList::SaveToFile(const std::string& name, int coded, int lockMode, bool backup) {
  return SaveImage(name, FileImage(coded), lockMode, backup);
}

bool TSList::SaveImage(const std::string& name, const std::string& image, int lockMode, bool backup) {
  TTxtWFile writer;
  // Commit runs only after a successful write; the mode-2 lock is released whatever the outcome.
  const bool ok = WriteImage(name, image, lockMode, writer) && writer.Commit(backup);
  if (lockMode == 2) ReleaseLock(name);
  return ok;
}

bool TSList::WriteImage(const std::string& name, const std::string& image, int lockMode, TTxtWFile& writer) {
  OpenMode = lockMode != 0 ? kShareExclusive : kShareShared;
  // The image was already built from a trimmed copy; this trims the object's own title.
  Title = TrimText(Title, kTrimBoth);
  writer.OpenReplace(name, OpenMode);
  // The whole file is handed over in one write.
  if (!writer.Failed && !image.empty()) writer.WriteBlock(image.data(), static_cast<int32_t>(image.size()));
  if (!writer.Failed) return true;
  writer.Close();
  return false;
}

void TSList::FindSection(const std::string& text, int& sectNo, int& lineCount) const {
  sectNo = 0;
  lineCount = 0;
  std::string wanted = UpperText(text);
  for (int n = 1; n <= SectCount; ++n) {
    if (UpperText(Names[static_cast<std::size_t>(n - 1)]) == wanted) {
      sectNo = n;
      lineCount = LineCount(n);
      return;
    }
  }
}

void TSList::AddSection(const std::string& text, int& sectNo, int& lineCount) {
  FindSection(text, sectNo, lineCount);
  if (sectNo != 0 || SectCount >= kMaxSections) return;
  Names.push_back(text);
  Sections.emplace_back();
  sectNo = ++SectCount;
  lineCount = 0;
}

const std::vector<std::string>& TSList::SectionLines(const std::string& text) const {
  // A reference into Sections: adding a section may reallocate the vector and leave it dangling.
  // Absent text gives one shared empty list.
  static const std::vector<std::string> none;
  int n = 0, count = 0;
  FindSection(text, n, count);
  return n == 0 ? none : Sections[static_cast<std::size_t>(n - 1)];
}

int TSList::LineCount(int n) const {
  if (n < 1 || n > SectCount) return 0;
  return static_cast<int>(Sections[static_cast<std::size_t>(n - 1)].size());
}

std::string TSList::GetLine(int n, int i) const {
  if (i < 0 || i >= LineCount(n)) return std::string();
  const std::string& line = Sections[static_cast<std::size_t>(n - 1)][static_cast<std::size_t>(i)];
  return ShortText(line);
}

void TSList::GetNumber(int n, int i, double& value, int16_t& status) {
  // The line is also kept in LineBuf; an out-of-range index gives an empty text and so the empty
  // status.
  LineBuf = GetLine(n, i);
  ParsedNumber p = ParseNumber(LineBuf);
  value = p.value;
  status = p.status;
}

void TSList::AddLine(int n, const std::string& text) {
  if (n < 1 || n > SectCount) return;
  Sections[static_cast<std::size_t>(n - 1)].push_back(text);
}

void TSList::DeleteFrom(int n, int i) {
  if (n < 1 || n > SectCount || i < 0) return;
  auto& lines = Sections[static_cast<std::size_t>(n - 1)];
  // An index at or past the end leaves the section as it is.
  if (static_cast<std::size_t>(i) < lines.size()) lines.resize(static_cast<std::size_t>(i));
}

void TSList::CopySection(int n, std::vector<std::string>& list) const {
  list.clear();
  if (n < 1 || n > SectCount) return;
  list = Sections[static_cast<std::size_t>(n - 1)];
}

void TSList::ClearSection(int n) {
  if (n < 1 || n > SectCount) return;
  Sections[static_cast<std::size_t>(n - 1)].clear();
}

} // namespace quintrel
