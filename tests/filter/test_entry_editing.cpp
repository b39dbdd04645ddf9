// Editing transfer-list entries, and drops from the export grid onto the editor.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/cp1252.h"
#include "core/messages.h"
#include "filter/drag_drop.h"
#include "filter/editor_model.h"
#include "filter/entry_editing.h"
#include "filter_test_util.h"
#include "support/fake_choosers.h"
#include "support/fake_messages.h"
#include "support/platform_paths.h"

using namespace quintrel;
using test::DialogCase;
using test::Named;
using test::Native;
using test::FakeMessages;
using test::SetEntry;

namespace {

// Each test gets a fresh editor form, a message fake and a help context of 1000. The title reader
// records every chart name it is asked for and answers "Titel von " plus that name, so tests can
// check both the title shown and whether any title was looked up.
class EntryEditingTest : public ::testing::Test {
protected:
  EditorModel form;
  FakeMessages messages;
  int32_t help = 1000;
  std::vector<std::string> titlesAsked;
  // The lambda captures this, so names land in the fixture's own titlesAsked.
  ChartTitleReader titles = [this](const std::string& name) {
    titlesAsked.push_back(name);
    return "Titel von " + name;
  };

  // The cells use the editor's stored form: the value column letter padded to two characters, an
  // optional condition written as column, colon and content (" C:NACL*"), and the chart path.
  void ThreeEntries() {
    SetEntry(form, 1, " D", "", "/k/a.mwk");
    SetEntry(form, 2, " E", " C:NACL*", "/k/b.mwk");
    SetEntry(form, 3, "AB", "", "/k/c.mwk");
  }
  // Opens row r and sets the fields as a user would.
  void Open(int r) {
    // EditEntry opens whatever row FSG.row points at, so the cursor must be set first; the 0
    // passed is the user argument that EditRefusalsBeep shows being refused when it is 1.
    form.FSG.row = r;
    ASSERT_TRUE(EditEntry(form, 0, help, titles));
  }
  std::vector<std::string> Row(int r) const {
    return {form.ValueCell(r), form.ConditionCell(r), form.ChartCell(r)};
  }
};

} // namespace

TEST_F(EntryEditingTest, EditingAnExistingEntryFillsThePage) {
  ThreeEntries();
  // The padded path checks two things: the page shows it trimmed, and an aborted edit leaves the
  // cell as it was.
  form.FSG.SetCell(fsgChart, 2, "  /k/b.mwk  ");
  Open(2);
  EXPECT_TRUE(form.EntryEditing);
  EXPECT_EQ(form.page, pageFilWZo);
  EXPECT_EQ(form.EditRow, 2);
  // " E" becomes "E", and " C:NACL*" is split at the colon into column C and content "NACL*".
  EXPECT_EQ(form.CBxWert.Text(), "E");
  EXPECT_EQ(form.CBxBed.Text(), "C");
  EXPECT_EQ(form.EBed, "NACL*");
  EXPECT_EQ(form.EChartFile, "/k/b.mwk");
  EXPECT_EQ(form.EChartBez, "Titel von /k/b.mwk");
  // Opening an entry moves the help context from 1000 to 2000; leaving the entry page restores it.
  EXPECT_EQ(help, 2000);

  // Leaving without taking changes nothing.
  form.CBxWert.Select(0);
  AbortEdit(form, help);
  EXPECT_FALSE(form.EntryEditing);
  EXPECT_EQ(form.page, pageFilAZo);
  EXPECT_EQ(help, 1000);
  EXPECT_EQ(Row(2), (std::vector<std::string>{" E", " C:NACL*", "  /k/b.mwk  "}));
}

