/*
 * Builds the undo dialog inside the run-dialog frame: the given lines in a read-only text box, an
 * optional bold question under them and, only in Ask mode, a reason field and an undo button. In
 * Ask mode "&Rückgängig machen" accepts and "&Abbrechen" rejects, so the caller tells them apart
 * by the dialog's result and then reads ReasonText. In Log mode the single close button accepts.
 */
#include "gui/undo_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>
#include <QStringList>

#include "gui/grad_btn.h"
#include "gui/qt_text.h"

namespace quintrel {

TUndoDlg::TUndoDlg(Mode mode, const std::vector<std::string>& lines, const std::string& question, QWidget* parent)
    : TRunDialogFrame(QString::fromUtf8("Übernahme rückgängig machen"),
                      mode == Mode::Ask ? QString::fromUtf8(" Letzte Übernahme rückgängig machen")
                                        : QString::fromUtf8(" Protokoll: Übernahme rückgängig gemacht"),
                      parent) {
  auto* content = new QWidget(this);
  auto* col = new QVBoxLayout(content);
  col->setContentsMargins(0, 6, 6, 0);
  Text = new QPlainTextEdit(content);
  Text->setReadOnly(true);
  // With no wrapping, each log line stays on one row and long lines scroll sideways.
  Text->setLineWrapMode(QPlainTextEdit::NoWrap);
  QStringList all;
  for (const std::string& l : lines) all << ToQt(l);
  Text->setPlainText(all.join(QLatin1Char('\n')));
  col->addWidget(Text, 1);
  if (!question.empty()) {
    // Windows line ends in the question become plain "\n" before the label gets the text.
    Question = new QLabel(ToQt(question).replace(QStringLiteral("\r\n"), QStringLiteral("\n")), content);
    QFont f = Question->font();
    f.setBold(true);
    Question->setFont(f);
    col->addWidget(Question);
  }
  // The reason field is made only when asking. ReasonText relies on Reason staying nullptr in Log
  // mode.
  if (mode == Mode::Ask) {
    auto* row = new QHBoxLayout;
    auto* label = new QLabel(QStringLiteral("&Grund (freiwillig):"), content);
    Reason = new QLineEdit(content);
    Reason->setObjectName(QStringLiteral("Reason"));
    Reason->setMaxLength(200);
    Reason->setPlaceholderText(QString::fromUtf8("steht im Protokollbuch und im Übernahme-Protokoll"));
    label->setBuddy(Reason);
    row->addWidget(label);
    row->addWidget(Reason, 1);
    col->addLayout(row);
  }
  SetContent(content);
  if (mode == Mode::Ask) {
    UndoBtn = AddButton(QString::fromUtf8("&Rückgängig machen"), false);
    CancelBtn = AddButton(QStringLiteral("&Abbrechen"), true);
    // Cancel is the default button, so Enter takes "&Abbrechen" rather than the undo.
    CancelBtn->setDefault(true);
    connect(UndoBtn, &QPushButton::clicked, this, &QDialog::accept);
  } else {
    CancelBtn = AddButton(QString::fromUtf8("S&chließen"), true);
    CancelBtn->setDefault(true);
  }
  // In Ask mode the cancel button rejects. In Log mode it is the only button and accepts.
  connect(CancelBtn, &QPushButton::clicked, this, mode == Mode::Ask ? &QDialog::reject : &QDialog::accept);
  resize(900, 500);
}

std::string TUndoDlg::ReasonText() const {
  // Log mode has no field, so the result is ""; otherwise the text is trimmed before FromQt
  // converts it.
  return Reason == nullptr ? std::string() : FromQt(Reason->text().trimmed());
}

} // namespace quintrel
