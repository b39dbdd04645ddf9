// quintrel-batch: the transfer of the desktop program for scripts and scheduled
// runs beside desktop users, and the codec of the chart files for administrators.
#include <cstdio>
#include <string>
#include <vector>

#include "batch_commands.h"
#include "batch_console.h"
#include "batch_report_args.h"

using namespace quintrel::batch;

namespace {

// The full help text, printed on standard output when the first argument is --help, -h or help, or
// when --help or -h appears anywhere after the command.
const char* const kHelp =
    "quintrel-batch – Messwerte ohne Bildschirm in Kontrollkarten übernehmen\n"
    "\n"
    "Aufruf:\n"
    "  quintrel-batch transfer --filter FILTER.xfl --export EXPORTDATEI\n"
    "                          [--user NAME] [--yes] [--home VERZEICHNIS]\n"
    "                          [--wait SEKUNDEN] [--preview] [--password-file DATEI]\n"
    "                          [--hold-out-of-control]\n"
    "  quintrel-batch watch --config DATEI [--once | --status] [--home VERZEICHNIS]\n"
    "                       [--password-file DATEI]\n"
    "  quintrel-batch passwort-speichern [--user NAME] [--home VERZEICHNIS]\n"
    "  quintrel-batch show KARTE [--pdf DATEI] [--png DATEI]\n"
    "                      [--rules nordtest|westgard] [--check] [--home VERZEICHNIS]\n"
    "  quintrel-batch report [--from DATUM] [--to DATUM]\n"
    "                        (--filter FILTER.xfl | --folder VERZEICHNIS | KARTE ...)\n"
    "                        --pdf DATEI [--csv DATEI] [--user NAME] [--labor NAME]\n"
    "                        [--home VERZEICHNIS]\n"
    "  quintrel-batch undo [--home VERZEICHNIS] [--yes] [--reason TEXT]\n"
    "  quintrel-batch journal [--from DATUM] [--to DATUM] [--csv DATEI] [--werte]\n"
    "                         [--home VERZEICHNIS]\n"
    "  quintrel-batch unlock DATEI [--yes] [--home VERZEICHNIS]\n"
    "  quintrel-batch history KARTE [--home VERZEICHNIS]\n"
    "  quintrel-batch restore KARTE STAND [--yes] [--home VERZEICHNIS]\n"
    "  quintrel-batch decode KARTE\n"
    "  quintrel-batch encode KLARTEXT ZIELDATEI\n"
    "  quintrel-batch --help\n"
    "\n"
    "transfer   tut dasselbe wie \"Daten in Kontrollkarten exportieren\" im\n"
    "           Hauptfenster: Filter prüfen, Export-Datei lesen, Zeilen auswählen\n"
    "           und die Werte zeitlich geordnet in die Kontrollkarten übernehmen.\n"
    "           Filter und Karten werden wie im Programm gesperrt, so dass der\n"
    "           Lauf neben anderen Benutzern auf denselben Verzeichnissen läuft.\n"
    "           Jede Karte wird vor dem Zurückschreiben gesichert.\n"
    "  --filter  die Filterdatei (.xfl)\n"
    "  --export  die Export-Datei des Messgeräts (.csv, .prn, .tcf, .txt ...)\n"
    "  --user    Benutzername aus der Benutzerliste der ORV-Basisdaten;\n"
    "            ohne Angabe der erste Benutzer der Liste\n"
    "  --yes     Rückfragen mit \"Ja\" beantworten (sonst gilt \"Nein\")\n"
    "  --home    Verzeichnis, das für das Programmverzeichnis steht: dort liegen\n"
    "            quintrel.fil (Verbindung zu den Basisdaten), quintrel.pth usw.;\n"
    "            ohne Angabe das Verzeichnis von quintrel-batch\n"
    "  --preview nur zeigen, was die Übernahme täte (Ergebnis je Eintrag, Werte,\n"
    "            die übernommen würden, und schon vorhandene); keine Datei wird\n"
    "            geändert, der Rückgabewert ist der des echten Laufs\n"
    "  --hold-out-of-control  keinen neuen Wert übernehmen, dessen Befund nach den\n"
    "            QC-Regeln der Karte \"außer Kontrolle\" wäre (beurteilt mit den\n"
    "            Werten davor, auch denen dieses Laufs); das Protokoll nennt jeden\n"
    "            (\"zurückgehalten: ...\"), die Werte danach werden ohne ihn\n"
    "            beurteilt, der Rückgabewert ist dann 3. Ein zurückgehaltener Wert\n"
    "            bleibt in der Export-Datei: ein späterer Lauf ohne die Angabe\n"
    "            übernimmt ihn\n"
    "  --wait    so viele Sekunden auf Filter, Karten, Export-Datei und\n"
    "            Basisdaten warten, die ein anderer Lauf gerade benutzt\n"
    "            (ohne Angabe: sofort ablehnen)\n"
    "  --password-file  das Passwort aus der ersten Zeile dieser Datei; nur eine\n"
    "            Datei, die außer ihrem Besitzer niemand lesen kann, wird benutzt\n"
    "\n"
    "           Das Passwort wird nie aus den Argumenten gelesen: am Terminal wird\n"
    "           \"Passwort für <Benutzer>:\" ohne Echo gefragt, sonst als eine Zeile\n"
    "           von der Standardeingabe gelesen, z. B.:\n"
    "             echo GEHEIM | quintrel-batch transfer ...\n"
    "           Ein falsches Passwort beendet den Lauf.\n"
    "           Das Übernahme-Protokoll erscheint auf der Standardausgabe, alle\n"
    "           Meldungen auf der Standardfehlerausgabe.\n"
    "\n"
    "show       zeigt Titel, Art und Anzahl der Werte einer Kontrollkarte, die\n"
    "           geltenden Grenzen, n, Mittelwert, s und VK je Periode und die\n"
    "           Befunde der QC-Regeln mit ihrer Schwere (Warnung, außer\n"
    "           statistischer Kontrolle, außer Kontrolle) für die letzten 60\n"
    "           Einträge. Es gelten die QC-Regeln, die im Programm für die Karte\n"
    "           gewählt sind, sonst die für alle Karten gewählten (zu Beginn\n"
    "           Nordtest).\n"
    "  --rules   nordtest oder westgard: diese Regeln für diesen Aufruf\n"
    "  --check   Rückgabewert 4, wenn unter den gezeigten Einträgen ein Befund\n"
    "            \"außer Kontrolle\" ist (sonst 0)\n"
    "  --home    Verzeichnis, in dem die Einstellungen des Programms liegen\n"
    "            (quintrel.qcr); ohne Angabe das Verzeichnis von quintrel-batch\n"
    "  --pdf     schreibt dazu die Grafik mit Grenzen und Befunden als PDF-Datei\n"
    "  --png     schreibt dazu die Grafik als PNG-Bild\n"
    "           Rückgabewert 1, wenn die Datei keine Kontrollkarte ist.\n"
    "\n"
    "report     schreibt den QC-Bericht eines Zeitraums: ein Deckblatt mit Labor,\n"
    "           Zeitraum, Ersteller und Zeitpunkt, einer Übersicht (Karte, Art, n,\n"
    "           Mittelwert, s, VK %, mittlere Wiederfindung bei Wiederfindungs-\n"
    "           karten, Befunde nach Schwere) und Zeilen zum Unterschreiben, dann je\n"
    "           Karte ihre Grafik für den Zeitraum, die geltenden Grenzen, die\n"
    "           Statistik und die Befunde unter ihren QC-Regeln.\n"
    "  --from    erster Tag (TT.MM.JJJJ oder JJJJ-MM-TT); ohne --from und --to\n"
    "            der Kalendermonat vor dem heutigen\n"
    "  --to      letzter Tag; ohne Angabe das Ende des Monats von --from\n"
    "            (ohne --from gilt der Erste seines Monats als erster Tag)\n"
    "  --filter  die Karten der Übertragungsliste eines Filters\n"
    "  --folder  die Karten (.mwk, .bwk, .wfk, .spk) eines Verzeichnisses\n"
    "  KARTE     oder die genannten Karten\n"
    "  --pdf     der Bericht als PDF-Datei\n"
    "  --csv     die Übersicht als CSV-Datei (UTF-8, \";\", Dezimalkomma,\n"
    "            ISO-Datum), wie deutsche Tabellenkalkulationen sie lesen\n"
    "  --user    wer den Bericht erstellt; ohne Angabe der Anmeldename\n"
    "  --labor   das Labor; ohne Angabe die Firma der ORV-Basisdaten, mit denen\n"
    "            das Programmverzeichnis (--home) verbunden ist, sonst die\n"
    "            Laborzeile der Karten\n"
    "  --home    Verzeichnis, in dem die Einstellungen des Programms liegen\n"
    "            (quintrel.qcr); ohne Angabe das Verzeichnis von quintrel-batch\n"
    "           Rückgabewert 0: geschrieben; 1: abgelehnt (Filter, Verzeichnis\n"
    "           oder Karte nicht lesbar, Datei nicht schreibbar); 2: falscher Aufruf.\n"
    "\n"
    "undo       macht die letzte Übernahme rückgängig, die im Journal des\n"
    "           Programmverzeichnisses (--home) verzeichnet ist: jede Karte, die noch\n"
    "           genau den Stand nach dieser Übernahme hat, bekommt ihren Stand davor\n"
    "           zurück; eine seither geänderte Karte bleibt, wie sie ist. Ohne --yes\n"
    "           wird nur gezeigt, was geschähe. Das Protokoll nennt je Karte die\n"
    "           entfernten Werte; Übernahme-Protokolle und Ausdrucke des Laufs\n"
    "           tragen danach den Vermerk \"Rückgängig gemacht am ... von ...\".\n"
    "  --reason  der Grund, der im Protokollbuch und im Vermerk steht\n"
    "           Rückgabewert 0: rückgängig gemacht; 1: nichts rückgängig zu machen,\n"
    "           Journal beschädigt oder nicht bestätigt.\n"
    "\n"
    "journal    zeigt das Protokollbuch des Programmverzeichnisses (--home): jede\n"
    "           Übernahme, jedes Rückgängigmachen und jede Wiederherstellung mit\n"
    "           Zeit, Benutzer, Filter, Export-Datei und ihrer SHA-256-Prüfsumme und\n"
    "           je Karte die übernommenen, ausgelassenen und zurückgehaltenen Werte.\n"
    "           Läufe älterer Versionen erscheinen mit dem, was ihr Journal weiß.\n"
    "  --from    erster Tag (TT.MM.JJJJ oder JJJJ-MM-TT), --to letzter Tag; beide\n"
    "            eingeschlossen, ohne Angabe offen\n"
    "  --csv     die Einträge als CSV-Datei (UTF-8, \";\", ISO-Datum), eine Zeile je\n"
    "            Eintrag und Karte, statt der Liste\n"
    "  --werte   jeden übernommenen (beim Rückgängigmachen: entfernten) Wert nennen\n"
    "           Rückgabewert 0: gezeigt oder geschrieben; 1: CSV-Datei nicht\n"
    "           schreibbar; 2: falscher Aufruf.\n"
    "\n"
    "history    zeigt die aufbewahrten Stände einer Kontrollkarte (ihren Verlauf),\n"
    "           den neuesten als Nr. 1: wann er aufbewahrt wurde, seine Anzahl Werte\n"
    "           und, soweit das Journal des Programmverzeichnisses (--home) ihn kennt,\n"
    "           Benutzer und Export-Datei des Laufs, der ihn ersetzte. Unter jeder\n"
    "           Zeile steht der Dateiname des Stands. Rückgabewert 0; 1, wenn die\n"
    "           Datei fehlt oder keine Kontrollkarte ist.\n"
    "restore    gibt einer Kontrollkarte einen Stand ihres Verlaufs zurück (STAND:\n"
    "           die Nr. aus history oder der Dateiname des Stands). Die Karte wird\n"
    "           wie bei einer Übernahme gesperrt, gesichert und zurückgeschrieben;\n"
    "           ihr bisheriger Stand kommt in den Verlauf, und undo macht die\n"
    "           Wiederherstellung rückgängig. Ohne --yes wird nur gezeigt, was\n"
    "           geschähe. Rückgabewert 0: wiederhergestellt (oder schon dieser Stand);\n"
    "           1: nicht bestätigt, Karte gesperrt, keine Kontrollkarte, Stand nicht\n"
    "           vorhanden oder beschädigt; 2: falscher Aufruf.\n"
    "\n"
    "watch      übernimmt Export-Dateien, die Messgeräte in Verzeichnisse schreiben,\n"
    "           unbeaufsichtigt: die Konfiguration (--config, INI-Datei) nennt je\n"
    "           Quelle Verzeichnis, Muster, Filter und Benutzer. Eine Datei wird\n"
    "           übernommen, sobald sie sich eine Ruhezeit lang nicht mehr ändert,\n"
    "           jeder Inhalt genau einmal (auch umbenannt oder neu gespeichert).\n"
    "           Abgelehnte Dateien werden mit Grund zurückgestellt, bis sie sich\n"
    "           ändern; eine gesperrte Karte wird in den nächsten Durchgängen\n"
    "           wieder versucht. Zustand in beobachtung/zustand.txt, Protokolle\n"
    "           in protokolle/JJJJ-MM-TT.txt des Programmverzeichnisses.\n"
    "           Zurückhalten=ja bei einer Quelle: wie --hold-out-of-control; die\n"
    "           Meldung nennt die zurückgehaltenen Werte.\n"
    "  --once    ein Durchgang (für geplante Aufgaben), sonst bis zum Beenden\n"
    "  --status  übernommene, ausstehende und zurückgestellte Dateien zeigen\n"
    "  --password-file  wie bei transfer; unter Windows ohne diese Angabe das\n"
    "            mit passwort-speichern gespeicherte Passwort\n"
    "passwort-speichern  fragt das Passwort am Terminal und speichert es mit dem\n"
    "           Datenschutz von Windows (DPAPI) für den angemeldeten\n"
    "           Windows-Benutzer; die Beobachtung unter diesem Konto liest es.\n"
    "           watch gibt 0 zurück, wenn der Durchgang lief (auch mit zurückgestellten\n"
    "           Dateien, siehe --status), 1 bei unbrauchbarem Passwort oder Zustand,\n"
    "           2 bei falschem Aufruf oder unbrauchbarer Konfiguration.\n"
    "\n"
    "decode     zeigt die entschlüsselten Zeilen einer Kontrollkarte\n"
    "           (.mwk, .bwk, .wfk, .spk) oder der Basisdaten (orvbasis.dat).\n"
    "unlock     hebt die Sperre einer Kontrollkarte oder eines Filters auf (DATEI:\n"
    "           die Karte, der Filter oder die Sperrdatei selbst), die ein\n"
    "           abgebrochenes Programm hinterlassen hat: zeigt ihr Alter und\n"
    "           fragt nach (mit --yes: Ja). Eine Sperre, die ein laufendes\n"
    "           Programm dieser Installation hält, bleibt bestehen.\n"
    "           Sperren abgebrochener Läufe dieses Rechners entfernt jeder\n"
    "           Start von selbst.\n"
    "encode     verschlüsselt eine Klartextdatei (UTF-8) zeilenweise, z. B. um eine\n"
    "           Karte vorzubereiten; eine vorhandene Zieldatei wird vorher gesichert.\n"
    "\n"
    "Rückgabewerte:\n"
    "  0  Übernahme gelaufen, jeder Eintrag der Übertragungsliste geschrieben\n"
    "     (auch wenn keine neuen Werte dabei waren)\n"
    "  1  abgelehnt, nichts geschrieben (Anmeldung, Basisdaten, Filter, Export-Datei,\n"
    "     Zeilenauswahl); bei decode/encode: Datei nicht lesbar oder ungeeignet\n"
    "  2  falscher Aufruf\n"
    "  3  Übernahme gelaufen, aber mindestens ein Eintrag abgelehnt (kein Zugriff\n"
    "     auf die Karte, keine Kontrollkarte, Vorperiode nicht abgeschlossen,\n"
    "     mehr als 3300 Einträge, Karte zwischendurch geändert, Schreibfehler)\n"
    "     oder mit --hold-out-of-control ein Wert zurückgehalten; das\n"
    "     Übernahme-Protokoll nennt die Einträge und Werte\n"
    "  4  show --check: unter den gezeigten Einträgen ist ein Befund \"außer Kontrolle\"\n";

// Every parse error ends here: the problem and a pointer to the help go to standard error, and the
// result is kExitUsage, the status the help lists as "falscher Aufruf".
int Usage(const std::string& problem) {
  Print(stderr, "quintrel-batch: " + problem + "\n" +
                    "Hilfe: quintrel-batch --help\n");
  return kExitUsage;
}

// Parses show's arguments into ShowArgs; only the chart must be given, and ShowCommand does all
// reading and checking of files.
int Show(const std::vector<std::string>& args) {
  ShowArgs s;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // These three options need a following, non-empty argument; unlike transfer, a value beginning
    // with "--" is accepted here.
    if (a == "--pdf" || a == "--png" || a == "--home") {
      if (i + 1 >= args.size() || args[i + 1].empty()) return Usage(a + " braucht einen Wert");
      (a == "--pdf" ? s.pdfFile : a == "--png" ? s.pngFile : s.homeDir) = args[++i];
    } else if (a == "--rules") {
      // The rule name is only validated here, into a set that is then dropped; ShowArgs keeps the
      // text as typed.
      quintrel::QcRuleSet set;
      if (i + 1 >= args.size() || !quintrel::ParseQcRuleSet(args[i + 1], set))
        return Usage("--rules erwartet nordtest oder westgard");
      s.rules = args[++i];
    } else if (a == "--check") {
      s.check = true;
    } else if (a.rfind("--", 0) == 0 || !s.chartFile.empty()) {
      return Usage("unbekannte Angabe \"" + a + "\"");
    } else {
      s.chartFile = a;
    }
  }
  if (s.chartFile.empty()) return Usage("show erwartet eine Kontrollkarte");
  return ShowCommand(s);
}

