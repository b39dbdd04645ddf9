// quintrel-batch: the transfer of the desktop program for scripts and scheduled
// runs beside desktop users, and the codec of the chart files for administrators.
#include <cstdio>
#include <string>
#include <vector>

#include "batch_commands.h"
#include "batch_console.h"

using namespace quintrel::batch;

namespace {

const char* const kHelp =
    "quintrel-batch – Messwerte ohne Bildschirm in Kontrollkarten übernehmen\n"
    "\n"
    "Aufruf:\n"
    "  quintrel-batch transfer --filter FILTER.xfl --export EXPORTDATEI\n"
    "                          [--user NAME] [--yes] [--home VERZEICHNIS]\n"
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
    "\n"
    "           Das Passwort wird als eine Zeile von der Standardeingabe gelesen,\n"
    "           nie aus den Argumenten, z. B.:  echo GEHEIM | quintrel-batch transfer ...\n"
    "           Ein falsches Passwort beendet den Lauf.\n"
    "           Das Übernahme-Protokoll erscheint auf der Standardausgabe, alle\n"
    "           Meldungen auf der Standardfehlerausgabe.\n"
    "\n"
    "decode     zeigt die entschlüsselten Zeilen einer Kontrollkarte\n"
    "           (.mwk, .bwk, .wfk, .spk) oder der Basisdaten (orvbasis.dat).\n"
    "encode     verschlüsselt eine Klartextdatei (UTF-8) zeilenweise, z. B. um eine\n"
    "           Karte vorzubereiten; eine vorhandene Zieldatei wird vorher gesichert.\n"
    "\n"
    "Rückgabewert: 0 Übernahme gelaufen, 1 abgelehnt (Prüfung, Auswahl oder\n"
    "Anmeldung), 2 falscher Aufruf.\n";

int Usage(const std::string& problem) {
  Print(stderr, "quintrel-batch: " + problem + "\n" +
                    "Hilfe: quintrel-batch --help\n");
  return kExitUsage;
}

int Transfer(const std::vector<std::string>& args) {
  TransferArgs t;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    auto value = [&](std::string& target) {
      if (i + 1 >= args.size() || args[i + 1].empty()) return false;
      target = args[++i];
      return true;
    };
    if (a == "--yes") {
      t.answerYes = true;
    } else if (a == "--filter" || a == "--export" || a == "--user" || a == "--home") {
      std::string& target = a == "--filter" ? t.filterFile
                            : a == "--export" ? t.exportFile
                            : a == "--user"   ? t.userName
                                              : t.homeDir;
      if (!value(target)) return Usage(a + " braucht einen Wert");
    } else if (a == "--password" || a.rfind("--password=", 0) == 0) {
      return Usage("das Passwort wird nur von der Standardeingabe gelesen");
    } else {
      return Usage("unbekannte Angabe \"" + a + "\"");
    }
  }
  if (t.filterFile.empty()) return Usage("--filter fehlt");
  if (t.exportFile.empty()) return Usage("--export fehlt");
  return RunTransferCommand(t);
}

} // namespace

int main(int argc, char** argv) {
  SetUpConsole();
  std::vector<std::string> args = CommandLineArgs(argc, argv);
  if (args.empty()) return Usage("Befehl fehlt (transfer, decode, encode)");
  const std::string command = args[0];
  args.erase(args.begin());
  if (command == "--help" || command == "-h" || command == "help") {
    Print(stdout, kHelp);
    return kExitOK;
  }
  for (const std::string& a : args)
    if (a == "--help" || a == "-h") {
      Print(stdout, kHelp);
      return kExitOK;
    }
  if (command == "transfer") return Transfer(args);
  if (command == "decode") {
    if (args.size() != 1) return Usage("decode erwartet genau eine Datei");
    return DecodeCommand(args[0]);
  }
  if (command == "encode") {
    if (args.size() != 2) return Usage("encode erwartet Klartextdatei und Zieldatei");
    return EncodeCommand(args[0], args[1]);
  }
  return Usage("unbekannter Befehl \"" + command + "\"");
}
