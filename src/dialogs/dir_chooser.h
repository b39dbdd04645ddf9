#pragma once
// Choosing a directory, optionally confined to a start directory and its
// subdirectories: the logic of the directory dialog and the port through which it
// asks the window system.
#include <cstdint>
#include <string>

namespace quintrel {

// What the directory dialog is shown with.
struct DirDialogRequest {
  std::string caption;         // Windows-1252; "Pfad-Voreinstellung" when none given
  std::string startDir;        // an existing directory (already checked)
  int32_t helpContext = 0;     // above 0: a help button
  bool restricted = false;     // only startDir and its subdirectories may be chosen
  std::string restrictionNote; // the notice shown when restricted, else empty
};

// The port to the window system's directory dialog (TPathDlg).
class DirChooser {
public:
  virtual ~DirChooser() = default;
  // Runs the dialog modally. Returns true with the chosen directory, false on cancel.
  virtual bool ChooseDir(const DirDialogRequest& request, std::string& chosen) = 0;
};

// Inline so that fakes in any test library can install themselves.
namespace detail {
inline DirChooser* dirChooser = nullptr;
}
// Installs the chooser ChooseDir uses; nullptr: every dialog is cancelled.
inline DirChooser* SetDirChooser(DirChooser* port) {
  DirChooser* old = detail::dirChooser;
  detail::dirChooser = port;
  return old;
}
inline DirChooser* GetDirChooser() { return detail::dirChooser; }

// The directory dialog. Returns the chosen directory (no trailing separator except at
// a root), or empty when the user cancels. restriction above 0: confined to the start
// directory and its subdirectories.
std::string ChooseDir(const std::string& caption, const std::string& startDir, int32_t helpContext,
                      int16_t restriction);

// "Nur Startverzeichnis  " + dir + "   und Unterverzeichnisse zulässig!"
std::string RestrictionNote(const std::string& startDir);

// The start directory ChooseDir shows: the given one if it exists, else the root.
std::string StartDirFor(const std::string& startDir);

// true if dir is startDir or lies below it (whole path components only).
bool DirWithin(const std::string& dir, const std::string& startDir);

// The state of one directory dialog (TPathDlg), shared with the window-system dialog: it decides
// what happens when the user moves in the directory or drive list.
class PathDlgState {
public:
  explicit PathDlgState(const DirDialogRequest& request);

  // The directory list moved to dir. Returns the directory the list must show:
  // dir itself, or the start directory when dir lies outside the restriction.
  std::string DirChanged(const std::string& dir);

  // The drive list moved to drive (a letter). Returns true if the drive's root is
  // ready (the directory list goes there); false: the drive list goes back to
  // LastDrive() without a message.
  bool DriveChanged(char drive);
  char LastDrive() const { return lastDrive; }

  // OK (or a double click in the file list): the chosen directory from the list's
  // current one. Returns false (nothing chosen) if it lies outside the restriction.
  bool Accept(const std::string& currentDir);

  const DirDialogRequest& Request() const { return request; }
  const std::string& Chosen() const { return chosen; }

private:
  DirDialogRequest request;
  char lastDrive = 0;
  std::string chosen;
};

} // namespace quintrel
