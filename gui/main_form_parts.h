#pragma once
// What the files of the main window share: sizes, the glyphs of its buttons, small
// helpers between the controls and the editor model, and the command runner.
#include <QColor>
#include <QComboBox>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <string>

#include "app/main_commands.h"
#include "gui/main_form.h"

namespace quintrel::main_form {

inline const char* const kDragMime = kExportDragMime;
inline const char* const kDropTargetProperty = "quintrelDropTarget";
constexpr int kRowH = 24;       // height of edits and lists
constexpr int kNotebookHeight = 143;
constexpr int kToolbarHeight = 41;
constexpr int kExportColumnCap = 260;  // widest export column before it cuts
// The help page of the filter pages and the transfer list.
constexpr int32_t kFilterHelpContext = 2000;

// A glyph for the gradient buttons: the picture on a plain background whose colour
// (the bottom-left pixel) the button treats as transparent.
QPixmap GlyphFromIcon(const QIcon& icon, int size = 22);
QPixmap PrinterGlyph();
QPixmap TableGlyph();
QPixmap ExportGlyph();
QPixmap HelpGlyph();
QPixmap PencilGlyph();

QLabel* MakeLabel(const QString& text, QWidget* parent);
QComboBox* MakeList(QWidget* parent, int width);
// The short and the long part of a "short|long" hint text.
QString ShortHint(const std::string& hint);
QString LongHint(const std::string& hint);
void FillCombo(QComboBox* box, const ComboList& list);
void ShowCombo(QComboBox* box, const ComboList& list);
void ShowText(QLineEdit* edit, const QString& text);

} // namespace quintrel::main_form

namespace quintrel {

template <typename F>
void TMainForm::Run(F&& command) {
  if (ended_) return;
  command();
  if (ctrl_.Ended()) {
    EndProgram();
    return;
  }
  ShowModel();
}

} // namespace quintrel