TEST_F(EntryEditingTest, AnEmptyRowOpensANewEntryThatGoesAfterTheLast) {
  ThreeEntries();
  // Rows 4 to 7 are empty, so EditRow becomes -1, which marks a new entry rather than an edit of
  // row 7.
  Open(7);
  EXPECT_EQ(form.EditRow, -1);
  EXPECT_EQ(form.CBxWert.Text(), "A");  // an empty cell counts as column A
  EXPECT_EQ(form.CBxBed.index, 0);
  EXPECT_EQ(form.EBed, "");
  EXPECT_EQ(form.EChartFile, "");
  EXPECT_TRUE(titlesAsked.empty());

  // SelectColumn counts from A = 0, so 5 is F and is stored as " F".
  form.CBxWert.SelectColumn(5);
  form.EChartFile = "/k/neu.mwk";
  ASSERT_TRUE(TakeEntry(form, help));
  // The new entry goes to row 4, the first row after the three entries, not row 7 where it was
  // opened; the cursor follows it there.
  EXPECT_EQ(Row(4), (std::vector<std::string>{" F", "", "/k/neu.mwk"}));
  EXPECT_EQ(Row(7), (std::vector<std::string>{"", "", ""}));
  EXPECT_EQ(form.FSG.row, 4);
  EXPECT_FALSE(form.EntryEditing);
  EXPECT_EQ(form.page, pageFilAZo);
  EXPECT_TRUE(messages.dialogs.empty());
}

TEST_F(EntryEditingTest, TakenEntryKeepsItsRowAndShortensStars) {
  ThreeEntries();
  Open(1);
  // SelectColumn(2) is C, as the stored " C:" shows.
  form.CBxBed.SelectColumn(2);  // C
  form.EBed = "  NACL**  ";
  ASSERT_TRUE(TakeEntry(form, help));
  // TakeEntry trims the content and collapses "**" to "*": "  NACL**  " becomes "NACL*". The row
  // is rewritten in place, and the count stays 3.
  EXPECT_EQ(form.EBed, "NACL*");
  EXPECT_EQ(Row(1), (std::vector<std::string>{" D", " C:NACL*", "/k/a.mwk"}));
  EXPECT_EQ(form.EntryCount(), 3);
}

TEST_F(EntryEditingTest, RefusedEntriesStayOpenWithTheirMessage) {
  struct Case {
    const char* name;
    std::string chart;
    // Index into the condition list; column C sits at index 3 because "keine" is index 0.
    int conditionEntry;  // 0 = "keine"
    std::string content;
    std::string message;  // UTF-8
  };
  const std::vector<Case> cases = {
      {"no chart", "   ", 0, "", "Noch keine Kontrollkarte ausgewählt"},
      {"content without column", "/k/x.mwk", 0, "NACL", "Bedingung unvollständig: Keine Spalte ausgewählt!"},
      {"column without content", "/k/x.mwk", 3, "  ", "Bedingung unvollständig: Inhalt fehlt!"},
      {"star alone", "/k/x.mwk", 3, "***",
       "Nur * allein ist kein zulässiger Filter\rfür Auswahlbegriff oder Bedingungstext!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Assigning a fresh model resets the form, so an entry left open by the previous case cannot
    // leak into this one.
    EditorModel fresh;
    form = fresh;
    ThreeEntries();
    Open(2);
    form.EChartFile = c.chart;
    form.CBxBed.Select(c.conditionEntry);
    form.EBed = c.content;
    messages.Clear();
    // For each refusal, TakeEntry returns false and shows exactly one error dialog. The page stays
    // open with help 2000, and row 2 keeps its old cells. "***" shortens to a lone star and gets
    // that message.
    EXPECT_FALSE(TakeEntry(form, help));
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{c.message});
    EXPECT_EQ(messages.dialogs[0].kind, dkError);
    EXPECT_TRUE(form.EntryEditing);
    EXPECT_EQ(form.page, pageFilWZo);
    EXPECT_EQ(help, 2000);
    EXPECT_EQ(Row(2), (std::vector<std::string>{" E", " C:NACL*", "/k/b.mwk"}));
  }
}

