#pragma once
// Choosing a file name: the logic of the file dialog (option letters, allowed
// patterns, default extension and the accept check) and the port through which it
// asks the window system for a name.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace quintrel {

// One "description|pattern" pair of a dialog filter; the pattern item may hold
// several patterns joined by ";".
struct FileFilterItem {
  std::string description;           // Windows-1252
  std::vector<std::string> patterns; // "*.csv", "*.prn", ...
};

// Splits "Filterdateien (*.xfl)|*.xfl|..." into its pairs.
std::vector<FileFilterItem> ParseFileFilter(const std::string& filter);

// What the file dialog asks of the chooser for one call.
struct FileDialogRequest {
  bool read = false;          // open dialog (letter R), else save dialog
  std::string caption;
  std::string options;        // the option letters as the caller passed them
  std::string filter;         // the caller's filter text, "description|pattern|..."
  std::vector<FileFilterItem> filterItems; // the same, split
  int filterIndex = 1;        // 1-based, the item shown first
  std::string defaultExt;     // without point, may be empty
  std::string directory;      // start directory; empty: the current directory
  std::string fileName;       // initial name (never a pattern), may be empty
  int32_t helpContext = 0;
  bool showHelp = false;      // help context above 0
  bool mustExist = false;     // letter E: the chooser itself refuses a missing file
  bool resizable = false;     // letter S
  // The accept check. The chooser calls it each time the user tries to accept a
  // name (full path); it may change the name (default extension added) and the
  // chooser shows the changed name. false: the chooser stays open for another choice.
  std::function<bool(std::string& name)> canClose;
};

// The port to the window system's open and save dialogs.
class FileChooser {
public:
  virtual ~FileChooser() = default;
  // Runs the dialog modally. Returns true with the accepted name (full path),
  // false when the user cancels.
  virtual bool ChooseFile(const FileDialogRequest& request, std::string& chosen) = 0;
};

// Inline so that fakes in any test library can install themselves.
namespace detail {
inline FileChooser* fileChooser = nullptr;
}
// Installs the chooser FileDialog uses; nullptr: every dialog is cancelled.
// Returns the previous one.
inline FileChooser* SetFileChooser(FileChooser* port) {
  FileChooser* old = detail::fileChooser;
  detail::fileChooser = port;
  return old;
}
inline FileChooser* GetFileChooser() { return detail::fileChooser; }

// The file dialog: shows the open (option R) or save dialog with the caption, start
// directory, initial file name or pattern and filter, and checks the accepted name
// as the option letters say (R E S C A X U). Returns true and the chosen name;
// false and an empty name when the user cancels.
bool FileDialog(const std::string& caption, const std::string& directory, const std::string& fileName,
                const std::string& filter, const std::string& options, int32_t helpContext,
                std::string& chosen);

// The pieces of FileDialog, for tests and the window system.

// The allowed patterns: every pattern item of the filter other than "*.*", upper case,
// joined by ";". Empty when only "*.*" is offered.
std::string AllowedPatterns(const std::string& filter);

// true if the file part of name matches one of the ";"-joined patterns (an empty list
// lets every name pass). Name and extension are compared in upper case; a "*" in a
// part matches any rest.
bool MatchesPatterns(const std::string& name, const std::string& patterns);

// The state of one FileDialog call and its accept check.
class TDlgFFrame {
public:
  // Prepares a call: allowed patterns, default extension, start directory and initial name.
  FileDialogRequest Prepare(const std::string& caption, const std::string& directory,
                            const std::string& fileName, const std::string& filter,
                            const std::string& options, int32_t helpContext);
  // The accept check; may add the default extension to name. false refuses.
  bool CanClose(std::string& name);

  bool readFlag = false;
  std::string chosenName;
  std::string allowedPatterns;
  std::string options;
  std::string defaultExt;

  bool Has(char letter) const;
};

} // namespace quintrel
