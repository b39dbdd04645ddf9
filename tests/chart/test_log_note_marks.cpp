// The severity of a QC note in the transfer log, for the log window's colours.
#include <gtest/gtest.h>

#include <string>

#include "chart/log_note_marks.h"
#include "core/cp1252.h"

using namespace quintrel;

TEST(LogNoteMarksTest, SeverityOfANoteLine) {
  const std::string indent(36, ' ');
  const struct {
    std::string line;
    PointMark mark;
  } cases[] = {
      {indent + Ansi("Wert 27,9 vom 05.03.24 08:05: CL, außer Kontrolle"), PointMark::OutOfControl},
      {indent + Ansi("Wert 25,9 vom 05.03.24 08:05: 7 Trend, außer statistischer Kontrolle"), PointMark::Statistical},
      {indent + "Wert 26,1 vom 05.03.24 08:05: WL, Warnung", PointMark::Warning},
      {indent + "Grenzen neu berechnet", PointMark::Inside},
      // Both in one line: the more severe one.
      {indent + Ansi("2 von 3, außer Kontrolle; 7 Trend, außer statistischer Kontrolle"), PointMark::OutOfControl},
      // The log's own lines are no notes, whatever they say.
      {Ansi("  E   ---> Warnung außer Kontrolle.mwk"), PointMark::Inside},
      {std::string(35, ' ') + "Warnung", PointMark::Inside},
      {indent, PointMark::Inside},
  };
  for (const auto& c : cases) EXPECT_EQ(NoteLineMark(c.line), c.mark) << c.line;
}
