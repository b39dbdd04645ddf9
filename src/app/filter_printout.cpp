/*
 * Turns the filter in the editor into printout lines with alignment markup and hands them to the
 * print manager. The blocks come in a fixed order: file, filter name, term, separator and date
 * format, column assignment, start number and values per day, then the transfer list. Lines
 * holding only "|" stand between the blocks.
 */
#include "app/filter_printout.h"

#include "core/cp1252.h"
#include "core/messages.h"
#include "core/paths.h"
#include "core/text_util.h"
#include "print/print_markup.h"

namespace quintrel {

namespace {

// Label flush right against column 16.
constexpr int kLabelColumn = 16;

std::string R(const std::string& text, int column) { return MarkupField(text, column, kAlignRight); }
std::string L(const std::string& text, int column) { return MarkupField(text, column, kAlignLeft); }

// Label line: caption flush right at column 16, value left aligned up to `column`.
std::string LabelLine(const char* caption, const std::string& value, int column) {
  // The caption is converted with Ansi and the value goes through PrintableText. The caption ends
  // at column 16, and the value is left aligned up to column.
  return R(Ansi(caption), kLabelColumn) + L(PrintableText(value), column);
}

} // namespace

std::vector<std::string> FilterPrintLines(const EditorModel& e, const std::string& filterPath) {
  const std::string rule = "|";
  std::vector<std::string> lines;
  lines.push_back("");
  lines.push_back(Ansi("Datei: ") + PrintableText(filterPath));
  lines.push_back(rule);
  lines.push_back(Ansi("Filterbezeichnung : ") + PrintableText(e.EFiBez));
  lines.push_back(rule);
  lines.push_back(LabelLine("Auswahlbegriff : ", e.ESBG, 50));
  lines.push_back(LabelLine("Trennzeichen : ", e.EdSPC, 5));
  lines.push_back(LabelLine("Datumformat : ", e.CBxDFormat.Text(), 12));
  lines.push_back(rule);
  lines.push_back(Ansi(" Spaltenzuordnung "));
  lines.push_back(LabelLine("Auswahlbegriff : ", e.CBxSBG.Text(), 6));
  lines.push_back(LabelLine("Bemerkung : ", e.CBxBem.Text(), 6));
  lines.push_back(LabelLine("Datum : ", e.CBxDatum.Text(), 6));
  lines.push_back(LabelLine("Zeit : ", e.CBxZeit.Text(), 6));
  lines.push_back(Ansi("Name Ursprungsdatei in Feld : ") + PrintableText(TrimText(e.CBxOFS.Text(), kTrimBoth)) +
                  PrintableText(TrimText(e.CBxOFZ.Text(), kTrimBoth)));
  lines.push_back(rule);
  lines.push_back(LabelLine("ab lfd. Nr. : ", e.CBxabNr.Text(), 6));
  lines.push_back(LabelLine("Werte pro Tag : ", e.CBxnpd.Text(), 6));
  lines.push_back(rule);
  lines.push_back(Ansi("Übertragungsliste :"));
  lines.push_back("");
  lines.push_back(L(" Sp.", 4) + L("Bedingung [Spalte:Inhalt]", 26) + L(Ansi(" ---> Kontrollkarte"), 50));

  // Starts at row 1 and stops at the first row whose value cell is blank, so rows after a gap are
  // not printed.
  for (int row = 1; row < e.FSG.rowCount; ++row) {
    const std::string& value = e.FSG.Cell(fsgValue, row);
    if (TrimText(value, kTrimBoth).empty()) break;
    // The column name ends two places before column 4.
    std::string line = R(PrintableText(value) + "  ", 4);
    // Only trailing blanks are trimmed; the brackets are added only when a condition exists.
    std::string condition = TrimText(e.FSG.Cell(fsgCondition, row), kTrimEnd);
    if (!condition.empty()) condition = "[" + condition + "]";
    line += L(PrintableText(condition), 26);
    // The chart path is shortened to kPrintChartPathWidth so it fits its column.
    const std::string chart = AbbrevPath(TrimText(e.FSG.Cell(fsgChart, row), kTrimBoth), kPrintChartPathWidth);
    line += L(" " + PrintableText(chart), 50);
    lines.push_back(line);
  }
  lines.push_back(rule);
  return lines;
}

bool PrintFilter(TPrnManager& manager, const EditorModel& editor, const std::string& filterPath) {
  // With no printer ready it only beeps and returns false, without building any lines.
  if (!PrintReady) {
    Beep();
    return false;
  }
  const std::vector<std::string> lines = FilterPrintLines(editor, filterPath);
  manager.AddDoc(PrnDoc{}, lines);
  manager.PrintIfAny();
  return true;
}

} // namespace quintrel