TEST_F(EntryEditingTest, ANewEntryForAFullListIsNotStoredAndSaysSo) {
  // Fills the list up to kMaxEntries.
  for (int r = 1; r <= kMaxEntries; ++r) SetEntry(form, r, " B", "", "/k/" + std::to_string(r) + ".mwk");
  form.FSG.SetCell(fsgValue, 50, "   ");  // a blank cell is empty: row 50 opens a new entry
  Open(50);
  ASSERT_EQ(form.EditRow, -1);
  // Refilling row 50 after the page opened means the list is full by the time the new entry is
  // taken.
  form.FSG.SetCell(fsgValue, 50, " B");  // the list is full again when the entry is taken
  form.EChartFile = "/k/neu.mwk";
  // TakeEntry still reports success and closes the page, but it stores the entry nowhere and shows
  // a single error dialog.
  EXPECT_TRUE(TakeEntry(form, help));
  EXPECT_FALSE(form.EntryEditing);
  EXPECT_EQ(form.page, pageFilAZo);
  EXPECT_EQ(form.EntryCount(), kMaxEntries);
  for (int r = 1; r <= kMaxEntries; ++r) EXPECT_NE(form.ChartCell(r), "/k/neu.mwk");
  ASSERT_EQ(messages.dialogs.size(), 1u);
  EXPECT_EQ(messages.dialogs[0].kind, dkError);
}

TEST_F(EntryEditingTest, EditRefusalsBeep) {
  ThreeEntries();
  form.FSG.row = 1;
  // A restricted user gets a beep and no page. A second EditEntry while one is open also beeps,
  // and the help context stays at the editing value.
  EXPECT_FALSE(EditEntry(form, 1, help, titles));  // restricted user
  EXPECT_FALSE(form.EntryEditing);
  EXPECT_EQ(messages.beeps, 1);
  Open(1);
  EXPECT_FALSE(EditEntry(form, 0, help, titles));  // already editing
  EXPECT_EQ(messages.beeps, 2);
  EXPECT_EQ(help, 2000);
  EXPECT_TRUE(messages.dialogs.empty());
}

TEST_F(EntryEditingTest, CommandsOfTheEntryPageNeedAnOpenEntry) {
  ThreeEntries();
  std::string chartDir = "/k";
  // Without an open entry, TakeEntry and ChooseChart each beep and return false. AbortEdit does
  // nothing and adds no beep, so the count is 2 and help stays 1000.
  EXPECT_FALSE(TakeEntry(form, help));
  EXPECT_FALSE(ChooseChart(form, chartDir, titles));
  AbortEdit(form, help);
  EXPECT_FALSE(form.EntryEditing);
  EXPECT_EQ(help, 1000);
  EXPECT_EQ(messages.beeps, 2);
  EXPECT_EQ(form.EntryCount(), 3);
}

TEST_F(EntryEditingTest, ChooseChartFillsTheFieldsAndFollowsTheDirectory) {
  test::TempDir dir;
  std::filesystem::create_directories(dir.File("Karten"));
  // Native turns the slash into the platform separator; Pick queues the file the fake dialog will
  // return.
  const std::string chart = dir.File(Native("Karten/Nitrat.mwk"));
  test::WriteBytes(chart, "x\r\n");
  test::FakeFileChooser chooser;
  chooser.Pick(chart);
  std::string chartDir = dir.Dir();
  Open(1);
  ASSERT_TRUE(ChooseChart(form, chartDir, titles));
  ASSERT_EQ(chooser.requests.size(), 1u);
  const FileDialogRequest& rq = chooser.requests[0];
  EXPECT_EQ(Utf8(rq.caption), "Kontrollkarte auswählen");
  EXPECT_EQ(rq.directory, dir.Dir());
  EXPECT_EQ(rq.fileName, "");
  // The dialog starts in the remembered chart directory with no file name and offers the four
  // chart kinds.
  EXPECT_EQ(rq.options, "REC");
  EXPECT_EQ(rq.filter,
            "Mittelwertkarten (*.mwk)|*.mwk|Blindwertkarten (*.bwk)|*.bwk|"
            "Wiederauffindungsraten-Karten (*.wfk)|*.wfk|Spannweitenkarten (*.spk)|*.spk");
  // The entry keeps the name by the platform's rules; title and directory are taken
  // from the name as the dialog hands it back.
  EXPECT_EQ(form.EChartFile, Named(chart));
  // The title lookup and the new chart directory both use the dialog's form of the name. The
  // directory becomes Karten, the folder of the chosen file.
  EXPECT_EQ(form.EChartBez, "Titel von " + DialogCase(chart));
  EXPECT_EQ(chartDir, DialogCase(dir.File("Karten")));
  EXPECT_EQ(titlesAsked.back(), DialogCase(chart));

  // When the dialog is cancelled, ChooseChart returns false and the entry keeps its chart.
  chooser.Cancel();
  form.EChartFile = "/k/alt.mwk";
  EXPECT_FALSE(ChooseChart(form, chartDir, titles));
  EXPECT_EQ(form.EChartFile, "/k/alt.mwk");
}

