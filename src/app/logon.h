#pragma once
// Log-on against the user list of the ORV base data, and the connection to the
// base data. The log-on window (TQNTLTit) is a view over LogOnModel: it shows
// Names, calls Select when the user picks a name and TryPassword on OK.
#include <cstdint>
#include <string>
#include <vector>

#include "app/program_values.h"

namespace quintrel {

struct FilterDef;
struct EditorModel;

// Longest password the field takes.
inline constexpr std::size_t kPasswordMax = 10;

// The user line offered when the base data holds no user with full rights.
std::string BuiltInUserLine();

enum class PasswordResult {
  Accepted,      // the window closes with OK
  Refused,       // "Ungültiges Passwort!"; the window stays open
  Closed,        // the 8th wrong password, or no name selected: the window closes with Cancel
};

class LogOnModel {
public:
  static constexpr int kMaxTries = 8;
  int MaxTries = kMaxTries;         // wrong passwords before the window closes

  std::vector<std::string> Persons; // user lines in file order, the built-in user last
  std::vector<std::string> Names;   // the name list: characters 12..51 of each line
  int16_t PersonCount = -1;         // number of user lines - 1
  int16_t Selected = -1;            // -1 until filled
  int16_t Tries = 0;
  // Set by every OK attempt, right or wrong.
  std::string UserName;
  int16_t UserRights = 0;

  // Opening the window: the users of [PERSONEN] of the base-data file (none when
  // the file is empty, missing or unreadable), plus the built-in user when no line
  // has full rights; the first name selected.
  void Fill(const std::string& baseDataFile);
  // Chooses name i (ignored outside the list).
  void Select(int i);
  // Index of the user with that name (blanks and case ignored), -1 when none.
  int FindName(const std::string& name) const;
  // OK with the text of the password field. A wrong one is told with the tries left.
  PasswordResult TryPassword(const std::string& typed);
  // Whether typed is the selected user's password; nothing is told or counted.
  bool PasswordMatches(const std::string& typed) const;
  // What the password field shows after the user typed text: capitals, at most 10.
  static std::string PasswordFieldText(const std::string& typed);
  // Rights level of a user line: first character minus "0".
  static int16_t RightsOf(const std::string& line);
};

// " Qualitätssicherungs-Beauftragter" is shown shortened.
std::string ShortUserName(const std::string& userName);

// The log-on window, shown modally by the window system (or a test fake).
class LogOnPort {
public:
  virtual ~LogOnPort() = default;
  // Shows the window over the filled model; true when it closed with OK.
  virtual bool ShowLogOn(LogOnModel& model) = 0;
};

namespace detail {
inline LogOnPort* logOnPort = nullptr;
}
// Installs the log-on window; nullptr: every log-on fails.
inline LogOnPort* SetLogOnPort(LogOnPort* port) {
  LogOnPort* old = detail::logOnPort;
  detail::logOnPort = port;
  return old;
}

// Shows the log-on window over the users of pv.BaseDataFile. The user name and
// rights of the last attempt go into pv. True on a valid password.
bool LogOn(ProgramValues& pv);

// The main window's user label.
std::string UserLabel(const ProgramValues& pv);

// "Verbindung zu &Basisdaten": a directory holding orvbasis.dat becomes the
// connected base data and is written into the ".fil" file.
void ConnectBaseData(ProgramValues& pv);

enum class ChangeUserResult {
  Kept,     // the user kept the filter changes; nothing happened
  LoggedOn, // a user is logged on (apply the rights)
  Ended,    // log-on failed: everything is released, the program must end now
};

// "Benutzer&wechsel": discarding filter changes first (a filter file open is read
// again, else a new filter), then the log-on; a failed log-on releases the filter
// lock, stops the program and deletes the hand-over file.
ChangeUserResult ChangeUser(ProgramValues& pv, FilterDef& filter, EditorModel& form);

} // namespace quintrel
