#pragma once
// The log-on window TQNTLTit: a view over LogOnModel. It lists the users, takes the
// password and hands it to the model on OK (button or Enter).
#include <QDialog>
#include <QLineEdit>
#include <string>

#include "app/logon.h"

class QComboBox;
class QLabel;

namespace quintrel {

class TPGradBtn;
class TPGradImage;

// The password field: keeps the typed text (capitals, at most 10 characters) to
// itself and shows one "‹" per character, so neither the text nor its letters can
// be read off the screen or copied out.
class TPasswordEdit : public QLineEdit {
  Q_OBJECT
public:
  explicit TPasswordEdit(QWidget* parent = nullptr);
  // The typed password, Windows-1252.
  const std::string& Password() const { return password_; }
  void SetPassword(const std::string& text);
  void ClearPassword() { SetPassword(std::string()); }

protected:
  void keyPressEvent(QKeyEvent* event) override;
  void inputMethodEvent(QInputMethodEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
  void Type(const QString& text);
  std::string password_;
};

class TQNTLTit : public QDialog {
  Q_OBJECT
public:
  // The model is filled (LogOnModel::Fill) before the window opens.
  explicit TQNTLTit(LogOnModel& model, QWidget* parent = nullptr);

  QLabel* LN = nullptr;        // "Name :"
  QComboBox* CBxN = nullptr;   // user names
  QLabel* LPw = nullptr;       // "Passwort :"
  TPasswordEdit* EP = nullptr;
  TPGradBtn* OKBtn = nullptr;
  QLabel* ITitle = nullptr;    // title picture
  QLabel* ILogo = nullptr;

  // The OK button's work; the window closes with OK, Cancel or stays open.
  void OKBtnClick();

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;

private:
  void CBxNChange(int index);
  void SetFieldColour(QWidget* field, bool focused);

  LogOnModel& model_;
};

// The log-on port on Qt: shows TQNTLTit modally.
class QtLogOnPort : public LogOnPort {
public:
  explicit QtLogOnPort(QWidget* parent = nullptr) : parent_(parent) {}
  bool ShowLogOn(LogOnModel& model) override;

private:
  QWidget* parent_;
};

// Background of a focused log-on field: entry 12 of the colour table.
QColor FocusColour();

} // namespace quintrel
