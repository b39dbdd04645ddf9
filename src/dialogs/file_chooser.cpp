/*
 * Runs one file dialog call through a TDlgFFrame. Prepare reads the option letters, allowed
 * patterns and default extension into the frame and builds the request. FileDialog then hands the
 * request to the installed FileChooser, with canClose bound to the frame's CanClose. The chooser
 * calls CanClose on each attempt to accept a name, and that may add the extension, ask a question
 * or refuse. The frame lives only for the one FileDialog call, so the bound check must not outlive
 * it.
 */
#include "dialogs/file_chooser.h"

#include "core/cp1252.h"
#include "core/messages.h"
#include "core/paths.h"
#include "core/text_util.h"

namespace quintrel {

namespace {

// Caps both the option letters and the default extension at 20 characters.
constexpr std::size_t kLettersMax = 20;

// Empty parts are kept: "a||b" gives three parts, and an empty text gives one empty part.
std::vector<std::string> Split(const std::string& text, char sep) {
  std::vector<std::string> parts;
  std::string::size_type start = 0;
  for (;;) {
    auto p = text.find(sep, start);
    parts.push_back(text.substr(start, p == std::string::npos ? std::string::npos : p - start));
    if (p == std::string::npos) break;
    start = p + 1;
  }
  return parts;
}

// Splits a file name at its last point; a name ending in "." has an empty extension.
void SplitExt(const std::string& name, std::string& base, std::string& ext) {
  auto p = name.rfind('.');
  if (p == std::string::npos) {
    base = name;
    ext.clear();
  } else {
    base = name.substr(0, p);
    ext = name.substr(p + 1);
  }
}

// A "*" matches any rest; the characters before it must be equal.
bool PartMatches(const std::string& text, const std::string& pattern) {
  auto star = pattern.find('*');
  if (star == std::string::npos) return text == pattern;
  // For example, "A*" matches "ABC" and "A", but not "B".
  return text.compare(0, star, pattern, 0, star) == 0 && text.size() >= star;
}

// Case of a returned name: upper case where the platform ignores case, so that names
// compare alike; kept where case matters, or the name would point to another file.
std::string ResultCase(const std::string& name) {
  return platform::kCaseInsensitiveNames ? UpperText(name) : name;
}

} // namespace

// Even-numbered parts are descriptions and the part after each holds its patterns. A trailing
// description without patterns still becomes an item, and empty patterns are dropped.
std::vector<FileFilterItem> ParseFileFilter(const std::string& filter) {
  std::vector<FileFilterItem> items;
  if (filter.empty()) return items;
  std::vector<std::string> parts = Split(filter, '|');
  for (std::size_t i = 0; i < parts.size(); i += 2) {
    FileFilterItem item;
    item.description = parts[i];
    if (i + 1 < parts.size())
      for (const std::string& p : Split(parts[i + 1], ';'))
        if (!p.empty()) item.patterns.push_back(p);
    items.push_back(item);
  }
  return items;
}

std::string AllowedPatterns(const std::string& filter) {
  std::string result;
  std::vector<std::string> parts = Split(filter, '|');
  for (std::size_t i = 1; i < parts.size(); i += 2) {
    // Only an item that is exactly "*.*" is skipped; "*.csv;*.*" is kept whole.
    if (parts[i] == "*.*" || parts[i].empty()) continue;
    if (!result.empty()) result += ';';
    result += UpperText(parts[i]);
  }
  if (result.size() > kShortMax) result.resize(kShortMax);
  return result;
}

bool MatchesPatterns(const std::string& name, const std::string& patterns) {
  if (patterns.empty()) return true;
  std::string base, ext;
  // "C:\x\data.csv" is compared as base DATA and extension CSV; a pattern "*.csv" splits into "*"
  // and "CSV" and matches.
  SplitExt(UpperText(ExtractName(name)), base, ext);
  for (const std::string& pattern : Split(UpperText(patterns), ';')) {
    // Skipping empty entries keeps "a;;b" from matching only names without a point.
    if (pattern.empty()) continue;
    std::string pBase, pExt;
    SplitExt(pattern, pBase, pExt);
    if (PartMatches(base, pBase) && PartMatches(ext, pExt)) return true;
  }
  return false;
}

bool TDlgFFrame::Has(char letter) const { return options.find(letter) != std::string::npos; }

FileDialogRequest TDlgFFrame::Prepare(const std::string& caption, const std::string& directory,
                                      const std::string& fileName, const std::string& filter,
                                      const std::string& optionLetters, int32_t helpContext) {
  // Prepare resets every field of the frame, so CanClose sees only this call's letters and
  // patterns.
  options = optionLetters.substr(0, kLettersMax);
  chosenName.clear();
  readFlag = Has('R');
  allowedPatterns = Has('C') ? AllowedPatterns(filter) : std::string();

  FileDialogRequest r;
  r.read = readFlag;
  r.caption = caption;
  r.options = options;
  r.filter = filter;
  r.filterItems = ParseFileFilter(filter);
  r.filterIndex = 1;
  r.directory = ValidDir(directory);
  r.helpContext = helpContext;
  r.showHelp = helpContext > 0;
  r.mustExist = Has('E');
  r.resizable = Has('S');

  std::string base, ext;
  SplitExt(ExtractName(fileName), base, ext);
  // An initial name "*.csv" gives the default extension "csv"; "data.*" gives none.
  defaultExt = ext.find('*') == std::string::npos ? ext.substr(0, kLettersMax) : std::string();
  std::string name = fileName;
  if (!name.empty() && !defaultExt.empty()) name = ChangeExt(name, defaultExt);
  // A pattern as the initial name only supplies the default extension; the name field starts
  // empty.
  if (!name.empty() && name[0] == '*') name.clear();
  r.fileName = name;
  r.defaultExt = defaultExt;
  return r;
}

bool TDlgFFrame::CanClose(std::string& name) {
  std::string base, ext;
  SplitExt(ExtractName(name), base, ext);
  // A name without an extension gets the default one, with a trailing point dropped first:
  // "report." becomes "report.csv".
  if (ext.empty() && !defaultExt.empty()) {
    if (!name.empty() && name.back() == '.') name.pop_back();
    name += "." + defaultExt;
  }

  // A longer name would have to be cut and then point to another file.
  if (name.size() > kShortMax || (Has('C') && !MatchesPatterns(name, allowedPatterns))) {
    BadFileNameError(ExtractName(name));
    return false;
  }

  bool exists = FileExists(name);
  if (readFlag) {
    // In the open dialog, a missing file is accepted as it is unless A asks to create it; letter E
    // is left to the chooser.
    if (!exists && Has('A')) {
      if (ConfirmCreate(name) != mrYes) return false;
      if (!CreateEmptyFile(name)) {
        FileCreateError(name);
        return false;
      }
    }
    return true;
  }

  // In the save dialog, a new name is accepted only if the file can be created there.
  if (!exists) {
    if (!CanCreateFile(name)) {
      FileCreateError(name);
      return false;
    }
    return true;
  }
  if (Has('X')) {
    FileExistsError(name);
    return false;
  }
  // Only an explicit Ja overwrites; closing the question with the close box keeps the file.
  if (Has('A')) return ConfirmOverwrite(name) == mrYes;
  // Without A or X, an existing file is accepted without a question.
  return true;
}

bool FileDialog(const std::string& caption, const std::string& directory, const std::string& fileName,
                const std::string& filter, const std::string& options, int32_t helpContext,
                std::string& chosen) {
  // Cleared first so that every false return leaves an empty name.
  chosen.clear();
  TDlgFFrame frame;
  FileDialogRequest request = frame.Prepare(caption, directory, fileName, filter, options, helpContext);
  // Captures the local frame by reference, so it is valid only while ChooseFile runs.
  request.canClose = [&frame](std::string& name) { return frame.CanClose(name); };
  if (!GetFileChooser()) return false;
  std::string name;
  if (!GetFileChooser()->ChooseFile(request, name) || name.empty()) return false;
  // Letter U keeps the name exactly as the chooser returned it.
  frame.chosenName = frame.Has('U') ? name : ResultCase(name);
  chosen = frame.chosenName;
  return true;
}

} // namespace quintrel
