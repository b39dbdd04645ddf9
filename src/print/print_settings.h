#pragma once
// What the print manager takes from the system parameters and the start-up. The
// application fills it; the print library knows nothing of the parameter file.
#include <string>

#include "print/printer_canvas.h"

namespace quintrel {

struct PrintSettings {
  PrintFontSpec font;            // the print font (colour black)
  bool printAtOnce = false;      // collect switch 0: every print-out goes out at once
  std::string baseName = "quintrel"; // base name of the program's files; job names start with it
};

} // namespace quintrel
