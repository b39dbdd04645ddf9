#pragma once
// The frame the preview and the undo dialogs share with the transfer log window:
// a red heading on the tooltip colour, a light-blue button panel at the right and
// light-blue margins around the content.
#include <QColor>
#include <QDialog>
#include <QPixmap>

class QLabel;
class QVBoxLayout;

namespace quintrel {

class TPGradBtn;
class TPGradPanel;

// The light blue of the log and run windows' margins and button panels, and a
// margin widget in it.
inline const QColor kMarginColour(204, 224, 247);
QWidget* Margin(QWidget* parent);
// The windows' heading: bold red text on the tooltip colour in a raised panel.
QLabel* RedHeading(const QString& text, QWidget* parent);

class TRunDialogFrame : public QDialog {
  Q_OBJECT
public:
  TRunDialogFrame(const QString& caption, const QString& heading, QWidget* parent = nullptr);

  // Puts the content into the frame (once).
  void SetContent(QWidget* content);
  // A button of the right-hand panel; bottom: below the stretch.
  TPGradBtn* AddButton(const QString& text, bool bottom);

  QLabel* Heading = nullptr;
  TPGradPanel* Buttons = nullptr;

private:
  QVBoxLayout* contentColumn_ = nullptr;
  QVBoxLayout* buttonColumn_ = nullptr;
  int topButtons_ = 0;
};

// The toolbar glyph of "Vorschau der Übernahme": a chart under a magnifier.
QPixmap PreviewGlyph();

} // namespace quintrel
