#pragma once
// The Qt side of every port the logic calls: messages, file and directory choosers,
// help viewer, log-on window and the printer canvas. One object installs them all
// and puts the previous ones back when it goes.
#include <memory>
#include <string>

class QWidget;

namespace quintrel {

class DirChooser;
class FileChooser;
class HelpViewer;
class HelpWindow;
class LogOnPort;
class MessagePort;
class QtDirChooser;
class QtFileChooser;
class QtLogOnPort;
class QtMessagePort;
class QtPrinterCanvas;

class QtPorts {
public:
  QtPorts();
  ~QtPorts();
  QtPorts(const QtPorts&) = delete;
  QtPorts& operator=(const QtPorts&) = delete;

  // The help file the help buttons of the dialogs open (known after the start-up).
  void SetHelpFile(const std::string& helpFile);
  QtPrinterCanvas& Canvas() { return *canvas_; }
  HelpWindow& Help() { return *help_; }

private:
  std::unique_ptr<QtMessagePort> messages_;
  std::unique_ptr<QtFileChooser> files_;
  std::unique_ptr<QtDirChooser> dirs_;
  std::unique_ptr<HelpWindow> help_;
  std::unique_ptr<QtLogOnPort> logOn_;
  std::unique_ptr<QtPrinterCanvas> canvas_;
  std::string helpFile_;

  MessagePort* oldMessages_ = nullptr;
  FileChooser* oldFiles_ = nullptr;
  DirChooser* oldDirs_ = nullptr;
  HelpViewer* oldHelp_ = nullptr;
  LogOnPort* oldLogOn_ = nullptr;
};

} // namespace quintrel
