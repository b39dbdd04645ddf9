/*
 * Lets the user pick the default QC rule set, Nordtest or Westgard, from two radio buttons
 * preselected from the current set. Any current value other than Westgard preselects Nordtest. The
 * caller reads Chosen after the dialog closes; Help opens the rules topic in the given help file.
 */
#include "gui/qc_rules_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "dialogs/help.h"

namespace quintrel {

TQcRulesDialog::TQcRulesDialog(QcRuleSet current, std::string helpFile, QWidget* parent)
    : QDialog(parent), helpFile_(std::move(helpFile)) {
  setObjectName(QStringLiteral("TQcRulesDialog"));
  setWindowTitle(QStringLiteral("QC-Regeln"));
  auto* layout = new QVBoxLayout(this);
  auto* intro = new QLabel(QString::fromUtf8(
      "Nach welchen Regeln werden die Kontrollkarten beurteilt, die im Fenster der\n"
      "Kontrollkarte keine eigene Wahl haben?"));
  layout->addWidget(intro);
  Nordtest = new QRadioButton(QString::fromUtf8(
      "&Nordtest (Voreinstellung): WL, CL, 2 von 3, 7 Trend, 10 von 11 –\n"
      "interne Qualitätskontrolle in chemischen Laboratorien"));
  Nordtest->setObjectName(QStringLiteral("Nordtest"));
  Westgard = new QRadioButton(QString::fromUtf8(
      "&Westgard: 1-2s, 1-3s, 2-2s, R-4s, 4-1s, 10-x –\nMehrfachregeln klinischer Laboratorien"));
  Westgard->setObjectName(QStringLiteral("Westgard"));
  (current == QcRuleSet::Westgard ? Westgard : Nordtest)->setChecked(true);
  layout->addWidget(Nordtest);
  layout->addWidget(Westgard);
  auto* note = new QLabel(QString::fromUtf8(
      "Blindwertkarten werden nur nach oben beurteilt (im Fenster der Kontrollkarte\n"
      "auch beidseitig einstellbar), Spannweitenkarten immer.\n"
      "Die Wahl gilt für alle Programme auf diesem Programmverzeichnis."));
  layout->addWidget(note);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  OkBtn = new QPushButton(QStringLiteral("OK"));
  CancelBtn = new QPushButton(QStringLiteral("Abbrechen"));
  HelpBtn = new QPushButton(QStringLiteral("&Hilfe"));
  // OK is the default button, so Enter confirms the choice.
  OkBtn->setDefault(true);
  for (QPushButton* b : {OkBtn, CancelBtn, HelpBtn}) buttons->addWidget(b);
  layout->addLayout(buttons);
  connect(OkBtn, &QPushButton::clicked, this, &QDialog::accept);
  connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
  connect(HelpBtn, &QPushButton::clicked, this, [this] { ShowHelpTopic(helpFile_, kQcRulesHelpContext); });
}

QcRuleSet TQcRulesDialog::Chosen() const {
  // Nordtest is returned whenever Westgard is not checked.
  return Westgard->isChecked() ? QcRuleSet::Westgard : QcRuleSet::Nordtest;
}

} // namespace quintrel
