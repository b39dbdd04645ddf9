#pragma once
// A section file held in memory: an optional title line and up to 30 sections,
// each introduced by a header line such as "[DATA]". Charts and the base-data
// file are such files, stored encoded line by line (CodeLine).
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

namespace quintrel {

class TTxtWFile;

inline constexpr int kMaxSections = 30;

// The lines of one section held apart from a TSList, as views: into one text for the
// lines read, into a string each for lines added since. A chart's data section of
// thousands of lines is merged this way without a string for every line.
struct HeldLines {
  std::string text;                     // the lines read, one after the other
  std::deque<std::string> added;        // lines added since, in blocks that never grow
  std::vector<std::string_view> lines;  // the section in order

  // Keeps a copy of line and gives its view (valid as long as this object lives).
  std::string_view Keep(std::string_view line);
  void Clear();
};

class TSList {
public:
  TSList() = default;

  int SectCount = 0;                          // 0..30
  int OpenMode = 0;                           // share flag used for the file: 0 or 16
  std::vector<std::string> Names;             // headers as read; Names[n-1] names section n
  std::vector<std::vector<std::string>> Sections; // lines of sections 1..SectCount
  std::string Title;                          // text before the first header, trimmed
  std::string LineBuf;                        // line being read or written

  void Clear();

  // Reads the whole file. coded > 0: lines are decoded with their line number.
  // lockMode 0: shared; 1: exclusive; 2: exclusive and the lock file is tested
  // (lock message, false when locked) and set. Empty name or a file missing
  // even after one second: false without a message. An open or read error is
  // reported by the reader; the result is then false and the object empty (a
  // lock set here is released), so a half-read file is never written back.
  // content (if given) receives the file's bytes as they were read.
  bool LoadFromFile(const std::string& name, int coded, int lockMode, std::string* content = nullptr);
  // As LoadFromFile, from a file's bytes read before.
  void LoadFromBytes(std::string_view bytes, int coded);
  // The same, but the lines of the first section headed header (compared as
  // FindSection compares) go into held; the section itself stays, empty.
  void LoadFromBytes(std::string_view bytes, int coded, const std::string& header, HeldLines& held);
  // Moves the lines of section n into held (the section stays, empty), and back.
  void HoldSection(int n, HeldLines& held);
  void ReturnSection(int n, const HeldLines& held);

  // Writes the whole object: title (if any), then every section that holds
  // lines, each line through CleanText (and a blank in front of a line that
  // begins with "["). The file is replaced whole (never half-written); backup:
  // the old file is kept under its backup name (MakeBackup before is not needed
  // but does no harm). lockMode 2 releases the lock afterwards. False after a message
  // when the file could not be written; the old file is then untouched.
  bool SaveToFile(const std::string& name, int coded, int lockMode, bool backup = true);
  // The bytes SaveToFile writes, and SaveToFile for bytes built that way before (a
  // caller that needs the bytes anyway builds them once).
  std::string FileImage(int coded) const;
  // FileImage with the lines of section n taken from held.
  std::string FileImage(int coded, int n, const HeldLines& held) const;
  bool SaveImage(const std::string& name, const std::string& image, int lockMode, bool backup = true);
  // Its first half: the image written beside the file through writer (which may hold
  // the temporary file made ahead for name, TTxtWFile::PrepareReplace), for
  // writer.Commit to put in its place; false, with writer closed, after a reported
  // failure. Only for lockMode 0 and 1: the lock of mode 2 is let go by SaveImage.
  bool WriteImage(const std::string& name, const std::string& image, int lockMode, TTxtWFile& writer);

  // Section number 1..SectCount (header compared without regard to case) and its
  // line count; 0 and 0 when absent.
  void FindSection(const std::string& text, int& sectNo, int& lineCount) const;
  // As FindSection; appends an empty section when absent (none beyond 30: 0).
  void AddSection(const std::string& text, int& sectNo, int& lineCount);
  // The lines of the section FindSection finds for text; none when absent.
  const std::vector<std::string>& SectionLines(const std::string& text) const;
  // Line i (0-based) of section n, "" when out of range.
  std::string GetLine(int n, int i) const;
  // The line read with ParseNumber: value and status (-1 empty, -2 no number).
  void GetNumber(int n, int i, double& value, int16_t& status);
  void AddLine(int n, const std::string& text);
  // Removes the lines from index i to the end (i = 0 empties the section).
  void DeleteFrom(int n, int i);
  // list becomes a copy of the section's lines (emptied in any case).
  void CopySection(int n, std::vector<std::string>& list) const;
  void ClearSection(int n);

  // Header test on LineBuf / on a text.
  bool IsSectionHeader() const { return IsSectionHeader(LineBuf); }
  static bool IsSectionHeader(const std::string& line);

  int LineCount(int n) const;  // lines of section n, 0 when out of range

private:
  // Decodes and sorts the lines of a file's bytes into title and sections; those of
  // the first section headed heldHeader (if given) into held.
  void TakeLines(std::string_view bytes, int coded, const std::string* heldHeader = nullptr,
                 HeldLines* held = nullptr);
  std::string Image(int coded, int heldSection, const HeldLines* held) const;
};

} // namespace quintrel
