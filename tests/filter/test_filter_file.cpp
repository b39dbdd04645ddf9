// The filter's lines, the editor mapping and the filter file on disk.
#include <gtest/gtest.h>

#include "core/cp1252.h"
#include "core/date_time.h"
#include "filter/filter_def.h"
#include "filter_test_util.h"
#include "support/fake_messages.h"

using namespace quintrel;
using quintrel::test::SetEntry;

namespace {

// Wraps a braced list in a std::vector<std::string> so expected line lists can go into EXPECT_EQ,
// whose macro arguments would otherwise be split at the commas inside the braces.
std::vector<std::string> Lines(std::initializer_list<std::string> l) { return l; }

} // namespace

// --- entry lines --------------------------------------------------------------

TEST(EntryLine, EncodesAndDecodesBothForms) {
  // Pairs an entry with the one file line it must encode to and decode from.
  struct Case {
    TransferEntry entry;
    std::string line;
  };
  // A line is the two-character value column, then the condition as written, then "^" and the
  // chart file. The cases cover an empty condition, where the caret follows the column directly, a
  // two-letter column, and an empty chart, which still keeps its caret.
  const Case cases[] = {
      {{" D", " C:WASSER*", "c:\\charts\\blei.mwk"}, " D C:WASSER*^c:\\charts\\blei.mwk"},
      {{" D", "", "c:\\charts\\blei.mwk"}, " D^c:\\charts\\blei.mwk"},
      {{"AA", "ZZ:NO3", "/data/Nitrat.mwk"}, "AAZZ:NO3^/data/Nitrat.mwk"},
      {{" B", "", ""}, " B^"},
  };
  // Each case is checked both ways, so encoding and decoding stay exact inverses for these lines;
  // the streamed line names a failing case.
  for (const auto& c : cases) {
    EXPECT_EQ(EncodeEntryLine(c.entry), c.line);
    EXPECT_EQ(DecodeEntryLine(c.line), c.entry) << c.line;
  }
}

TEST(EntryLine, NormalisesBlanksAndReadsLinesWithoutCaret) {
  // Trailing blanks of the condition and blanks around the chart are not stored.
  EXPECT_EQ(EncodeEntryLine({" D", " C:X   ", "  /a/b.mwk  "}), " D C:X^/a/b.mwk");
  // Everything after the first "^" is the chart file.
  EXPECT_EQ(DecodeEntryLine(" D C:A^/x^y.mwk").chartFile, "/x^y.mwk");
  // Without "^" the rest is the condition and there is no chart.
  const TransferEntry noCaret = DecodeEntryLine(" D C:NACL*");
  EXPECT_EQ(noCaret.condition, " C:NACL*");
  EXPECT_EQ(noCaret.chartFile, "");
  // A one-letter column written without its blank is right-aligned.
  EXPECT_EQ(DecodeEntryLine("D ^/a.mwk").valueColumn, " D");
}

// --- new filter and the parameter line ----------------------------------------

TEST(FilterForm, NewFilterHasTheDefaultSettings) {
  // The stale name and the set flag show that NewFilter resets both rather than keeping them.
  FilterDef f;
  f.FileName = "/old/name.xfl";
  f.Modified = true;
  EditorModel form;
  NewFilter(f, form);
  EXPECT_EQ(f.FileName, "");
  EXPECT_FALSE(f.Modified);
  // The three lines are an empty title, the default parameter line and an empty term. The
  // 24-character parameter line is a leading "0" and the separator at index 1. The CBxSBG,
  // CBxDatum, CBxZeit and CBxBem indexes follow in three digits at 2, 5, 8 and 11, and the
  // CBxDFormat digit at 14. CBxnpd and CBxabNr take two digits at 15 and 17, CBxOFS three digits
  // at 19 and CBxOFZ two at 22.
  EXPECT_EQ(f.Lines, Lines({"", "0,  0  1  3  00 0 000000", ""}));
  EXPECT_EQ(form.EdSPC, ",");
  EXPECT_EQ(form.separator, ',');
  EXPECT_EQ(form.CBxSBG.Text(), "A");
  EXPECT_EQ(form.CBxDatum.Text(), "B");
  // CBxZeit starts with a "keine" item, so its index 3 shows "C" while index 0 of CBxSBG already
  // shows "A".
  EXPECT_EQ(form.CBxZeit.Text(), "C");
  EXPECT_EQ(form.CBxBem.Text(), "keine");
  EXPECT_EQ(form.CBxDFormat.Text(), "TT.MM.JJJJ   ");
  EXPECT_EQ(form.CBxnpd.Text(), "alle");
  EXPECT_EQ(form.CBxabNr.Text(), "1");
  EXPECT_EQ(form.CBxOFS.index, 0);
  EXPECT_EQ(form.CBxOFZ.index, 0);
  EXPECT_EQ(form.CBxWert.Text(), "D");
  EXPECT_EQ(form.CBxBed.Text(), "keine");
  // dateColumn takes the CBxDatum index unchanged: 1, column B. timeColumn keeps the CBxZeit index
  // 3, and timeField drops the leading "keine" to give 2. In ConvertedOldLineIsNotAChange, time
  // index 0 gives timeField -1.
  EXPECT_EQ(form.dateColumn, 1);
  EXPECT_EQ(form.timeColumn, 3);
  EXPECT_EQ(form.timeField, 2);
  EXPECT_EQ(form.EntryCount(), 0);

  // Nothing was edited, so nothing is modified.
  FormToFilter(f, form);
  // An untouched new filter maps back to the same three lines and leaves Modified false.
  EXPECT_FALSE(f.Modified);
  EXPECT_EQ(f.Lines, Lines({"", "0,  0  1  3  00 0 000000", ""}));
}

