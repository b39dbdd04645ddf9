/*
 * Shows each request in a modal TDlgBox whose parent is the owner while it still exists, else the
 * active modal widget or window, and returns Execute's result.
 */
#include "qt_message_port.h"

#include <QApplication>

#include "dlg_box.h"

namespace quintrel {

int QtMessagePort::ShowDialog(const DlgRequest& request) {
  QWidget* parent = owner_;
  if (!parent) parent = QApplication::activeModalWidget();
  if (!parent) parent = QApplication::activeWindow();
  TDlgBox dlg(parent);
  dlg.Setup(request);
  return dlg.Execute();
}

void QtMessagePort::Beep() { QApplication::beep(); }

} // namespace quintrel
