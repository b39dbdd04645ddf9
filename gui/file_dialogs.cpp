/*
 * Qt-backed file and directory choosing. QtNameFilters turns the request's filter items into Qt
 * filter strings. ShowGermanColumns puts a German-labelled proxy into Qt's own dialog.
 * CheckedFileDialog sets up a QFileDialog from a FileDialogRequest and runs the request's canClose
 * check before it accepts a file. QtFileChooser and QtDirChooser run their dialogs modally and
 * report a choice only when the dialog was accepted with a name that is not empty.
 */
#include "gui/file_dialogs.h"

#include <algorithm>

#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLocale>
#include <QTreeView>
#include <QRegularExpression>

#include "gui/path_dlg.h"
#include "gui/qt_text.h"

namespace quintrel {

QStringList QtNameFilters(const FileDialogRequest& request) {
  // Qt reads the patterns from the parentheses, separated by blanks, not by ";".
  static const QRegularExpression tail(QStringLiteral("\\s*\\([^()]*\\)\\s*$"));
  QStringList filters;
  for (const FileFilterItem& item : request.filterItems) {
    QStringList patterns;
    for (const std::string& p : item.patterns) patterns << ToQt(p);
    QString text = ToQt(item.description);
    text.remove(tail);
    // An empty description is replaced by the patterns themselves, as in "*.txt (*.txt)".
    if (text.isEmpty()) text = patterns.join(QLatin1Char(' '));
    filters << QStringLiteral("%1 (%2)").arg(text, patterns.join(QLatin1Char(' ')));
  }
  return filters;
}

QString GermanFileSize(qint64 bytes) {
  // Below 1024 the exact count is shown: "1 Byte", "512 Bytes".
  if (bytes < 1024) return QStringLiteral("%1 %2").arg(bytes).arg(bytes == 1 ? QStringLiteral("Byte") : QStringLiteral("Bytes"));
  const QLocale german(QLocale::German, QLocale::Germany);
  double value = static_cast<double>(bytes) / 1024.0;
  // TB is the last unit, so larger sizes stay in TB with large numbers.
  const char* units[] = {"KB", "MB", "GB", "TB"};
  std::size_t unit = 0;
  // 1023.5 KB would be shown as "1024 KB": it is "1,0 MB".
  while (value >= 1023.5 && unit + 1 < std::size(units)) {
    value /= 1024.0;
    ++unit;
  }
  // One decimal below 10, none above, with the German decimal comma. For example, 1536 bytes is
  // 1.5 and shows "1,5 KB", while 20480 bytes shows "20 KB".
  return german.toString(value, 'f', value < 10.0 ? 1 : 0) + QLatin1Char(' ') + QLatin1String(units[unit]);
}

namespace {

// The file system model's columns as a German user reads them, whether or not a
// Qt translation is installed; sorting stays the model's own.
class GermanColumnsProxy : public QIdentityProxyModel {
public:
  using QIdentityProxyModel::QIdentityProxyModel;

  QVariant data(const QModelIndex& index, int role) const override {
    auto* files = qobject_cast<QFileSystemModel*>(sourceModel());
    // Columns 1 and 2 are size and type and get German text. Name and date come from the model.
    if (files != nullptr && role == Qt::DisplayRole && (index.column() == 1 || index.column() == 2)) {
      const QModelIndex source = mapToSource(index);
      const bool dir = files->isDir(source);
      if (index.column() == 1) return dir ? QString() : GermanFileSize(files->size(source));
      if (dir) return QStringLiteral("Ordner");
      const QString suffix = files->fileInfo(source).suffix();
      // A type is built from the suffix: "nitrat.mwk" gives "MWK-Datei", and a name without a
      // suffix gives "Datei".
      return suffix.isEmpty() ? QStringLiteral("Datei") : suffix.toUpper() + QStringLiteral("-Datei");
    }
    return QIdentityProxyModel::data(index, role);
  }

  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole) {
      switch (section) {
        case 0:
          return QStringLiteral("Name");
        case 1:
          return QStringLiteral("Größe");
        case 2:
          return QStringLiteral("Typ");
        case 3:
          return QStringLiteral("Geändert");
        default:
          break;
      }
    }
    return QIdentityProxyModel::headerData(section, orientation, role);
  }
};

} // namespace

void ShowGermanColumns(QFileDialog& dialog) {
  // Qt's file dialog uses a proxy model only in its own widget-based form, so the native dialog is
  // switched off first.
  dialog.setOption(QFileDialog::DontUseNativeDialog, true);
  // The dialog is the proxy's parent and deletes it.
  dialog.setProxyModel(new GermanColumnsProxy(&dialog));
}