TEST(FilterForm, GridShowsRowNumbersAndHeaders) {
  EditorModel form;
  // Row 0 holds the headers and rows 1 to 50 the entries. Column 0 holds the row numbers,
  // right-aligned to three places before the dot.
  EXPECT_EQ(form.FSG.rowCount, 51);
  EXPECT_EQ(form.FSG.colCount, 4);
  EXPECT_EQ(form.FSG.Cell(0, 1), "  1.");
  EXPECT_EQ(form.FSG.Cell(0, 50), " 50.");
  EXPECT_EQ(form.FSG.Cell(1, 0), "Spalte");
  EXPECT_EQ(form.FSG.Cell(3, 0), " ---> Kontrollkarte");
  // 702 = 26 single letters plus 26 × 26 pairs, so "AA" follows "Z" at index 26 and "ZZ" is last
  // at 701. CBxZeit has one item more, for its leading "keine".
  EXPECT_EQ(form.CBxSBG.Count(), 702);
  EXPECT_EQ(form.CBxSBG.items[26], "AA");
  EXPECT_EQ(form.CBxSBG.items[701], "ZZ");
  EXPECT_EQ(form.CBxZeit.Count(), 703);
  EXPECT_EQ(form.CBxOFZ.Count(), 100);
  // CBxnpd holds "alle" and then the counts 1 to 99. CBxabNr holds 1 to 99 only, so its index is
  // one less than the number shown.
  EXPECT_EQ(form.CBxnpd.Count(), 100);
  EXPECT_EQ(form.CBxabNr.Count(), 99);
}

TEST(FilterForm, DigitDateFormatsCarryAHintOnSeparators) {
  EditorModel form;
  ASSERT_EQ(form.CBxDFormat.items, DateFormatNames());  // the list texts stay as they are
  ASSERT_EQ(form.CBxDFormat.hints.size(), form.CBxDFormat.items.size());
  for (int f = 0; f < kDateFormatCount; ++f) {
    const std::string hint = Utf8(form.CBxDFormat.hints[static_cast<std::size_t>(f)]);
    // The hint mentions separators exactly for the formats IsDigitDateFormat accepts; the streamed
    // index and hint name any mismatch.
    EXPECT_EQ(hint.find("Trennzeichen") != std::string::npos, IsDigitDateFormat(f)) << f << ": " << hint;
  }
  EXPECT_NE(Utf8(form.CBxDFormat.hints[dfPackedYMD]).find("2024-03-05"), std::string::npos);

  // The stored format is still the list index.
  FilterDef f;
  NewFilter(f, form);
  form.CBxDFormat.Select(dfPackedYMD);
  FormToFilter(f, form);
  // dfPackedYMD is written as the single digit at index 14, which is 4 here.
  EXPECT_EQ(f.Lines[1], "0,  0  1  3  04 0 000000");
}

