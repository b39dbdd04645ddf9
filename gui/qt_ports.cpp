/*
 * Creates the Qt version of every port and installs five of them as the current ports, remembering
 * the ones they replace, then sends the TDlgBox help button to the current help file. The
 * destructor clears that handler and puts the previous ports back in reverse order. The printer
 * canvas is only owned here and handed out through Canvas().
 */
#include "gui/qt_ports.h"

#include "app/logon.h"
#include "core/messages.h"
#include "dialogs/dir_chooser.h"
#include "dialogs/file_chooser.h"
#include "dialogs/help.h"
#include "gui/dlg_box.h"
#include "gui/file_dialogs.h"
#include "gui/help_viewer.h"
#include "gui/logon_window.h"
#include "gui/qt_message_port.h"
#include "gui/qt_printer_canvas.h"

namespace quintrel {

QtPorts::QtPorts()
    : messages_(std::make_unique<QtMessagePort>()),
      files_(std::make_unique<QtFileChooser>()),
      dirs_(std::make_unique<QtDirChooser>()),
      help_(std::make_unique<HelpWindow>()),
      logOn_(std::make_unique<QtLogOnPort>()),
      canvas_(std::make_unique<QtPrinterCanvas>()) {
  oldMessages_ = SetMessagePort(messages_.get());
  oldFiles_ = SetFileChooser(files_.get());
  oldDirs_ = SetDirChooser(dirs_.get());
  oldHelp_ = SetHelpViewer(help_.get());
  oldLogOn_ = SetLogOnPort(logOn_.get());
  // The lambda reads helpFile_ only when help is asked for, so a later SetHelpFile takes effect
  // without reinstalling the handler.
  TDlgBox::SetHelpHandler([this](int32_t context) { ShowHelpTopic(helpFile_, context); });
}

QtPorts::~QtPorts() {
  TDlgBox::SetHelpHandler(nullptr);
  SetLogOnPort(oldLogOn_);
  SetHelpViewer(oldHelp_);
  SetDirChooser(oldDirs_);
  SetFileChooser(oldFiles_);
  SetMessagePort(oldMessages_);
}

void QtPorts::SetHelpFile(const std::string& helpFile) {
  helpFile_ = helpFile;
  dirs_->SetHelpFile(helpFile);
}

} // namespace quintrel
