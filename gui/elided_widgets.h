#pragma once
// Texts that keep their start and end where the room is short: elided in the
// middle ("C:/Labor/…/nitrat.mwk"), the whole text as tip.
//
// A line edit that, while it does not have the focus, shows a text too long for
// it elided in the middle ("C:/Labor/…/nitrat.mwk") with the whole text as its tip;
// with the focus it is an ordinary line edit.
#include <QLabel>
#include <QLineEdit>

namespace quintrel {

class TElidedLineEdit : public QLineEdit {
  Q_OBJECT
public:
  explicit TElidedLineEdit(QWidget* parent = nullptr);

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  // The text shown as it fits the field; empty when all of it fits.
  QString Elided() const;
};

// A one-line label that elides its text in the middle when it is too long.
class TElidedLabel : public QLabel {
  Q_OBJECT
public:
  explicit TElidedLabel(QWidget* parent = nullptr);
  void SetFullText(const QString& text);
  QSize minimumSizeHint() const override;

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  QString full_;
};

} // namespace quintrel