// Parses transfer's arguments into TransferArgs and hands them to RunTransferCommand; only syntax
// is checked here, not whether files exist.
int Transfer(const std::vector<std::string>& args) {
  TransferArgs t;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Rejects a value that is missing, empty or begins with "--", so "--filter --yes" is an error
    // instead of taking "--yes" as the filter name.
    auto value = [&](std::string& target) {
      if (i + 1 >= args.size() || args[i + 1].empty() || args[i + 1].starts_with("--")) return false;
      target = args[++i];
      return true;
    };
    if (a == "--yes") {
      t.answerYes = true;
    } else if (a == "--preview") {
      t.preview = true;
    } else if (a == "--hold-out-of-control") {
      t.holdOutOfControl = true;
    } else if (a == "--filter" || a == "--export" || a == "--user" || a == "--home") {
      // Picks a reference to the field the option fills, so one value() call serves all four
      // options.
      std::string& target = a == "--filter" ? t.filterFile
                            : a == "--export" ? t.exportFile
                            : a == "--user"   ? t.userName
                                              : t.homeDir;
      if (!value(target)) return Usage(a + " braucht einen Wert");
    } else if (a == "--wait") {
      std::string seconds;
      // Digits only and at most six of them, so std::stoi cannot overflow or meet a sign: "30"
      // gives 30, while "-5" and "1234567" are usage errors.
      if (!value(seconds) || seconds.size() > 6 || seconds.find_first_not_of("0123456789") != std::string::npos)
        return Usage("--wait braucht eine Anzahl Sekunden");
      t.waitSeconds = std::stoi(seconds);
    } else if (a == "--password-file") {
      if (!value(t.passwordFile)) return Usage(a + " braucht einen Wert");
    } else if (a == "--password" || a.rfind("--password=", 0) == 0) {
      return Usage("das Passwort wird nur von der Standardeingabe oder aus --password-file gelesen");
    } else {
      return Usage("unbekannte Angabe \"" + a + "\"");
    }
  }
  // Required options are checked after the loop, so they may appear in any order.
  if (t.filterFile.empty()) return Usage("--filter fehlt");
  if (t.exportFile.empty()) return Usage("--export fehlt");
  return RunTransferCommand(t);
}

