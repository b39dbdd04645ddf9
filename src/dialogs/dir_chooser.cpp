#include "dialogs/dir_chooser.h"

#include "core/cp1252.h"
#include "core/paths.h"
#include "core/text_util.h"

namespace quintrel {

namespace {

// Upper case only where the platform ignores case; elsewhere it would name another directory.
std::string DirCase(const std::string& dir) {
  return platform::kCaseInsensitiveNames ? UpperText(dir) : dir;
}

std::string RootDir() { return kPathSep == '/' ? std::string("/") : std::string("C:") + kPathSep; }

// Without trailing separators, except where only the root's one is left.
std::string StripSeps(std::string dir) {
  while (dir.size() > 1 && dir.back() == kPathSep) {
    if (dir.size() == 3 && dir[1] == ':') break;
    dir.pop_back();
  }
  return dir;
}

bool StartsWith(const std::string& text, const std::string& prefix) {
  if (text.size() < prefix.size()) return false;
  std::string head = text.substr(0, prefix.size());
  return platform::kCaseInsensitiveNames ? UpperText(head) == UpperText(prefix) : head == prefix;
}

} // namespace

std::string RestrictionNote(const std::string& startDir) {
  return Ansi("Nur Startverzeichnis  ") + startDir + Ansi("   und Unterverzeichnisse zulässig!");
}

std::string StartDirFor(const std::string& startDir) {
  std::string dir = DirCase(ValidDir(startDir));
  return dir.empty() ? RootDir() : dir;
}

bool DirWithin(const std::string& dir, const std::string& startDir) {
  std::string d = StripSeps(dir);
  std::string s = StripSeps(startDir);
  if (d.empty() || s.empty()) return false;
  if (SamePath(d, s)) return true;
  // Whole components only: below /data lies /data/x, not /database.
  if (s.back() != kPathSep) s += kPathSep;
  return StartsWith(d, s);
}

std::string ChooseDir(const std::string& caption, const std::string& startDir, int32_t helpContext,
                      int16_t restriction) {
  DirDialogRequest r;
  r.caption = caption.empty() ? Ansi("Pfad-Voreinstellung") : caption;
  r.startDir = StartDirFor(startDir);
  r.helpContext = helpContext;
  r.restricted = restriction > 0;
  if (r.restricted) r.restrictionNote = RestrictionNote(r.startDir);
  if (!GetDirChooser()) return std::string();
  std::string chosen;
  if (!GetDirChooser()->ChooseDir(r, chosen)) return std::string();
  // The dialog confines the user already; checked again so no caller ever gets a
  // directory outside the restriction or one that has gone.
  PathDlgState state(r);
  return state.Accept(chosen) ? state.Chosen() : std::string();
}

PathDlgState::PathDlgState(const DirDialogRequest& r) : request(r) {
  if (request.startDir.size() >= 2 && request.startDir[1] == ':')
    lastDrive = static_cast<char>(UpperText(request.startDir.substr(0, 1))[0]);
}

std::string PathDlgState::DirChanged(const std::string& dir) {
  if (!request.restricted) return dir;
  return DirWithin(DirCase(dir), request.startDir) ? dir : request.startDir;
}

bool PathDlgState::DriveChanged(char drive) {
  std::string root = std::string(1, drive) + ":" + kPathSep;
  if (!DirExists(root)) return false;
  lastDrive = drive;
  return true;
}

bool PathDlgState::Accept(const std::string& currentDir) {
  std::string dir = DirCase(ValidDir(currentDir));
  if (dir.empty()) return false;
  if (request.restricted && !DirWithin(dir, request.startDir)) return false;
  chosen = dir;
  return true;
}

} // namespace quintrel
