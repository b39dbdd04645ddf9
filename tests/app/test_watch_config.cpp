// The settings of the unattended import and its state store, without running it.
#include <gtest/gtest.h>

#include "app/watch_config.h"
#include "app/watch_state.h"
#include "core/cp1252.h"
#include "platform/platform.h"
#include "support/scratch_dir.h"

using namespace quintrel;

namespace {

// Joins a directory and a name with the platform's separator, which is how the test expects
// relative entries to resolve against the settings file's directory.
std::string In(const std::string& dir, const std::string& name) { return dir + platform::kPathSep + name; }

TEST(WatchConfig, DefaultsOverallAndPerSource) {
  // A root that is absolute on either platform, so relative entries such as ein, f.xfl and archiv
  // resolve under it.
  const std::string dir = platform::kPathSep == '/' ? "/etc/q" : "C:\\q";
  WatchConfig c;
  std::string error;
  // The text mixes CRLF and LF line ends, blanks around '=', a comment line and leading marker
  // bytes. The [Allgemein] values act as defaults for each source that does not set its own.
  ASSERT_TRUE(ParseWatchConfig(In(dir, "w.ini"),
                               "\xEF\xBB\xBF; Kommentar\r\n[Allgemein]\r\nRuhezeit = 2\r\nArchiv=archiv\r\nVersuche=3\r\n"
                               "[Quelle Ionenchromatograph]\nVerzeichnis=ein\nMuster=*.csv; *.TXT\nFilter=f.xfl\n"
                               "Benutzer=Dr. Anna Berger\nAbfrageintervall=10\nZurückhalten=ja\n"
                               "[Quelle Waage]\nVerzeichnis=/mnt/w\nFilter=w.xfl\nRuhezeit=0\nArchiv=\n"
                               "[E-Mail]\nServer=127.0.0.1\nPort=2525\nSTARTTLS=ja\nAbsender=a@l.de\nEmpfänger=b@l.de, c@l.de\n",
                               c, error))
      << error;
  ASSERT_EQ(c.sources.size(), 2u);
  const WatchSource& ic = c.sources[0];
  EXPECT_EQ(ic.name, "Ionenchromatograph");
  EXPECT_EQ(ic.folder, In(dir, "ein"));
  EXPECT_EQ(ic.filter, In(dir, "f.xfl"));
  // Patterns are split at ';' and trimmed, and they keep their case.
  EXPECT_EQ(ic.patterns, (std::vector<std::string>{"*.csv", "*.TXT"}));
  EXPECT_EQ(ic.pollSeconds, 10);
  EXPECT_EQ(ic.settleSeconds, 2);
  EXPECT_EQ(ic.archive, In(dir, "archiv"));
  EXPECT_TRUE(ic.holdOutOfControl);
  const WatchSource& scale = c.sources[1];
  // A source without Muster= matches every name through the single pattern "*", and one without
  // Abfrageintervall= takes kDefaultPollSeconds.
  EXPECT_EQ(scale.patterns, std::vector<std::string>{"*"});
  EXPECT_EQ(scale.pollSeconds, kDefaultPollSeconds);
  // The source's own Ruhezeit=0 overrides the general value of 2.
  EXPECT_EQ(scale.settleSeconds, 0);
  EXPECT_EQ(scale.archive, "") << "an empty archive per source leaves the files alone";
  EXPECT_FALSE(scale.holdOutOfControl);
  EXPECT_EQ(c.retryLimit, 3);
  EXPECT_TRUE(c.mail.startTls);
  EXPECT_EQ(c.mail.port, 2525);
  // Recipients are split at commas and trimmed.
  EXPECT_EQ(c.mail.recipients, (std::vector<std::string>{"b@l.de", "c@l.de"}));
}

// Each case must fail, and its error, read through Utf8, must contain the given text. Faults found
// while reading a line name that line, while checks made after parsing name only the section or
// the missing keys.
TEST(WatchConfig, UnusableSettingsAreNamedWithTheirLine) {
  const struct {
    const char* text;
    const char* message;
  } cases[] = {
      {"Ruhezeit=5\n", "Zeile 1: Angabe vor dem ersten Abschnitt"},
      {"[Allgemein]\nRuhezeit=fünf\n", "Zeile 2: ungültiger Wert für Ruhezeit: \"fünf\""},
      {"[Allgemein]\nAbfrageintervall=0\n", "Zeile 2: ungültiger Wert für Abfrageintervall"},
      {"[Allgemein\n", "Zeile 1: \"]\" fehlt"},
      {"[Quellen]\n", "Zeile 1: unbekannter Abschnitt [Quellen]"},
      {"[Quelle A]\nOrdner=x\n", "Zeile 2: unbekannte Angabe Ordner in [Quelle A]"},
      {"[Allgemein]\n", "keine Quelle"},
      {"[Quelle A]\nFilter=f.xfl\n", "[Quelle A]: Verzeichnis= fehlt"},
      {"[Quelle A]\nVerzeichnis=x\n", "[Quelle A]: Filter= fehlt"},
      {"[Quelle A]\nVerzeichnis=x\nFilter=f\n[E-Mail]\nServer=s\n", "Absender= und Empfaenger= sind nötig"},
      {"[Quelle A]\nVerzeichnis=x\nFilter=f\n[E-Mail]\nSTARTTLS=vielleicht\n", "ungültiger Wert für STARTTLS"},
      {"[Quelle A]\nVerzeichnis=x\nFilter=f\nZurückhalten=oft\n", "ungültiger Wert für Zurückhalten: \"oft\""},
  };
  for (const auto& c : cases) {
    WatchConfig config;
    std::string error;
    EXPECT_FALSE(ParseWatchConfig("w.ini", c.text, config, error)) << c.text;
    EXPECT_NE(Utf8(error).find(c.message), std::string::npos) << Utf8(error);
  }
}

// NameMatches treats '*' as any run of characters, including none, and '?' as exactly one
// character. It ignores case and must cover the whole name, so "lauf.csv.tmp" fails "*.csv".
TEST(WatchConfig, PatternsMatchWithoutCase) {
  const struct {
    const char* pattern;
    const char* name;
    bool matches;
  } cases[] = {
      {"*.csv", "lauf.csv", true},     {"*.csv", "LAUF.CSV", true},   {"*.csv", "lauf.csv.tmp", false},
      {"lauf?.txt", "lauf1.txt", true}, {"lauf?.txt", "lauf.txt", false}, {"*", "", true},
      {"a*b*c", "axxbyyc", true},      {"a*b*c", "axxbyy", false},   {"*2024*", "ic_2024-03.prn", true},
  };
  for (const auto& c : cases) EXPECT_EQ(NameMatches(c.pattern, c.name), c.matches) << c.pattern << " " << c.name;
}

// Saves a store holding one record and an alias of it, then loads the store into a fresh
// WatchState and checks that both come back.
TEST(WatchState, KeepsEveryRecordThroughASave) {
  test::ScratchDir scratch;
  WatchState state;
  ASSERT_TRUE(state.Load(scratch.Dir()));
  // Upsert returns a reference into the state, and its fields are filled in place before Save.
  WatchRecord& r = state.Upsert(std::string(64, 'a'));
  r.outcome = WatchOutcome::Parked;
  r.size = 12;
  r.modified = "01.03.2024 08:00:00";
  r.tries = 2;
  r.path = Ansi("/mnt/geräte/lauf.csv");
  // The store keeps each message on one line: CR, LF and the tab each become one blank, so the
  // CRLF pair turns into two blanks.
  r.message = "Zeile 3:\r\nkein Datum\tin Spalte 2";
  const std::string path = r.path;
  WatchRecord alias = r;
  alias.tries = 0;
  alias.path = "/mnt/x.csv";
  // The alias copies the record's hash, size and modified time but has another path and no tries;
  // it is stored as a second record.
  state.AddAlias(alias);
  ASSERT_TRUE(state.Save());

  WatchState again;
  ASSERT_TRUE(again.Load(scratch.Dir()));
  ASSERT_EQ(again.Records().size(), 2u);
  const WatchRecord& back = again.Records()[0];
  EXPECT_EQ(back.outcome, WatchOutcome::Parked);
  EXPECT_EQ(back.tries, 2);
  EXPECT_EQ(back.path, path);
  EXPECT_EQ(back.message, "Zeile 3:  kein Datum in Spalte 2") << "one line in the store";
  // FindHash returns the first record with that hash, so the original path wins over the alias.
  EXPECT_EQ(again.FindHash(std::string(64, 'a'))->path, path) << "the first record counts";
  // FindSeen looks a file up by path, size and modified time together; changing only the size from
  // 12 to 13 finds nothing.
  EXPECT_NE(again.FindSeen("/mnt/x.csv", 12, "01.03.2024 08:00:00"), nullptr);
  EXPECT_EQ(again.FindSeen("/mnt/x.csv", 13, "01.03.2024 08:00:00"), nullptr);
}

} // namespace