// All parsing of report's arguments is in ParseReportArgs; its problem text becomes the usage
// message.
int Report(const std::vector<std::string>& args) {
  ReportArgs r;
  std::string problem;
  if (!ParseReportArgs(args, r, problem)) return Usage(problem);
  return ReportCommand(r);
}

// Parses undo's options; --home and --reason stay empty when not given, and whether anything is
// changed is left to UndoCommand and the --yes flag.
int Undo(const std::vector<std::string>& args) {
  std::string home, reason;
  bool yes = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--yes") {
      yes = true;
    } else if (args[i] == "--home" || args[i] == "--reason") {
      // Unlike transfer, a value beginning with "--" is accepted, so "--reason --yes" takes
      // "--yes" as the reason.
      if (i + 1 >= args.size() || args[i + 1].empty()) return Usage(args[i] + " braucht einen Wert");
      (args[i] == "--home" ? home : reason) = args[i + 1];
      ++i;
    } else {
      return Usage("unbekannte Angabe \"" + args[i] + "\"");
    }
  }
  return UndoCommand(home, yes, reason);
}

// Parses journal's options into JournalArgs; the dates go on as text, and their format is checked
// in JournalCommand, not here.
int Journal(const std::vector<std::string>& args) {
  JournalArgs j;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--werte") {
      j.withValues = true;
    } else if (a == "--from" || a == "--to" || a == "--csv" || a == "--home") {
      // A value must be present, non-empty and not begin with "--", as for transfer.
      if (i + 1 >= args.size() || args[i + 1].empty() || args[i + 1].starts_with("--"))
        return Usage(a + " braucht einen Wert");
      (a == "--from" ? j.from : a == "--to" ? j.to : a == "--csv" ? j.csvFile : j.homeDir) = args[++i];
    } else {
      return Usage("unbekannte Angabe \"" + a + "\"");
    }
  }
  return JournalCommand(j);
}

