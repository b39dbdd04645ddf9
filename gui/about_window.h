#pragma once
// "&Info": the program's name, version and purpose with its logo.
#include <QDialog>

#include "app/main_commands.h"

class QLabel;

namespace quintrel {

class TPGradBtn;

class TQNTLAbout : public QDialog {
  Q_OBJECT
public:
  // The texts come from the logic (AboutTexts).
  explicit TQNTLAbout(const AboutInfo& info, QWidget* parent = nullptr);

  QLabel* LTitle = nullptr;    // title picture
  QLabel* LLogo = nullptr;
  QLabel* LName = nullptr;     // program name
  QLabel* LVersion = nullptr;  // "Version 1.11"
  QLabel* LText1 = nullptr;    // "Daten-Export aus CSV-Dateien (csv, prn, tcf, txt, ...)"
  QLabel* LText2 = nullptr;    // "in ORV-Regelkarten"
  TPGradBtn* OKBtn = nullptr;
};

} // namespace quintrel
