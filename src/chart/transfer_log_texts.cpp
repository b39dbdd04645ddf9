// The texts of the transfer log's entry lines.
#include "chart/transfer.h"

#include "core/cp1252.h"

namespace quintrel {

// Each fixed text goes through Ansi, as the log's lines are Windows-1252.
std::string LogNoAccess() { return Ansi("Kein Zugriff auf Kontrollkarte. Datenübernahme nicht möglich!"); }
std::string LogNotAChart() { return Ansi("Keine ORV-Datei. Datenübernahme nicht möglich!"); }
std::string LogPreliminary() {
  return Ansi("Vorperiode noch nicht abgeschlossen. Datenübernahme nicht möglich!");
}
std::string LogOver3300() { return Ansi("Karte enthält >3300 Einträge! Keine Datenübernahme!"); }
std::string LogSuccessorRequired() { return Ansi("Folgekarte unbedingt erforderlich!"); }
std::string LogOver3000() { return Ansi("Karte enthält >3000 Einträge. Folgekarte anlegen!"); }
std::string LogNoneTaken() { return Ansi("Keine Werte übernommen"); }
// Only the fixed words go through Ansi, since the digits need no conversion; taken 5 and
// candidates 8 give "5 von 8 Werten übernommen".
std::string LogTaken(int taken, int candidates) {
  return std::to_string(taken) + " von " + std::to_string(candidates) + Ansi(" Werten übernommen");
}
std::string LogWriteFailed() {
  return Ansi("Kontrollkarte konnte nicht geschrieben werden. Keine Werte übernommen!");
}
std::string LogChangedOnDisk() {
  return Ansi("Kontrollkarte wurde inzwischen von anderer Seite geändert. Datenübernahme nicht möglich!");
}

} // namespace quintrel
