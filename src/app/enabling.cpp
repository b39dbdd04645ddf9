/*
 * Builds the main window's enabled and visible state from scratch on each call. Everything starts
 * enabled and visible, and the three entry-page commands then follow the editing flag. Editing
 * disables the commands that leave the editor or change the list, and restricted rights disable
 * the filter-changing controls and hide the base-data menu. Both rule sets only clear flags, so
 * their order does not matter and a control cleared by either stays off. MainControls supplies a
 * table, built once, with each control's name, menu, caption and hint.
 */
#include "app/enabling.h"

#include <initializer_list>

#include "core/cp1252.h"

namespace quintrel {

namespace {

void Disable(Enabling& e, std::initializer_list<MainControl> controls) {
  for (MainControl c : controls) e.enabled[c] = false;
}

} // namespace

Enabling ComputeEnabling(int16_t userRights, bool editing) {
  Enabling e;
  // The arrays default to all false, so they must be filled before any rule clears single entries.
  e.enabled.fill(true);
  e.visible.fill(true);

  // The commands of the entry page work only on an open entry.
  e.enabled[ctlMChooseChart] = editing;
  e.enabled[ctlMTakeEntry] = editing;
  e.enabled[ctlMAbortEdit] = editing;

  if (editing) {
    // Nothing that leaves the editor or changes the list under the open entry.
    Disable(e, {ctlBtnDel, ctlBtnEdit, ctlBtnUp, ctlBtnDown, ctlExitBtn, ctlFilNewBtn,
                ctlFilOpenBtn, ctlExpBtn, ctlMDatei, ctlMEditEntry, ctlMDeleteEntry, ctlMExpRun,
                ctlMChangeUser});
  }

  // Any non-zero rights value, negative included, counts as restricted.
  if (userRights != 0) {
    // Restricted users may use filters but not change them.
    Disable(e, {ctlBtnUp, ctlBtnDown, ctlBtnDel, ctlBtnEdit, ctlFilNewBtn, ctlMFilNew, ctlFilSavBtn,
                ctlMFilSave, ctlMFilSaveAs, ctlMFilterEdit, ctlPFilter});
    // This is the only control whose visibility changes; it is hidden rather than disabled.
    e.visible[ctlMBaseData] = false;
  }
  return e;
}

const std::vector<ControlInfo>& MainControls() {
  // Built on the first call by the lambda. A function-local static is initialised once, even with
  // concurrent callers.
  static const std::vector<ControlInfo> table = [] {
    const std::string datei = "&Datei", edit = "&Filterbearbeitung", exp = "&Export-Datei",
                      hilfe = "&Hilfe";
    // The rows follow MainControl's order as the header promises, so a new control needs its row
    // at the same place. Captions with umlauts go through Ansi to make them Windows-1252; the
    // ASCII texts are the same in both encodings.
    std::vector<ControlInfo> t = {
        {ctlFilNewBtn, "FilNewBtn", "", "", "Filter neu anlegen|"},
        {ctlFilOpenBtn, "FilOpenBtn", "", "", "Filter laden|"},
        {ctlFilSavBtn, "FilSavBtn", "", "", "Filter speichern|"},
        {ctlFilPrBtn, "FilPrBtn", "", "", "Filter drucken|"},
        {ctlCSVBtn, "CSVBtn", "", "", "Export-Datei laden|"},
        {ctlExpBtn, "ExpBtn", "", "", "Daten in Kontrollkarten exportieren|"},
        {ctlHlpBtn, "HlpBtn", "", "", "Hilfe|"},
        {ctlExitBtn, "ExitBtn", "", "", "Programm beenden|"},
        {ctlChartFBtn, "ChartFBtn", "", "", Ansi("Kontrollkarte auswählen|")},
        {ctlBtnEdAbr, "BtnEdAbr", "", "", "Abbrechen|"},
        {ctlBtnTake, "BtnTake", "", "", Ansi("In Übertragungsliste einfügen|")},
        {ctlBtnUp, "BtnUp", "", "", "Eine Zeile nach oben|"},
        {ctlBtnDown, "BtnDown", "", "", "Eine Zeile nach unten|"},
        {ctlBtnEdit, "BtnEdit", "", "", "Eintrag editieren|"},
        {ctlBtnDel, "BtnDel", "", "", Ansi("Markierten Eintrag löschen|")},
        {ctlPFilter, "PFilter", "", "", ""},
        {ctlMDatei, "MDatei", datei, datei, ""},
        {ctlMFilNew, "MFilNew", datei, "&Neu", ""},
        {ctlMFilOpen, "MFilOpen", datei, Ansi("Ö&ffnen"), ""},
        {ctlMFilSave, "MFilSave", datei, "&Speichern", ""},
        {ctlMFilSaveAs, "MFilSaveAs", datei, "Speichern &als", ""},
        {ctlMFilPrint, "MFilPrint", datei, "&Drucken", ""},
        {ctlMFilterDir, "MFilterDir", datei, "Startver&zeichnis Filter", ""},
        {ctlMExportDir, "MExportDir", datei, "Start&verzeichnis Exportdateien", ""},
        {ctlMChartDir, "MChartDir", datei, "Startverzeichnis &Kontrollkarten", ""},
        {ctlMBaseData, "MBaseData", datei, "Verbindung zu &Basisdaten", ""},
        {ctlMChangeUser, "MChangeUser", datei, "Benutzer&wechsel", ""},
        {ctlMExit, "MExit", datei, "&Ende", " Programm beenden"},
        {ctlMFilterEdit, "MFilterEdit", edit, edit, ""},
        {ctlMChooseChart, "MChooseChart", edit, Ansi("&Kontrollkarte auswählen"), ""},
        {ctlMTakeEntry, "MTakeEntry", edit, Ansi("&In Übertragungsliste einfügen"), ""},
        {ctlMAbortEdit, "MAbortEdit", edit, "Editieren abbre&chen", ""},
        {ctlMEditEntry, "MEditEntry", edit, "&Eintrag editieren", ""},
        {ctlMDeleteEntry, "MDeleteEntry", edit, Ansi("Eintrag &löschen"), ""},
        {ctlMExport, "MExport", exp, exp, ""},
        {ctlMExpOpen, "MExpOpen", exp, Ansi("Ö&ffnen"), ""},
        {ctlMExpRun, "MExpRun", exp, "&Daten in Kontrollkarten exportieren", ""},
        {ctlMHelp, "MHelp", hilfe, hilfe, ""},
        {ctlMHelpContents, "MHelpContents", hilfe, "&Bedienungsanleitung", ""},
        {ctlMHelpInfo, "MHelpInfo", hilfe, "&Info", ""},
    };
    return t;
  }();
  return table;
}

} // namespace quintrel
