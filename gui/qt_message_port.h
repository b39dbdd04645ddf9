#pragma once
// The message operations shown in the program's Qt dialog.
#include <QPointer>
#include <QWidget>

#include "core/messages.h"

namespace quintrel {

class QtMessagePort : public MessagePort {
public:
  // The dialogs are owned by the active window at the time (or `owner` when given).
  explicit QtMessagePort(QWidget* owner = nullptr) : owner_(owner) {}

  int ShowDialog(const DlgRequest& request) override;
  void Beep() override;

private:
  QPointer<QWidget> owner_;
};

} // namespace quintrel