// Parses watch's options into WatchArgs; only --config is required.
int Watch(const std::vector<std::string>& args) {
  WatchArgs w;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--once") {
      w.once = true;
    } else if (a == "--status") {
      w.status = true;
    } else if (a == "--config" || a == "--home" || a == "--password-file") {
      if (i + 1 >= args.size() || args[i + 1].empty() || args[i + 1].starts_with("--"))
        return Usage(a + " braucht einen Wert");
      (a == "--config" ? w.configFile : a == "--home" ? w.homeDir : w.passwordFile) = args[++i];
    } else if (a == "--password" || a.rfind("--password=", 0) == 0) {
      return Usage("kein Passwort in den Argumenten: --password-file DATEI angeben");
    } else {
      return Usage("unbekannte Angabe \"" + a + "\"");
    }
  }
  if (w.configFile.empty()) return Usage("--config fehlt");
  // Checked after the loop, so the conflict is found whichever order the two flags appear in.
  if (w.once && w.status) return Usage("--once und --status schließen einander aus");
  return WatchCommand(w);
}

// Accepts only --home and --user, each with a non-empty value; any other argument, or one of these
// two as the last argument, gives the unknown-option error.
int StorePassword(const std::vector<std::string>& args) {
  std::string home, user;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if ((args[i] == "--home" || args[i] == "--user") && i + 1 < args.size() && !args[i + 1].empty()) {
      (args[i] == "--home" ? home : user) = args[i + 1];
      ++i;
    } else {
      return Usage("unbekannte Angabe \"" + args[i] + "\"");
    }
  }
  return StorePasswordCommand(home, user);
}

