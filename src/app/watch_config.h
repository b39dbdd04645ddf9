#pragma once
// The settings of the unattended import: which folders are watched for which
// exports, with which filter and user, how often, and whom to tell when a value is
// out of control or an export is refused. A German INI file, in UTF-8:
//
//   [Allgemein]
//   Programmverzeichnis=/srv/quintrel     ; default: the directory of quintrel-batch
//   Passwortdatei=/etc/quintrel/passwort ; readable by its owner only
//   Abfrageintervall=30                  ; seconds between passes
//   Ruhezeit=5                           ; seconds a file must stay unchanged
//   Archiv=                              ; processed files moved there; empty: left alone
//   Versuche=5                           ; passes a locked chart is retried in
//   Befehl=/usr/local/bin/melden         ; run on a notice, the text on standard input
//   [E-Mail]
//   Server=mail.labor.de
//   Port=587
//   STARTTLS=ja
//   Absender=quintrel@labor.de
//   Empfaenger=qs@labor.de, leitung@labor.de
//   Benutzer=quintrel                    ; log-in at the server, optional
//   Passwortdatei=/etc/quintrel/smtp     ; readable by its owner only
//   [Quelle Ionenchromatograph]
//   Verzeichnis=/mnt/geraete/ic
//   Muster=*.csv;*.txt
//   Filter=/srv/quintrel/filter/wasser.xfl
//   Benutzer=Dr. Anna Berger             ; default: the first user of the base data
//   (Abfrageintervall, Ruhezeit, Archiv also per source)
//
// Relative paths are taken against the folder of the configuration file. All
// texts are kept in Windows-1252 like every text of the program.
#include <string>
#include <vector>

namespace quintrel {

struct WatchSource {
  std::string name;       // after "Quelle "
  std::string folder;
  std::vector<std::string> patterns;  // "*.csv"; matched without case
  std::string filter;
  std::string user;       // "" = the first user
  int pollSeconds = 30;
  int settleSeconds = 5;
  std::string archive;    // "" = files stay where they are
  bool holdOutOfControl = false;  // "Zurückhalten=ja": values out of control held back
};

struct MailSettings {
  std::string server;
  int port = 25;
  bool startTls = false;
  std::string sender;
  std::vector<std::string> recipients;
  std::string user;
  std::string passwordFile;
  bool Configured() const { return !server.empty(); }
};

struct WatchConfig {
  std::string file;          // the configuration file itself
  std::string progDir;       // "" = the directory of quintrel-batch
  std::string passwordFile;  // "" = none named here
  std::string hook;          // command run on a notice; "" = none
  int retryLimit = 5;        // passes a locked chart is retried in before the file is parked
  std::vector<WatchSource> sources;
  MailSettings mail;
};

inline constexpr int kDefaultPollSeconds = 30;
inline constexpr int kDefaultSettleSeconds = 5;

// Reads the configuration from the text of file (UTF-8, or Windows-1252 when it is
// no valid UTF-8). False with a German message naming the line when it cannot be
// used.
bool ParseWatchConfig(const std::string& file, const std::string& text, WatchConfig& config, std::string& error);
bool ReadWatchConfig(const std::string& file, WatchConfig& config, std::string& error);

// A file name matches a pattern with "*" and "?", case ignored.
bool NameMatches(const std::string& pattern, const std::string& name);

} // namespace quintrel