TEST(FilterForm, ReadsParameterLinesLeniently) {
  // Each case gives a raw parameter line, the line expected in Lines[1] afterwards, and the texts
  // and indexes the editor must show.
  struct Case {
    const char* what;
    std::string line;
    std::string storedLine;  // line 2 of Lines after reading
    char sep;
    std::string sbg, datum, zeit, bem, dformat, npd, abNr;
    int ofs, ofz;
  };
  // A line of 19 characters, or 20 with a last flag character, is the older layout. It gains the
  // two source fields: "000" and "00" when the flag is absent or 0, and "  1" and " 1" when it is
  // 1; blanks after the flag are ignored. Indexes beyond a list show its last item, and fields
  // that are not whole numbers read as 0. A source column or line of 0 makes both 0 in the editor,
  // though the stored line keeps them.
  const Case cases[] = {
      {"old format, no flag", "0;  4  5  0  01 3 2", "0;  4  5  0  01 3 200000", ';', "E", "F", "keine", "keine",
       "TT-MM-JJJJ", "3", "3", 0, 0},
      {"old format, flag 1", "0;  4  5  0  01 3 21", "0;  4  5  0  01 3 2  1 1", ';', "E", "F", "keine", "keine",
       "TT-MM-JJJJ", "3", "3", 1, 1},
      {"old format, flag 0 and blanks", "0;  4  5  0  01 3 20   ", "0;  4  5  0  01 3 200000", ';', "E", "F",
       "keine", "keine", "TT-MM-JJJJ", "3", "3", 0, 0},
      {"time beyond its list", "0,  0  1705  00 0 000000", "0,  0  1705  00 0 000000", ',', "A", "B", "ZZ",
       "keine", "TT.MM.JJJJ   ", "alle", "1", 0, 0},
      {"every field beyond its list", "0x99999999999999999 9999", "0x99999999999999999 9999", 'x', "ZZ", "ZZ", "ZZ", "ZZ",
       "Tag-Nr. (ab 1.1.1900)", "99", "99", 99, 99},
      {"fields that are no whole numbers", "0, x1.5 -2 3a  0?ab0", "0, x1.5 -2 3a  0?ab00000", ',', "A",
       "A", "keine", "keine", "TT.MM.JJJJ   ", "alle", "1", 0, 0},
      {"source name in column K, line 12", "0,  0  1  3  00 0 0 1112", "0,  0  1  3  00 0 0 1112", ',', "A", "B",
       "C", "keine", "TT.MM.JJJJ   ", "alle", "1", 11, 12},
      {"source column without line", "0,  0  1  3  00 0 0  5 0", "0,  0  1  3  00 0 0  5 0", ',', "A", "B", "C",
       "keine", "TT.MM.JJJJ   ", "alle", "1", 0, 0},
      {"empty parameter line", "", "                   00000", ' ', "A", "A", "keine", "keine", "TT.MM.JJJJ   ",
       "alle", "1", 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    FilterDef f;
    f.Lines = {"Titel", c.line, "PROBE"};
    EditorModel form;
    // FilterToForm may rewrite Lines[1] into the 24-character form; as checked below, it never
    // sets Modified for that.
    FilterToForm(f, form);
    // An empty line becomes 19 blanks plus the source fields, so its separator reads as a blank
    // and every index as 0.
    EXPECT_EQ(f.Lines[1], c.storedLine);
    EXPECT_EQ(form.separator, c.sep);
    EXPECT_EQ(form.EdSPC, std::string(1, c.sep));
    EXPECT_EQ(form.CBxSBG.Text(), c.sbg);
    EXPECT_EQ(form.CBxDatum.Text(), c.datum);
    EXPECT_EQ(form.CBxZeit.Text(), c.zeit);
    EXPECT_EQ(form.CBxBem.Text(), c.bem);
    EXPECT_EQ(form.CBxDFormat.Text(), c.dformat);
    EXPECT_EQ(form.CBxnpd.Text(), c.npd);
    EXPECT_EQ(form.CBxabNr.Text(), c.abNr);
    EXPECT_EQ(form.CBxOFS.index, c.ofs);
    EXPECT_EQ(form.CBxOFZ.index, c.ofz);
    EXPECT_FALSE(f.Modified);
  }
}

// The older line is converted on load and written back in the same converted form, so the round
// trip counts as no change.
TEST(FilterForm, ConvertedOldLineIsNotAChange) {
  FilterDef f;
  f.Lines = {"Titel", "0;  4  5  0  01 3 21", "PROBE"};
  EditorModel form;
  FilterToForm(f, form);
  FormToFilter(f, form);
  EXPECT_FALSE(f.Modified);
  EXPECT_EQ(f.Lines[1], "0;  4  5  0  01 3 2  1 1");
  // CBxDatum index 5 gives dateColumn 5. CBxZeit index 0 ("keine") gives timeColumn 0 and
  // timeField -1, and format digit 1 gives dateFormat 1.
  EXPECT_EQ(form.dateColumn, 5);
  EXPECT_EQ(form.timeColumn, 0);
  EXPECT_EQ(form.timeField, -1);
  EXPECT_EQ(form.dateFormat, 1);
}

TEST(FilterForm, ShortFilesReadMissingLinesAsEmpty) {
  // n runs over files holding 0, 1 and 2 of the three fixed lines. Each missing line is added
  // empty, so Lines always ends up with three entries.
  for (std::size_t n = 0; n < 3; ++n) {
    FilterDef f;
    const std::vector<std::string> all = {"  Titel  ", "0,  0  1  3  00 0 000000", " probe "};
    f.Lines.assign(all.begin(), all.begin() + static_cast<long>(n));
    EditorModel form;
    FilterToForm(f, form);
    ASSERT_EQ(f.Lines.size(), 3u);
    // The title is shown trimmed, and empty when its line was missing.
    EXPECT_EQ(form.EFiBez, n >= 1 ? "Titel" : "");
    EXPECT_EQ(form.EntryCount(), 0);
    EXPECT_FALSE(f.Modified);
  }
}

TEST(FilterForm, TextsFromTheFileAreShownAsStored) {
  FilterDef f;
  f.Lines = {"  Blei im Wasser ", "0,  0  1  3  00 0 000000", " probe* ", " D c:wasser*  ^ /k/blei.mwk "};
  EditorModel form;
  FilterToForm(f, form);
  // Title and term are shown trimmed, but the term is not upper-cased on load.
  EXPECT_EQ(form.EFiBez, "Blei im Wasser");
  EXPECT_EQ(form.ESBG, "probe*");
  EXPECT_EQ(form.ValueCell(1), " D");
  // The condition keeps its trailing blanks; only the chart is trimmed.
  EXPECT_EQ(form.ConditionCell(1), " c:wasser*  ");
  EXPECT_EQ(form.ChartCell(1), "/k/blei.mwk");
}

// --- editor -> lines ------------------------------------------------------------

TEST(FilterForm, NewFilterWithOneEntryGivesTheFourLines) {
  FilterDef f;
  EditorModel form;
  NewFilter(f, form);
  SetEntry(form, 1, " D", " C:WASSER*", "c:\\charts\\blei.mwk");
  FormToFilter(f, form);
  // Adding one entry marks the filter modified and appends its encoded line after the three fixed
  // lines.
  EXPECT_TRUE(f.Modified);
  EXPECT_EQ(f.Lines, Lines({"", "0,  0  1  3  00 0 000000", "", " D C:WASSER*^c:\\charts\\blei.mwk"}));
}

TEST(FilterForm, EditorSettingsGoIntoTheParameterLine) {
  // Each case edits a fresh new filter and checks the parameter line, which must stay 24
  // characters whatever is chosen.
  struct Case {
    const char* what;
    void (*edit)(EditorModel&);
    std::string line;
  };
  // The separator is the first non-blank character of EdSPC, or a blank if it has none. In the
  // third case the indexes 701, 26, 0 and 12 fill the three-digit fields, format 9 takes one
  // digit, and 99 and 98 take the two-digit counts. CBxOFS and CBxOFZ are written only when both
  // are set; otherwise they are written as "000" and "00".
  const Case cases[] = {
      {"separator semicolon", [](EditorModel& m) { m.EdSPC = " ;x"; }, "0;  0  1  3  00 0 000000"},
      {"empty separator is a blank", [](EditorModel& m) { m.EdSPC = "  "; }, "0   0  1  3  00 0 000000"},
      {"columns and counts",
       [](EditorModel& m) {
         m.CBxSBG.Select(701);
         m.CBxDatum.Select(26);
         m.CBxZeit.Select(0);
         m.CBxBem.Select(12);
         m.CBxDFormat.Select(9);
         m.CBxnpd.Select(99);
         m.CBxabNr.Select(98);
       },
       "0,701 26  0 129999800000"},
      {"source name in both fields",
       [](EditorModel& m) {
         m.CBxOFS.Select(702);
         m.CBxOFZ.Select(99);
       },
       "0,  0  1  3  00 0 070299"},
      {"source column without line", [](EditorModel& m) { m.CBxOFS.Select(3); }, "0,  0  1  3  00 0 000000"},
      {"source line without column", [](EditorModel& m) { m.CBxOFZ.Select(3); }, "0,  0  1  3  00 0 000000"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    FilterDef f;
    EditorModel form;
    NewFilter(f, form);
    c.edit(form);
    FormToFilter(f, form);
    EXPECT_EQ(f.Lines[1], c.line);
    EXPECT_EQ(f.Lines[1].size(), 24u);
  }
}

TEST(FilterForm, TitleAndTermAreTrimmedAndTheTermUpperCased) {
  FilterDef f;
  EditorModel form;
  NewFilter(f, form);
  // Ansi gives the single-byte form the filter stores, so both sides compare the same bytes, and
  // upper-casing turns ä into Ä in that form.
  form.EFiBez = Ansi("  Blei äöü ");
  form.ESBG = Ansi(" probe ä* ");
  FormToFilter(f, form);
  EXPECT_EQ(f.Lines[0], Ansi("Blei äöü"));
  EXPECT_EQ(f.Lines[2], Ansi("PROBE Ä*"));
}

TEST(FilterForm, ChangesAndRemovalsMarkTheFilterModified) {
  FilterDef f;
  // Entries start at Lines[3], so grid row r maps to Lines[r + 2]; row 2 is Lines[4].
  f.Lines = {"T", "0,  0  1  3  00 0 000000", "P", " A^/a.mwk", " B^/b.mwk", " C^/c.mwk"};
  EditorModel form;
  FilterToForm(f, form);
  FormToFilter(f, form);
  EXPECT_FALSE(f.Modified);

  // Changing one entry replaces only its line.
  form.FSG.SetCell(fsgChart, 2, " /b2.mwk ");
  FormToFilter(f, form);
  EXPECT_TRUE(f.Modified);
  EXPECT_EQ(f.Lines[4], " B^/b2.mwk");
  EXPECT_EQ(f.Lines.size(), 6u);

  // An emptied value cell ends the list: the lines behind it go.
  f.Modified = false;
  // A value cell of blanks only counts as empty.
  form.FSG.SetCell(fsgValue, 2, "  ");
  FormToFilter(f, form);
  EXPECT_TRUE(f.Modified);
  EXPECT_EQ(f.Lines, Lines({"T", "0,  0  1  3  00 0 000000", "P", " A^/a.mwk"}));
}

TEST(FilterForm, OnlyFiftyEntriesAreShownAndKept) {
  FilterDef f;
  f.Lines = {"T", "0,  0  1  3  00 0 000000", "P"};
  // 52 entry lines, two more than the grid's 50 entry rows.
  for (int i = 1; i <= 52; ++i) f.Lines.push_back(" A^/k" + std::to_string(i) + ".mwk");
  EditorModel form;
  FilterToForm(f, form);
  EXPECT_EQ(form.EntryCount(), 50);
  EXPECT_EQ(form.ChartCell(50), "/k50.mwk");
  // Writing back keeps 3 + 50 = 53 lines, drops the last two entries and so marks the filter
  // modified.
  FormToFilter(f, form);
  EXPECT_TRUE(f.Modified);
  EXPECT_EQ(f.Lines.size(), 53u);
  EXPECT_EQ(f.Lines.back(), " A^/k50.mwk");
}

TEST(FilterForm, LoadingClearsOldEntriesAndTheValueAssignment) {
  FilterDef f;
  EditorModel form;
  // All 50 rows are filled, the value assignment fields changed and the grid scrolled, so the load
  // below has something to reset.
  for (int r = 1; r <= 50; ++r) SetEntry(form, r, " A", "", "/x.mwk");
  form.CBxWert.Select(10);
  form.CBxBed.Select(5);
  form.EBed = "NACL";
  form.FSG.topRow = 30;
  f.Lines = {"T", "0,  0  1  3  00 0 000000", "P", " B^/b.mwk"};
  FilterToForm(f, form);
  EXPECT_EQ(form.EntryCount(), 1);
  EXPECT_EQ(form.ChartCell(2), "");
  // Index 3 is "D", the default value column.
  EXPECT_EQ(form.CBxWert.index, 3);
  EXPECT_EQ(form.CBxBed.index, 0);
  EXPECT_EQ(form.EBed, "");
  EXPECT_EQ(form.FSG.topRow, 1);
}

// --- duplicates and the check before saving or running ------------------------------

TEST(FilterCheck, FindsTheFirstDuplicatePair) {
  EditorModel form;
  for (int r = 1; r <= 9; ++r) SetEntry(form, r, " A", "", "/k/karte" + std::to_string(r) + ".mwk");
  EXPECT_EQ(FindDuplicateChart(form), "");

  // Row 7's chart, once its blanks are trimmed, repeats row 3, and row 9 repeats row 4. Only the
  // pair 3./7. is reported.
  SetEntry(form, 7, " B", " C:X", " /k/karte3.mwk ");
  SetEntry(form, 9, " B", "", "/k/karte4.mwk");
  EXPECT_EQ(FindDuplicateChart(form), "3./7. : /k/karte3.mwk");
  // The later row of the pair is selected and scrolled to five rows below the top: row 7 gives
  // topRow 2.
  EXPECT_EQ(form.FSG.row, 7);
  EXPECT_EQ(form.FSG.topRow, 2);

  // The comparison is exact: another case is another file on this platform.
  SetEntry(form, 7, " B", "", "/k/Karte3.mwk");
  SetEntry(form, 9, " B", "", "/k/karte10.mwk");
  EXPECT_EQ(FindDuplicateChart(form), "");

  // A duplicate behind the end of the list does not count.
  SetEntry(form, 10, "  ", "", "");
  SetEntry(form, 11, " A", "", "/k/karte1.mwk");
  EXPECT_EQ(FindDuplicateChart(form), "");
}

TEST(FilterCheck, LastRowsAreComparedToo) {
  EditorModel form;
  // Rows 49 and 50 form the only pair, so the scan must reach the grid's last row.
  for (int r = 1; r <= 50; ++r) SetEntry(form, r, "ZZ", "", "/k/" + std::to_string(r) + ".mwk");
  SetEntry(form, 50, "ZZ", "", "/k/49.mwk");
  EXPECT_EQ(FindDuplicateChart(form), "49./50. : /k/49.mwk");
  EXPECT_EQ(form.FSG.row, 50);
  // 50 - 5 = 45, as row 7 gave 2 above.
  EXPECT_EQ(form.FSG.topRow, 45);
}

TEST(FilterCheck, RefusesWhatCannotBeSavedOrRun) {
  struct Case {
    const char* what;
    std::string term;
    int entries;            // rows 1..n with distinct charts
    bool duplicate;         // rows 1 and 2 name the same chart
    int answer;             // answer to the empty-term question
    bool ok;
    std::string shownTerm;  // the term field afterwards
    std::vector<std::string> messages;
  };
  const std::string onlyStar = "Nur * allein ist kein zulässiger Filter\rfür Auswahlbegriff oder Bedingungstext!";
  // Repeated stars collapse to one, and a term left as a lone star is refused. A term without
  // repeats keeps its blanks. For an empty term the user is asked: "No" stops at once, while "Yes"
  // still goes on to the empty-list check.
  const Case cases[] = {
      {"plain term", "PROBE", 1, false, mrNone, true, "PROBE", {}},
      {"stars collapse", "PROBE**", 2, false, mrNone, true, "PROBE*", {}},
      {"one star stays", " PROBE* ", 1, false, mrNone, true, " PROBE* ", {}},
      {"star alone", "*", 1, false, mrNone, false, "*", {onlyStar}},
      {"stars alone", "***", 1, false, mrNone, false, "*", {onlyStar}},
      {"empty term confirmed", "  ", 1, false, mrYes, true, "  ", {"Auswahlbegriff ist leer. Richtig?"}},
      {"empty term not confirmed", "", 1, false, mrNo, false, "", {"Auswahlbegriff ist leer. Richtig?"}},
      {"empty list", "PROBE", 0, false, mrNone, false, "PROBE", {"Übertragungsliste ist leer"}},
      {"empty term, empty list", "", 0, false, mrYes, false, "",
       {"Auswahlbegriff ist leer. Richtig?", "Übertragungsliste ist leer"}},
      {"duplicate chart", "PROBE", 3, true, mrNone, false, "PROBE", {"1./2. : /k/1.mwk\rDoppelter Eintrag"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    test::FakeMessages msgs;
    // mrNone means no answer is queued, for the cases that ask nothing.
    if (c.answer != mrNone) msgs.Answer(c.answer);
    EditorModel form;
    form.ESBG = c.term;
    for (int r = 1; r <= c.entries; ++r) SetEntry(form, r, " A", "", "/k/" + std::to_string(r) + ".mwk");
    // Row 2 repeats row 1's chart; row 3 stays distinct.
    if (c.duplicate) SetEntry(form, 2, " B", "", "/k/1.mwk");
    EXPECT_EQ(CheckFilterForRun(form), c.ok);
    EXPECT_EQ(form.ESBG, c.shownTerm);
    EXPECT_EQ(msgs.Texts(), c.messages);
  }
}

// --- the file on disk -----------------------------------------------------------------

TEST(FilterFile, ReadAndWrittenAgainIsUnchanged) {
  test::TempDir dir;
  test::FakeMessages msgs;
  const std::string name = dir.File("wasser.xfl");
  // CR LF lines in the single-byte form, with a non-ASCII chart name and a full 24-character
  // parameter line, must come back byte for byte.
  const std::string bytes = Ansi(
      "Blei und Nitrat im Trinkwasser\r\n"
      "0;  4  5  0  01 3 2 11 3\r\n"
      "PROBE*\r\n"
      " D C:WASSER*^/k/blei.mwk\r\n"
      " E^/k/Nitrat (ö).mwk\r\n"
      "AB ZZ:NO3^/k/nitrat.mwk\r\n");
  test::WriteBytes(name, bytes);

  FilterDef f;
  ASSERT_TRUE(ReadFilterLines(name, f.Lines));
  EXPECT_EQ(f.Lines.size(), 6u);
  EditorModel form;
  FilterToForm(f, form);
  FormToFilter(f, form);
  // Mapping this file through the editor changes nothing, so the bytes written back must equal
  // those read.
  EXPECT_FALSE(f.Modified);
  ASSERT_TRUE(WriteFilterLines(name, f.Lines));
  EXPECT_EQ(test::ReadBytes(name), bytes);
  // No dialog appears anywhere on the way.
  EXPECT_TRUE(msgs.dialogs.empty());
}

TEST(FilterFile, AnyLineEndIsRead) {
  struct Case {
    const char* what;
    std::string bytes;
    std::vector<std::string> lines;
  };
  // A last line without an end still counts, empty lines are kept, a Ctrl-Z as last byte is
  // dropped, and an empty file gives no lines but still succeeds.
  const Case cases[] = {
      {"CR LF", "a\r\nb\r\n", {"a", "b"}},
      {"LF", "a\nb\n", {"a", "b"}},
      {"CR", "a\rb\r", {"a", "b"}},
      {"mixed, no end at the last line", "a\r\n\nb\rc", {"a", "", "b", "c"}},
      {"empty lines kept", "\r\n\r\nx\r\n", {"", "", "x"}},
      {"Ctrl-Z as last byte", "a\r\n\x1a", {"a"}},
      {"empty file", "", {}},
  };
  test::TempDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string name = dir.File("f.xfl");
    test::WriteBytes(name, c.bytes);
    // Prefilled, so the check shows that reading replaces the vector's content instead of
    // appending to it.
    std::vector<std::string> lines = {"old"};
    ASSERT_TRUE(ReadFilterLines(name, lines));
    EXPECT_EQ(lines, c.lines);
  }
}

TEST(FilterFile, MissingFileIsReportedAndReadsNothing) {
  test::TempDir dir;
  test::FakeMessages msgs;
  std::vector<std::string> lines;
  // A missing file returns false and shows exactly one dialog, an error, which FakeMessages
  // records.
  EXPECT_FALSE(ReadFilterLines(dir.File("fehlt.xfl"), lines));
  ASSERT_EQ(msgs.dialogs.size(), 1u);
  EXPECT_EQ(msgs.dialogs[0].kind, dkError);
}

TEST(FilterFile, WritingKeepsThePreviousFileAsBackup) {
  test::TempDir dir;
  test::FakeMessages msgs;
  const std::string name = dir.File("wasser.xfl");
  test::WriteBytes(name, "alt\r\n");
  ASSERT_TRUE(WriteFilterLines(name, {"neu", "", "x"}));
  // Every written line, the last included, ends in CR LF.
  EXPECT_EQ(test::ReadBytes(name), "neu\r\n\r\nx\r\n");
  // The previous content is kept under the same name with the extension "._xf".
  EXPECT_EQ(test::ReadBytes(dir.File("wasser._xf")), "alt\r\n");
}