TEST_F(EntryEditingTest, DeleteAsksAndMovesTheRestUp) {
  ThreeEntries();
  SetEntry(form, 4, " G", "", "/k/d.mwk");
  form.FSG.row = 2;
  // DeleteEntry asks first. The fake's default answer leaves the list at four entries, and the
  // question is a confirm dialog.
  EXPECT_FALSE(DeleteEntry(form));  // the default answer is not Yes
  EXPECT_EQ(form.EntryCount(), 4);
  ASSERT_EQ(messages.dialogs.size(), 1u);
  EXPECT_EQ(messages.LastText(), "Markierten Eintrag löschen?");
  EXPECT_EQ(messages.dialogs[0].kind, dkConfirm);
  EXPECT_EQ(messages.dialogs[0].position, 4);

  messages.Answer(mrYes);
  EXPECT_TRUE(DeleteEntry(form));
  // After Yes, rows 3 and 4 move up one and row 4 is emptied. Its number cell still reads "  4.",
  // so deleting clears only the entry cells.
  EXPECT_EQ(Row(2), (std::vector<std::string>{"AB", "", "/k/c.mwk"}));
  EXPECT_EQ(Row(3), (std::vector<std::string>{" G", "", "/k/d.mwk"}));
  EXPECT_EQ(Row(4), (std::vector<std::string>{"", "", ""}));
  EXPECT_EQ(form.FSG.Cell(fsgNumber, 4), "  4.");
}

TEST_F(EntryEditingTest, DeleteRefusalsBeepWithoutAsking) {
  ThreeEntries();
  // Deleting is refused, with a beep and no question, in three cases: a fully empty row, a row
  // whose value cell is only blanks, and any row while an entry is open.
  form.FSG.row = 5;  // empty row
  EXPECT_FALSE(DeleteEntry(form));
  form.FSG.SetCell(fsgValue, 5, "  ");
  EXPECT_FALSE(DeleteEntry(form));
  Open(2);
  EXPECT_FALSE(DeleteEntry(form));
  EXPECT_EQ(messages.beeps, 3);
  EXPECT_TRUE(messages.dialogs.empty());
  EXPECT_EQ(form.EntryCount(), 3);
}

TEST_F(EntryEditingTest, MovingKeepsEntriesContiguous) {
  ThreeEntries();
  form.FSG.row = 1;
  // Moves at the edges of the list are refused silently: up from row 1, down from the last entry,
  // and up from the empty row below it. The beep count is still 0 at the end.
  EXPECT_FALSE(MoveEntryUp(form));
  form.FSG.row = 3;
  EXPECT_FALSE(MoveEntryDown(form));  // nothing below the last entry
  form.FSG.row = 4;
  EXPECT_FALSE(MoveEntryUp(form));  // an empty row does not climb into the list
  EXPECT_EQ(Row(3), (std::vector<std::string>{"AB", "", "/k/c.mwk"}));

  form.FSG.row = 1;
  // A move swaps the two rows and the cursor follows the moved entry; moving back up restores the
  // order.
  EXPECT_TRUE(MoveEntryDown(form));
  EXPECT_EQ(form.FSG.row, 2);
  EXPECT_EQ(Row(1), (std::vector<std::string>{" E", " C:NACL*", "/k/b.mwk"}));
  EXPECT_EQ(Row(2), (std::vector<std::string>{" D", "", "/k/a.mwk"}));
  EXPECT_TRUE(MoveEntryUp(form));
  EXPECT_EQ(Row(1), (std::vector<std::string>{" D", "", "/k/a.mwk"}));
  EXPECT_EQ(messages.beeps, 0);
}