// history KARTE / restore KARTE STAND, with --home and (restore) --yes.
int History(const std::vector<std::string>& args, bool restore) {
  // Plain arguments are collected in `names` and their count checked after the loop: one for
  // history, two (chart and generation) for restore.
  HistoryArgs h;
  std::vector<std::string> names;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // --yes counts only for restore; for history it reaches the "--" branch below and is reported
    // as unknown.
    if (a == "--yes" && restore) {
      h.answerYes = true;
    } else if (a == "--home") {
      if (i + 1 >= args.size() || args[i + 1].empty()) return Usage("--home braucht einen Wert");
      h.homeDir = args[++i];
    } else if (a.rfind("--", 0) == 0) {
      return Usage("unbekannte Angabe \"" + a + "\"");
    } else {
      names.push_back(a);
    }
  }
  // For history a second plain argument is an error, not something to ignore.
  if (!restore) {
    if (names.size() != 1) return Usage("history erwartet genau eine Kontrollkarte");
    h.chartFile = names[0];
    return HistoryCommand(h);
  }
  // The generation is passed on as typed, whether a number from history or a file name;
  // RestoreCommand interprets it.
  if (names.size() != 2) return Usage("restore erwartet Kontrollkarte und Stand (Nr. oder Dateiname)");
  h.chartFile = names[0];
  h.generation = names[1];
  return RestoreCommand(h);
}

