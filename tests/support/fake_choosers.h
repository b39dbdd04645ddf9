#pragma once
// Scripted stand-ins for the file chooser, the directory chooser and the help viewer.
// Each installs itself on construction and restores the previous one on destruction.
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "dialogs/dir_chooser.h"
#include "dialogs/file_chooser.h"
#include "dialogs/help.h"

namespace quintrel::test {

// Plays a user in the open/save dialog: each scripted name is "typed and accepted" in
// turn. A name the platform refuses (missing file with E) or the accept check refuses
// keeps the dialog open and the next scripted entry is tried; a scripted Cancel, or
// the end of the script, cancels.
class FakeFileChooser : public FileChooser {
public:
  FakeFileChooser();
  ~FakeFileChooser() override;

  bool ChooseFile(const FileDialogRequest& request, std::string& chosen) override;

  void Pick(const std::string& name) { script.push_back(name); }
  void Cancel() { script.push_back(std::nullopt); }

  std::vector<FileDialogRequest> requests;
  std::vector<std::string> refused;        // names refused by the accept check
  std::vector<std::string> platformRefused; // names refused for E (file must exist)
  std::vector<std::string> accepted;        // names as accepted (after the check)

private:
  std::deque<std::optional<std::string>> script;
  FileChooser* previous = nullptr;
};

// Plays a user in the directory dialog: returns the scripted directories in turn;
// a scripted Cancel, or the end of the script, cancels.
class FakeDirChooser : public DirChooser {
public:
  FakeDirChooser();
  ~FakeDirChooser() override;

  bool ChooseDir(const DirDialogRequest& request, std::string& chosen) override;

  void Pick(const std::string& dir) { script.push_back(dir); }
  void Cancel() { script.push_back(std::nullopt); }

  std::vector<DirDialogRequest> requests;

private:
  std::deque<std::optional<std::string>> script;
  DirChooser* previous = nullptr;
};

// Records what the help viewer was asked to show.
class FakeHelpViewer : public HelpViewer {
public:
  FakeHelpViewer();
  ~FakeHelpViewer() override;

  void ShowContents(const std::string& helpFile) override;
  void ShowTopic(const std::string& helpFile, const std::string& pagePath) override;

  struct Call {
    bool contents = false;
    std::string helpFile;
    std::string pagePath; // empty for the contents
  };
  std::vector<Call> calls;

private:
  HelpViewer* previous = nullptr;
};

} // namespace quintrel::test