TEST_F(EntryEditingTest, MovingWhileAnEntryIsOpenIsRefused) {
  // The open entry's row must still hold that entry when it is taken.
  ThreeEntries();
  Open(2);
  // Unlike the edge refusals, these beep, one each. TakeEntry then still writes into row 2, which
  // the moves left untouched.
  EXPECT_FALSE(MoveEntryUp(form));
  EXPECT_FALSE(MoveEntryDown(form));
  EXPECT_EQ(messages.beeps, 2);
  form.EChartFile = "/k/b2.mwk";
  ASSERT_TRUE(TakeEntry(form, help));
  EXPECT_EQ(Row(1), (std::vector<std::string>{" D", "", "/k/a.mwk"}));
  EXPECT_EQ(Row(2), (std::vector<std::string>{" E", " C:NACL*", "/k/b2.mwk"}));
}

// --- Drag and drop -----------------------------------------------------------

TEST(DragDrop, HeaderOntoTimeListSelectsTheColumnAfterKeine) {
  EditorModel form;
  // Row 0 is the header, so this starts a column drag. Grid column 6 is column F, index 5, because
  // grid column 0 holds the row numbers. The padding of the header text does not matter.
  ASSERT_TRUE(BeginDrag(form, 6, 0, "        F"));
  EXPECT_EQ(form.DragKind, dragColumn);
  EXPECT_EQ(form.DragColumn, 5);
  // A column drag is accepted only by the column lists, not by the text fields.
  EXPECT_TRUE(AcceptsDrop(form, dropZeit));
  EXPECT_FALSE(AcceptsDrop(form, dropESBG));
  EXPECT_FALSE(AcceptsDrop(form, dropEBed));
  EXPECT_EQ(Drop(form, dropZeit), DropEffect::DateOrTime);
  // The time list has "keine" at index 0, so F lands at index 6. The form stores 6 as the time
  // column and 5 as the field.
  EXPECT_EQ(form.CBxZeit.index, 6);
  EXPECT_EQ(form.CBxZeit.Text(), "F");
  EXPECT_EQ(form.timeColumn, 6);
  EXPECT_EQ(form.timeField, 5);
  // A drop ends the drag and clears the column.
  EXPECT_EQ(form.DragKind, dragNothing);
  EXPECT_EQ(form.DragColumn, 0);
}

TEST(DragDrop, ColumnDropsOnEveryList) {
  struct Case {
    DropTarget target;
    ComboList EditorModel::*list;
    int entry;  // for column F
    DropEffect effect;
  };
  // The term, date and value lists take F at index 5. The remark and condition lists take it at 6,
  // like the time list. Date and time drops report DateOrTime; the others report Taken.
  const std::vector<Case> cases = {
      {dropSBG, &EditorModel::CBxSBG, 5, DropEffect::Taken},
      {dropDatum, &EditorModel::CBxDatum, 5, DropEffect::DateOrTime},
      {dropBem, &EditorModel::CBxBem, 6, DropEffect::Taken},
      {dropWert, &EditorModel::CBxWert, 5, DropEffect::Taken},
      {dropBed, &EditorModel::CBxBed, 6, DropEffect::Taken},
  };
  for (const Case& c : cases) {
    EditorModel form;
    form.dateColumn = form.CBxDatum.index;
    form.timeColumn = form.CBxZeit.index;
    BeginDrag(form, 6, 0, "F");
    EXPECT_EQ(Drop(form, c.target), c.effect) << c.target;
    EXPECT_EQ((form.*c.list).index, c.entry) << c.target;
  }
}