CheckedFileDialog::CheckedFileDialog(const FileDialogRequest& request, QWidget* parent)
    : QFileDialog(parent), request_(request) {
  setObjectName(QStringLiteral("FileDialog"));
  ShowGermanColumns(*this);
  // The program asks about overwriting itself, and only when the options say so.
  setOption(QFileDialog::DontConfirmOverwrite, true);
  setWindowTitle(ToQt(request.caption));
  setAcceptMode(request.read ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
  // With mustExist, only existing files can be chosen. Otherwise any name is accepted, as a save
  // needs.
  setFileMode(request.mustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
  setSizeGripEnabled(request.resizable);
  // German captions also where no Qt translation is installed.
  setLabelText(QFileDialog::LookIn, QStringLiteral("Suchen in:"));
  setLabelText(QFileDialog::FileName, QStringLiteral("Dateiname:"));
  setLabelText(QFileDialog::FileType, QStringLiteral("Dateityp:"));
  setLabelText(QFileDialog::Accept, request.read ? QStringLiteral("Ö&ffnen") : QStringLiteral("&Speichern"));
  setLabelText(QFileDialog::Reject, QStringLiteral("Abbrechen"));
  QStringList filters = QtNameFilters(request);
  if (!filters.isEmpty()) {
    setNameFilters(filters);
    // filterIndex counts from 1 and is clamped to the filters there are. For example, 0 selects
    // the first filter, and 9 with three filters selects the third.
    selectNameFilter(filters.value(std::clamp(request.filterIndex, 1, static_cast<int>(filters.size())) - 1));
  }
  // An empty directory starts the dialog in the current working directory.
  setDirectory(request.directory.empty() ? QDir::currentPath() : ToQt(request.directory));
  if (!request.fileName.empty()) selectFile(ToQt(request.fileName));
  ShowReadableColumns();
}

void CheckedFileDialog::ShowReadableColumns() {
  // Details with every column wide enough for its header and contents; the name
  // takes the room that is left.
  setViewMode(QFileDialog::Detail);
  // The dialog is enlarged to at least 760 by 460 but never shrunk.
  resize(std::max(width(), 760), std::max(height(), 460));
  // "treeView" is the detail view inside Qt's widget-based dialog. If no child has that name, the
  // columns keep their defaults.
  if (auto* tree = findChild<QTreeView*>(QStringLiteral("treeView"))) {
    QHeaderView* h = tree->header();
    h->setStretchLastSection(false);
    h->setMinimumSectionSize(60);
    h->setSectionResizeMode(0, QHeaderView::Stretch);
    for (int c = 1; c < h->count(); ++c) h->setSectionResizeMode(c, QHeaderView::ResizeToContents);
  }
}

void CheckedFileDialog::accept() {
  const QStringList files = selectedFiles();
  const QString file = files.value(0);
  // Directories are entered and missing files under "must exist" refused by the dialog itself.
  if (file.isEmpty() || QFileInfo(file).isDir() || (request_.mustExist && !QFileInfo::exists(file))) {
    QFileDialog::accept();
    return;
  }
  // The name is normalised before the check, for example "C:/a/../b.mwk" becomes "C:/b.mwk", and
  // the dialog shows that form.
  std::string name = FromQt(QDir::cleanPath(file));
  // A canClose that returns false keeps the dialog open with the cleaned name selected. A request
  // without canClose accepts straight away.
  if (request_.canClose && !request_.canClose(name)) {
    selectFile(ToQt(name));
    return;
  }
  chosen_ = name;
  selectFile(ToQt(name));
  // QDialog::accept is called directly, so QFileDialog's own accept handling does not run again
  // for a name that already passed.
  QDialog::accept();
}

bool QtFileChooser::ChooseFile(const FileDialogRequest& request, std::string& chosen) {
  CheckedFileDialog dialog(request, parent_);
  // An accepted dialog that did not set chosen_ still counts as no choice, and chosen is then left
  // unchanged.
  if (dialog.exec() != QDialog::Accepted || dialog.Chosen().empty()) return false;
  chosen = dialog.Chosen();
  return true;
}

bool QtDirChooser::ChooseDir(const DirDialogRequest& request, std::string& chosen) {
  // The directory is chosen in TPathDlg, which gets the help file along with the request.
  TPathDlg dialog(request, helpFile_, parent_);
  if (dialog.exec() != QDialog::Accepted || dialog.Chosen().empty()) return false;
  chosen = dialog.Chosen();
  return true;
}

} // namespace quintrel
