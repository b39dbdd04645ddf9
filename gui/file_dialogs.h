#pragma once
// The window system's side of the file and directory choosers: the open and save
// dialogs (Qt's own, so they look alike everywhere and run without a desktop) with
// the program's accept check, and the directory dialog TPathDlg.
#include <QFileDialog>
#include <string>

#include "dialogs/dir_chooser.h"
#include "dialogs/file_chooser.h"

namespace quintrel {

// Qt name filters for the request's items: "Beschreibung (*.csv *.prn)".
QStringList QtNameFilters(const FileDialogRequest& request);

// File sizes in German ("812 Bytes", "1,5 KB", "2,3 MB").
QString GermanFileSize(qint64 bytes);
// Qt's own file dialog with German columns: sizes, types and headers.
void ShowGermanColumns(QFileDialog& dialog);

// A file dialog that runs the request's accept check before it closes; a refused
// name keeps it open.
class CheckedFileDialog : public QFileDialog {
  Q_OBJECT
public:
  CheckedFileDialog(const FileDialogRequest& request, QWidget* parent = nullptr);
  void accept() override;
  // The accepted name, full path, "" until accepted.
  const std::string& Chosen() const { return chosen_; }

private:
  void ShowReadableColumns();
  FileDialogRequest request_;
  std::string chosen_;
};

class QtFileChooser : public FileChooser {
public:
  explicit QtFileChooser(QWidget* parent = nullptr) : parent_(parent) {}
  bool ChooseFile(const FileDialogRequest& request, std::string& chosen) override;

private:
  QWidget* parent_;
};

class QtDirChooser : public DirChooser {
public:
  // helpFile: the help file the dialog's help button opens.
  explicit QtDirChooser(std::string helpFile = std::string(), QWidget* parent = nullptr)
      : helpFile_(std::move(helpFile)), parent_(parent) {}
  void SetHelpFile(const std::string& helpFile) { helpFile_ = helpFile; }
  bool ChooseDir(const DirDialogRequest& request, std::string& chosen) override;

private:
  std::string helpFile_;
  QWidget* parent_;
};

} // namespace quintrel