TEST(DragDrop, CellTextOntoFields) {
  EditorModel form;
  // A data cell starts a text drag with the text trimmed; dropping it fills the field and clears
  // the drag.
  ASSERT_TRUE(BeginDrag(form, 1, 4, "   PROBE  "));
  EXPECT_EQ(form.DragKind, dragText);
  EXPECT_EQ(form.DragText, "PROBE");
  EXPECT_TRUE(AcceptsDrop(form, dropESBG));
  EXPECT_EQ(Drop(form, dropESBG), DropEffect::Taken);
  EXPECT_EQ(form.ESBG, "PROBE");
  EXPECT_EQ(form.DragText, "");
  EXPECT_EQ(form.DragKind, dragNothing);

  BeginDrag(form, 3, 2, "NO3");
  EXPECT_EQ(Drop(form, dropEBed), DropEffect::Taken);
  EXPECT_EQ(form.EBed, "NO3");
}

TEST(DragDrop, WrongKindsAreRefusedAndEndTheDrag) {
  EditorModel form;
  // Grid column 0 holds row numbers and starts no drag.
  EXPECT_FALSE(BeginDrag(form, 0, 3, " 3."));  // the row-number column drags nothing
  EXPECT_EQ(form.DragKind, dragNothing);

  form.ESBG = "ALT";
  // A header drag dropped on a text field is refused and leaves the field as it was, but it still
  // ends the drag.
  BeginDrag(form, 2, 0, "B");
  EXPECT_EQ(Drop(form, dropESBG), DropEffect::None);
  EXPECT_EQ(form.ESBG, "ALT");
  EXPECT_EQ(form.DragKind, dragNothing);

  const int before = form.CBxSBG.index;
  // A text drag is accepted by none of the column lists. Dropping it on one leaves the list index
  // alone and clears the dragged text.
  BeginDrag(form, 2, 5, "12,5");
  for (DropTarget t : {dropSBG, dropDatum, dropZeit, dropBem, dropWert, dropBed})
    EXPECT_FALSE(AcceptsDrop(form, t)) << t;
  EXPECT_EQ(Drop(form, dropSBG), DropEffect::None);
  EXPECT_EQ(form.CBxSBG.index, before);
  EXPECT_EQ(form.DragText, "");

  EXPECT_EQ(Drop(form, dropSBG), DropEffect::None);  // nothing dragged any more
}

TEST(DragDrop, HandChangesOfDateFormatAndColumns) {
  struct Case {
    int oldFormat, newFormat;
    bool reread;
  };
  // Only a change to or from format 9 asks for a reread: 0 to 9 and 9 to 0 do, while 0 to 3 and
  // any unchanged format do not. The stored format follows the list in every case.
  const std::vector<Case> cases = {{0, 9, true}, {9, 0, true}, {0, 3, false}, {9, 9, false}, {2, 2, false}};
  for (const Case& c : cases) {
    EditorModel form;
    form.dateFormat = c.oldFormat;
    form.CBxDFormat.Select(c.newFormat);
    EXPECT_EQ(DateFormatChanged(form), c.reread) << c.oldFormat << "->" << c.newFormat;
    EXPECT_EQ(form.dateFormat, c.newFormat);
  }

  EditorModel form;
  form.CBxDatum.Select(4);
  // While the format is not 9, changing the date or time column asks for no reread. Time index 0
  // ("keine") gives timeField -1, which is the list index minus one.
  EXPECT_FALSE(DateColumnChanged(form));
  EXPECT_EQ(form.dateColumn, 4);
  form.CBxZeit.Select(0);
  EXPECT_FALSE(TimeColumnChanged(form));
  EXPECT_EQ(form.timeColumn, 0);
  EXPECT_EQ(form.timeField, -1);

  // Under format 9 both column changes ask for a reread, and time index 2 gives field 1.
  form.dateFormat = 9;
  EXPECT_TRUE(DateColumnChanged(form));
  form.CBxZeit.Select(2);
  EXPECT_TRUE(TimeColumnChanged(form));
  EXPECT_EQ(form.timeField, 1);
}