// Parses unlock's arguments: exactly one file, with optional --yes and --home.
int Unlock(const std::vector<std::string>& args) {
  UnlockArgs u;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--yes") {
      u.answerYes = true;
    } else if (a == "--home") {
      if (i + 1 >= args.size() || args[i + 1].empty()) return Usage("--home braucht einen Wert");
      u.homeDir = args[++i];
    } else if (a.rfind("--", 0) == 0 || !u.file.empty()) {
      return Usage("unbekannte Angabe \"" + a + "\"");
    } else {
      u.file = a;
    }
  }
  if (u.file.empty()) return Usage("unlock erwartet eine Datei");
  return UnlockCommand(u);
}

} // namespace

// Sets up the console first, then reads the arguments through CommandLineArgs rather than argv
// directly, and dispatches on the first one.
int main(int argc, char** argv) {
  SetUpConsole();
  std::vector<std::string> args = CommandLineArgs(argc, argv);
  // With no arguments at all, the usage message lists every command.
  if (args.empty())
    return Usage("Befehl fehlt (transfer, watch, show, report, undo, journal, history, restore, unlock, decode, encode, passwort-speichern)");
  const std::string command = args[0];
  // The command is removed, so each parser sees only the arguments after it.
  args.erase(args.begin());
  if (command == "--help" || command == "-h" || command == "help") {
    Print(stdout, kHelp);
    return kExitOK;
  }
  // Help wins before any parsing, so "transfer --help" prints the help and exits 0 even though
  // --filter and --export are missing; a value spelled --help or -h triggers it as well.
  for (const std::string& a : args)
    if (a == "--help" || a == "-h") {
      Print(stdout, kHelp);
      return kExitOK;
    }
  if (command == "transfer") return Transfer(args);
  if (command == "show") return Show(args);
  if (command == "report") return Report(args);
  if (command == "undo") return Undo(args);
  if (command == "journal") return Journal(args);
  if (command == "unlock") return Unlock(args);
  if (command == "history") return History(args, false);
  if (command == "restore") return History(args, true);
  if (command == "watch") return Watch(args);
  if (command == "passwort-speichern") return StorePassword(args);
  // decode and encode take only plain arguments, checked only for their count; DecodeCommand and
  // EncodeCommand handle the files.
  if (command == "decode") {
    if (args.size() != 1) return Usage("decode erwartet genau eine Datei");
    return DecodeCommand(args[0]);
  }
  if (command == "encode") {
    if (args.size() != 2) return Usage("encode erwartet Klartextdatei und Zieldatei");
    return EncodeCommand(args[0], args[1]);
  }
  // Any other first argument, including an option such as --yes, is an unknown command.
  return Usage("unbekannter Befehl \"" + command + "\"");
}
