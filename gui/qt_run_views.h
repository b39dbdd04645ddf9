#pragma once
// The preview and undo dialogs as the logic's RunViews port. Created as a child of
// the main window; installs itself and puts the previous port back when it goes.
#include <QObject>
#include <functional>

#include "app/run_views.h"

class QDialog;
class QWidget;

namespace quintrel {

class QtRunViews : public QObject, public RunViews {
  Q_OBJECT
public:
  explicit QtRunViews(QWidget* window);
  ~QtRunViews() override;

  bool ShowPreview(const TransferPreview& preview, LeftOutValues& leftOut) override;
  bool ConfirmUndo(const UndoPlan& plan, std::string& reason) override;
  void ShowUndoLog(const std::vector<std::string>& lines) override;

  // Runs with each dialog just before it is shown modally (tests, screenshots).
  std::function<void(QDialog&)> beforeShow;

private:
  QWidget* window_;
  RunViews* previous_;
};

} // namespace quintrel
