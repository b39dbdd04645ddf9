#pragma once
// The help window: shows the pages of the compiled help file (.chm), read with
// chmlib, with its table of contents and index, and follows links inside the file.
#include <QString>
#include <QTextBrowser>
#include <QUrl>
#include <QWidget>
#include <memory>
#include <string>

#include "dialogs/help.h"

class QTreeWidget;
class QTreeWidgetItem;
class QTabWidget;
class QLabel;

namespace quintrel {

// One open .chm file; objects are addressed by their path inside it ("/html/x.htm").
class ChmArchive {
public:
  ChmArchive();
  ~ChmArchive();
  ChmArchive(const ChmArchive&) = delete;
  ChmArchive& operator=(const ChmArchive&) = delete;

  bool Open(const QString& path);
  void Close();
  bool IsOpen() const;
  const QString& Path() const { return path_; }
  // The object's bytes; false when the file has no such object.
  bool Read(const QString& objectPath, QByteArray& out) const;
  // Root objects ending in the suffix (".hhc", ".hhk").
  QString FindRootObject(const QString& suffix) const;
  // From the file's system record: default topic and title (empty when not given).
  QString DefaultTopic() const { return defaultTopic_; }
  QString Title() const { return title_; }

private:
  void ReadSystem();
  struct Handle;
  std::unique_ptr<Handle> h_;
  QString path_;
  QString defaultTopic_;
  QString title_;
};

// The text view: resolves page, style sheet and image addresses against the archive.
class HelpBrowser : public QTextBrowser {
  Q_OBJECT
public:
  explicit HelpBrowser(ChmArchive* archive, QWidget* parent = nullptr);
  QVariant loadResource(int type, const QUrl& name) override;
  // The page address inside the archive for a path such as "/html/vbasdat.htm".
  static QUrl PageUrl(const QString& objectPath);

private:
  ChmArchive* archive_;
};

// HTML of the help file is Windows-1252 unless its meta charset says UTF-8.
QString DecodeHelpHtml(const QByteArray& bytes);

class HelpWindow : public QWidget, public HelpViewer {
  Q_OBJECT
public:
  explicit HelpWindow(QWidget* parent = nullptr);
  ~HelpWindow() override;

  void ShowContents(const std::string& helpFile) override;
  void ShowTopic(const std::string& helpFile, const std::string& pagePath) override;

  // For tests and the screenshot tool.
  HelpBrowser* Browser() const { return browser_; }
  QTreeWidget* Contents() const { return contents_; }
  QTreeWidget* Index() const { return index_; }
  QString CurrentPage() const; // path inside the archive, "" when none

private:
  bool OpenFile(const std::string& helpFile);
  void FillTree(QTreeWidget* tree, const QString& objectPath);
  void GoTo(const QString& objectPath);
  void ShowMissing(const QString& what);
  void ItemActivated(QTreeWidgetItem* item);
  void SourceChanged(const QUrl& url);

  ChmArchive archive_;
  HelpBrowser* browser_ = nullptr;
  QTabWidget* tabs_ = nullptr;
  QTreeWidget* contents_ = nullptr;
  QTreeWidget* index_ = nullptr;
};

} // namespace quintrel
