#pragma once
// Stand-ins for the windows the main window's logic reaches through ports: the
// log-on window, the transfer-log window and the window itself (repaint, grid
// reload, about window). Each records what it was asked; the log-on window plays
// a scripted user.
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "app/logon.h"
#include "app/main_commands.h"
#include "chart/transfer_log.h"
#include "support/fake_log_view.h"

namespace quintrel::test {

// Each showing of the log-on window takes the next session: pick the named user
// (blank: the preselected first one) and type the passwords in turn. Without a
// session the window is closed without OK.
class FakeLogOn : public LogOnPort {
public:
  struct Session {
    std::string name;                   // Windows-1252
    std::vector<std::string> passwords; // as typed
  };

  FakeLogOn() : previous_(SetLogOnPort(this)) {}
  ~FakeLogOn() override { SetLogOnPort(previous_); }
  FakeLogOn(const FakeLogOn&) = delete;
  FakeLogOn& operator=(const FakeLogOn&) = delete;

  void Expect(const std::string& name, std::vector<std::string> passwords) {
    script_.push_back({name, std::move(passwords)});
  }
  // The built-in user of a program without base data.
  void ExpectBuiltIn() { Expect("", {"KWDR"}); }

  bool ShowLogOn(LogOnModel& model) override {
    ++shown;
    namesShown.push_back(model.Names);
    if (script_.empty()) return false;
    const Session s = script_.front();
    script_.pop_front();
    if (!s.name.empty()) model.Select(model.FindName(s.name));
    for (const std::string& typed : s.passwords) {
      switch (model.TryPassword(LogOnModel::PasswordFieldText(typed))) {
        case PasswordResult::Accepted: return true;
        case PasswordResult::Closed: return false;
        case PasswordResult::Refused: break;
      }
    }
    return false;
  }

  int shown = 0;
  std::vector<std::vector<std::string>> namesShown;

private:
  std::deque<Session> script_;
  LogOnPort* previous_;
};

class FakeMainView : public MainView {
public:
  void RepaintNow() override {
    ++repaints;
    if (onRepaint) onRepaint();
  }
  void ExportGridReloaded() override { ++reloads; }
  void ShowAbout() override { ++abouts; }

  int repaints = 0;
  int reloads = 0;
  int abouts = 0;
  std::function<void()> onRepaint;
};

} // namespace quintrel::test
