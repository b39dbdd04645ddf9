#pragma once
// The directory dialog: a directory list, a grey list of the files in the chosen
// directory for orientation, a drive list where the platform has drives, and the
// optional confinement to a start directory and its subdirectories.
#include <QDialog>
#include <QString>
#include <string>

#include "dialogs/dir_chooser.h"

class QComboBox;
class QLabel;
class QListWidget;

namespace quintrel {

class TPGradBtn;

class TPathDlg : public QDialog {
  Q_OBJECT
public:
  // helpFile: the help file the help button opens (at the request's help context).
  explicit TPathDlg(const DirDialogRequest& request, const std::string& helpFile = std::string(),
                    QWidget* parent = nullptr);

  QString CurrentDir() const { return current_; }
  // A move in the directory list as the user makes it; a restricted dialog puts the
  // list back to the start directory when dir lies outside.
  void ChangeDir(const QString& dir);
  // A choice in the drive list; a drive that is not ready snaps back without a message.
  void ChangeDrive(const QString& drive);
  // The chosen directory after OK (or a double click in the file list); "" before.
  std::string Chosen() const { return state_.Chosen(); }

  QLabel* LPT = nullptr;    // "Verzeichnis : "
  QLabel* LP = nullptr;     // the current directory
  QLabel* LModus = nullptr; // the restriction notice
  QListWidget* DirBox = nullptr;
  QListWidget* FBox = nullptr;
  QComboBox* DRCB = nullptr;
  TPGradBtn* OkBtn = nullptr;
  TPGradBtn* AbBtn = nullptr;
  TPGradBtn* HlpBtn = nullptr;

private:
  void Fill();
  void OkBtnClick();
  void HlpBtnClick();
  void FBoxDblClick();
  void Place();

  PathDlgState state_;
  std::string helpFile_;
  QString current_;
};

} // namespace quintrel
