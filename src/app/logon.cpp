/*
 * Builds the log-on user list from the [PERSONEN] section of the base data, checks passwords
 * against it with a limited number of wrong tries, and passes the outcome to the program values.
 * Each user line holds a rights digit at position 0, a password in positions 1 to 10 and a name
 * from position 11 on. LogOn fills a LogOnModel, lets the installed port show it and then copies
 * user name and rights. ChangeUser puts the form back into the filter and settles unsaved changes
 * before logging on again, and ends the program when that fails; ConnectBaseData links a chosen
 * directory's orvbasis.dat.
 */
#include "app/logon.h"

#include "core/busy_wait.h"
#include "core/cp1252.h"
#include "core/messages.h"
#include "core/paths.h"
#include "core/section_list.h"
#include "core/text_util.h"
#include "dialogs/dir_chooser.h"
#include "filter/filter_def.h"

namespace quintrel {

namespace {

// Every log-on reads the base data with the file held exclusively, for the moment
// of the read; a run logging on just then waits for that moment to pass.
constexpr int kBaseDataHoldWaitMs = 2000;

// A line of 11 characters or fewer has no name; longer ones give at most 40 characters from
// position 11.
std::string NameOf(const std::string& line) { return line.size() > 11 ? line.substr(11, 40) : std::string(); }

// Trimmed and upper-cased, so blanks padding the 10-character field and the case of the stored
// text do not matter.
std::string StoredPassword(const std::string& line) {
  return TrimText(UpperText(line.size() > 1 ? line.substr(1, 10) : std::string()), kTrimBoth);
}

} // namespace

// Eleven leading characters (rights digit 0, password, padding) put the name at position 11, where
// NameOf reads it.
std::string BuiltInUserLine() { return "0KWDR      " + Ansi("Qualitätssicherungs-Beauftragter"); }

std::string ShortUserName(const std::string& userName) {
  // TryPassword prefixes the name with a blank, which is why the compared text starts with one.
  return userName == Ansi(" Qualitätssicherungs-Beauftragter") ? Ansi(" Qualitätssicherungs-B.") : userName;
}

int16_t LogOnModel::RightsOf(const std::string& line) {
  // Example: a line starting with "2" gives 2, one starting with "0" gives 0, the full-rights
  // level. An empty line gives '\0' - '0', a negative level.
  return static_cast<int16_t>(static_cast<unsigned char>(line.empty() ? '\0' : line[0]) - '0');
}

void LogOnModel::Fill(const std::string& baseDataFile) {
  // Every field is reset first, so filling again after an earlier log-on starts clean.
  Tries = 0;
  Persons.clear();
  Names.clear();
  Selected = -1;
  if (!baseDataFile.empty()) {
    TSList base;
    int sect = 0, count = 0;
    // Constructed before the load, it lasts to the end of this block and so spans both the read
    // and the section copy.
    const MomentaryHoldWait otherLogOns(kBaseDataHoldWaitMs);
    if (base.LoadFromFile(baseDataFile, 1, 1)) {
      base.FindSection("[PERSONEN]", sect, count);
      if (sect > 0) {
        std::vector<std::string> lines;
        base.CopySection(sect, lines);
        // A blank line is no user: it would offer a nameless log-on without password.
        for (const std::string& l : lines)
          if (!TrimText(l, kTrimBoth).empty()) Persons.push_back(l);
      }
    }
  }
  bool fullRights = false;
  for (const std::string& l : Persons) {
    Names.push_back(NameOf(l));
    // Safe to index: blank lines were dropped above, so every kept line has a first character.
    if (l[0] == '0') fullRights = true;
  }
  if (!fullRights) {
    Persons.push_back(BuiltInUserLine());
    Names.push_back(NameOf(Persons.back()));
  }
  // At least one line is always present, because the built-in user is added when none has full
  // rights, so this is never below 0.
  PersonCount = static_cast<int16_t>(Persons.size() - 1);
  Selected = 0;
}

void LogOnModel::Select(int i) {
  if (i >= 0 && i < static_cast<int>(Persons.size())) Selected = static_cast<int16_t>(i);
}

int LogOnModel::FindName(const std::string& name) const {
  const std::string wanted = UpperText(TrimText(name, kTrimBoth));
  for (std::size_t i = 0; i < Names.size(); ++i)
    if (UpperText(TrimText(Names[i], kTrimBoth)) == wanted) return static_cast<int>(i);
  return -1;
}

std::string LogOnModel::PasswordFieldText(const std::string& typed) {
  std::string text = UpperText(typed);
  // Upper-casing here matches StoredPassword, which compares against upper case.
  if (text.size() > kPasswordMax) text.resize(kPasswordMax);
  return text;
}

PasswordResult LogOnModel::TryPassword(const std::string& typed) {
  // With no valid selection no attempt is counted and the window closes.
  if (Selected < 0 || Selected >= static_cast<int>(Persons.size())) return PasswordResult::Closed;
  const std::string& line = Persons[Selected];
  // Name and rights are set before the check, so a wrong attempt also leaves them in the model.
  UserRights = RightsOf(line);
  UserName = ShortUserName(" " + Names[Selected]);
  if (StoredPassword(line) == typed) return PasswordResult::Accepted;
  Beep();
  DlgPos = 4;
  ++Tries;
  // Example with MaxTries 8: the first wrong try leaves 7 ("Noch 7 Versuche."), the seventh leaves
  // 1 ("Noch 1 Versuch."), and the eighth leaves 0, giving the closing text and Closed. With
  // MaxTries 1 no extra line is added.
  const int left = MaxTries - Tries;
  std::string text = Ansi("Ungültiges Passwort!");
  if (left == 1)
    text += Ansi("\r\rNoch 1 Versuch.");
  else if (left > 1)
    text += Ansi("\r\rNoch ") + std::to_string(left) + Ansi(" Versuche.");
  else if (MaxTries > 1)
    text += Ansi("\r\rKein Versuch mehr: Das Programm wird beendet.");
  ErrorMsg(text);
  return Tries >= MaxTries ? PasswordResult::Closed : PasswordResult::Refused;
}

bool LogOnModel::PasswordMatches(const std::string& typed) const {
  return Selected >= 0 && Selected < static_cast<int>(Persons.size()) && StoredPassword(Persons[Selected]) == typed;
}

bool LogOn(ProgramValues& pv) {
  LogOnModel model;
  model.Fill(pv.BaseDataFile);
  const bool ok = detail::logOnPort && detail::logOnPort->ShowLogOn(model);
  // A window cancelled before any OK attempt leaves pv unchanged; after a wrong attempt the last
  // tried user is kept even though the result is false.
  if (model.Tries > 0 || ok) {
    pv.UserName = model.UserName;
    pv.UserRights = model.UserRights;
  }
  return ok;
}

std::string UserLabel(const ProgramValues& pv) { return "  " + pv.UserName; }

void ConnectBaseData(ProgramValues& pv) {
  std::string start = pv.ProgDir;
  // The chooser starts in the directory of the linked base data, with a trailing separator, or in
  // the program directory when none is linked.
  if (!pv.BaseDataFile.empty()) {
    start = ExtractDir(pv.BaseDataFile);
    if (start.empty() || start.back() != kPathSep) start += kPathSep;
  }
  const std::string chosen =
      ChooseDir(Ansi("Verbindung zu Basisdaten: Verzeichnisauswahl"), start, 3000, 0);
  if (chosen.empty()) return;
  // Trailing separators are stripped so that exactly one stands between directory and file name.
  const std::string dir = PathCase(StripChar(chosen, kPathSep, kTrimEnd));
  const std::string path = dir + kPathSep + "orvbasis.dat";
  if (FileExists(path)) {
    // The link is saved before pv is updated, and only when the file is really there.
    SaveBaseDataLink(pv, path);
    pv.BaseDataFile = path;
  } else {
    ErrorMsg(Ansi("Basisdatei im ausgewählten Verzeichnis\r") + dir + "\r" + Ansi("nicht vorhanden!"));
  }
}

ChangeUserResult ChangeUser(ProgramValues& pv, FilterDef& filter, EditorModel& form) {
  // Copies the form into the filter first, so Modified also reflects edits not yet taken over.
  FormToFilter(filter, form);
  if (filter.Modified) {
    if (Confirm(Ansi("Filterdaten sind geändert worden!\rÄnderungen verwerfen?")) != mrYes)
      return ChangeUserResult::Kept;
    std::vector<std::string> lines;
    // Discarding means reading the filter file again into the form; a filter without a file
    // becomes a new empty one.
    if (!filter.FileName.empty() && ReadFilterLines(filter.FileName, lines)) {
      filter.Lines = std::move(lines);
      FilterToForm(filter, form);
    } else if (filter.FileName.empty()) {
      NewFilter(filter, form);
    }
  }
  if (LogOn(pv)) return ChangeUserResult::LoggedOn;
  // A failed log-on ends the program here; the caller only has to stop.
  EndProgram(pv, filter);
  return ChangeUserResult::Ended;
}

} // namespace quintrel
