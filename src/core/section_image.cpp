/*
 * Turns a section list into the CR LF text of a section file and reads such text back into a list.
 * Both directions number every line from zero, title included, and pass that number to CodeLine
 * when coded is positive, so a line is read with the number it was written with.
 */
#include "core/section_image.h"

#include "core/file_objects.h"
#include "core/line_codec.h"
#include "core/section_list.h"
#include "core/text_util.h"

namespace quintrel {

std::string SectionFileImage(const TSList& list, int coded) {
  std::string image;
  int lineNo = 0;
  auto put = [&](std::string line) {
    if (coded > 0) line = CodeLine(line, static_cast<int16_t>(lineNo));
    image += ShortText(line);
    image += "\r\n";
    ++lineNo;
  };
  const std::string trimmed = TrimText(list.Title, kTrimBoth);
  if (!trimmed.empty()) {
    std::string title = CleanText(trimmed);
    if (TSList::IsSectionHeader(title)) {
      // A title that reads as a section header gets a leading space so that loading keeps it as
      // the title; a long one is cut to kShortMax characters, keeping its last character.
      title = title.size() < kShortMax ? " " + title : " " + title.substr(0, kShortMax - 2) + title.back();
    }
    put(title);
  }
  for (int n = 1; n <= list.SectCount; ++n) {
    const auto& lines = list.Sections[static_cast<std::size_t>(n - 1)];
    // Empty sections are not written, so they are gone after a reload.
    if (lines.empty()) continue;
    put(CleanText(list.Names[static_cast<std::size_t>(n - 1)]));
    for (const std::string& l : lines) {
      std::string line = CleanText(l);
      // A line starting with "[" is shifted by a space, then cut to kShortMax.
      if (!line.empty() && line[0] == '[') line = (" " + line).substr(0, kShortMax);
      put(line);
    }
  }
  return image;
}

void LoadSectionImage(TSList& list, const std::string& bytes, int coded) {
  list.Clear();
  std::string text = bytes;
  if (!text.empty() && text.back() == kCtrlZ) text.pop_back();
  int lineNo = 0;
  bool inDroppedSection = false;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t lf = text.find('\n', pos);
    const std::size_t end = lf == std::string::npos ? text.size() : lf;
    std::string line = text.substr(pos, end - pos);
    pos = lf == std::string::npos ? text.size() : lf + 1;
    // A carriage return is stripped only where a line feed ended the line.
    if (lf != std::string::npos && !line.empty() && line.back() == '\r') line.pop_back();
    line = ShortText(line);
    if (coded > 0) line = CodeLine(line, static_cast<int16_t>(lineNo));
    ++lineNo;
    if (TSList::IsSectionHeader(line)) {
      // Once kMaxSections is reached, no further header is taken, so every line after it is
      // skipped.
      if (list.SectCount < kMaxSections) {
        ++list.SectCount;
        list.Names.push_back(line);
        list.Sections.emplace_back();
        inDroppedSection = false;
      } else {
        inDroppedSection = true;
      }
    } else if (list.SectCount == 0) {
      // Each line before the first header replaces the title, so the last one stays, even an empty
      // one.
      list.Title = TrimText(line, kTrimBoth);
    } else if (!inDroppedSection) {
      list.Sections[static_cast<std::size_t>(list.SectCount - 1)].push_back(line);
    }
  }
}

} // namespace quintrel
