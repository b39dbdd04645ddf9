#pragma once
// "QC-Regeln": the rule set that judges every chart without a choice of its own.
#include <QDialog>

#include "chart/qc_rules.h"

class QRadioButton;
class QPushButton;

namespace quintrel {

class TQcRulesDialog : public QDialog {
  Q_OBJECT
public:
  TQcRulesDialog(QcRuleSet current, std::string helpFile, QWidget* parent = nullptr);
  QcRuleSet Chosen() const;

  QRadioButton* Nordtest = nullptr;
  QRadioButton* Westgard = nullptr;
  QPushButton* OkBtn = nullptr;
  QPushButton* CancelBtn = nullptr;
  QPushButton* HelpBtn = nullptr;

private:
  std::string helpFile_;
};

} // namespace quintrel
