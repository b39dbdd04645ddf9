/*
 * Scripted doubles for the file chooser, the directory chooser and the help viewer. Each
 * constructor installs its object and keeps the previous one, and the destructor restores that
 * one, so nested doubles must end in reverse order of creation.
 */
#include "support/fake_choosers.h"

#include <filesystem>

#include "core/cp1252.h"

namespace quintrel::test {

FakeFileChooser::FakeFileChooser() { previous = SetFileChooser(this); }
FakeFileChooser::~FakeFileChooser() { SetFileChooser(previous); }

// Every request is recorded, even with an empty script. Entries are taken in order until one
// passes both the existence check (only when mustExist is set) and canClose. A nullopt cancels.
// Refused names go to separate lists, so a test can tell which check refused them.
bool FakeFileChooser::ChooseFile(const FileDialogRequest& request, std::string& chosen) {
  requests.push_back(request);
  while (!script.empty()) {
    std::optional<std::string> next = script.front();
    script.pop_front();
    if (!next) return false;
    std::string name = *next;
    if (request.mustExist && !std::filesystem::exists(std::filesystem::path(Utf8(name)))) {
      platformRefused.push_back(name);
      continue;
    }
    if (request.canClose && !request.canClose(name)) {
      refused.push_back(name);
      continue;
    }
    accepted.push_back(name);
    chosen = name;
    return true;
  }
  return false;
}

FakeDirChooser::FakeDirChooser() { previous = SetDirChooser(this); }
FakeDirChooser::~FakeDirChooser() { SetDirChooser(previous); }

bool FakeDirChooser::ChooseDir(const DirDialogRequest& request, std::string& chosen) {
  requests.push_back(request);
  if (script.empty()) return false;
  std::optional<std::string> next = script.front();
  script.pop_front();
  if (!next) return false;
  chosen = *next;
  return true;
}

FakeHelpViewer::FakeHelpViewer() { previous = SetHelpViewer(this); }
FakeHelpViewer::~FakeHelpViewer() { SetHelpViewer(previous); }

void FakeHelpViewer::ShowContents(const std::string& helpFile) { calls.push_back({true, helpFile, {}}); }

void FakeHelpViewer::ShowTopic(const std::string& helpFile, const std::string& pagePath) {
  calls.push_back({false, helpFile, pagePath});
}

} // namespace quintrel::test
