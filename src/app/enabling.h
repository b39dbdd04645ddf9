#pragma once
// Which buttons, menus and menu commands of the main window are enabled and
// visible. The state is a pure function of the user's rights and of whether an
// entry is being edited, so it cannot drift however often the two change.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace quintrel {

// Every control of the main window whose enabling or visibility the logic decides.
enum MainControl : int {
  // Toolbar
  ctlFilNewBtn, ctlFilOpenBtn, ctlFilSavBtn, ctlFilPrBtn, ctlCSVBtn, ctlExpBtn,
  ctlHlpBtn, ctlExitBtn,
  // Buttons of the filter panel
  ctlChartFBtn, ctlBtnEdAbr, ctlBtnTake, ctlBtnUp, ctlBtnDown, ctlBtnEdit, ctlBtnDel,
  // The filter panel PFilter as a whole
  ctlPFilter,
  // Menu "&Datei" and its commands
  ctlMDatei, ctlMFilNew, ctlMFilOpen, ctlMFilSave, ctlMFilSaveAs, ctlMFilPrint,
  ctlMFilterDir, ctlMExportDir, ctlMChartDir, ctlMBaseData, ctlMChangeUser, ctlMExit,
  // Menu "&Filterbearbeitung"
  ctlMFilterEdit, ctlMChooseChart, ctlMTakeEntry, ctlMAbortEdit, ctlMEditEntry,
  ctlMDeleteEntry,
  // Menu "&Export-Datei"
  ctlMExport, ctlMExpOpen, ctlMExpRun,
  // Menu "&Hilfe"
  ctlMHelp, ctlMHelpContents, ctlMHelpInfo,
  kMainControlCount
};

struct Enabling {
  std::array<bool, kMainControlCount> enabled{};
  std::array<bool, kMainControlCount> visible{};

  bool Enabled(MainControl c) const { return enabled[c]; }
  bool Visible(MainControl c) const { return visible[c]; }
  bool operator==(const Enabling&) const = default;
};

// The state for a user with rights level `userRights` (0 full rights) while
// an entry is (or is not) being edited. ComputeEnabling(0, false) is also the
// state at creation, before anyone has logged on.
Enabling ComputeEnabling(int16_t userRights, bool editing);

// The state at creation: the three commands of the entry page disabled, all else
// enabled and visible.
inline Enabling InitialEnabling() { return ComputeEnabling(0, false); }

// What a control is in the window: its name, the menu it belongs to (empty for
// toolbar and panel buttons), the menu caption with its accelerator mark, and
// the hint of its button (ending in "|"). Texts are Windows-1252.
struct ControlInfo {
  MainControl control;
  std::string name;    // "FilNewBtn", "MFilNew", ...
  std::string menu;    // "&Datei", ... (empty for buttons; the menu itself for a menu)
  std::string caption; // menu caption; empty for buttons
  std::string hint;    // button hint; empty for menu items unless they have one
};

// All controls in enum order.
const std::vector<ControlInfo>& MainControls();

} // namespace quintrel
