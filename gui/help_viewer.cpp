/*
 * Shows compiled HTML help in a window with contents and index trees beside a text browser.
 * ChmArchive wraps a chmlib handle; when the program is built without chmlib every open or read
 * fails. HelpBrowser resolves chm: URLs by reading objects from the window's archive. HelpWindow
 * opens a file and reads its title and default topic from the system record. It builds both trees
 * from the sitemap files found in the archive root, and it handles link clicks itself so that help
 * pages stay inside the window while other links open outside. Page changes flow back to select
 * the matching contents entry.
 */
#include "gui/help_viewer.h"

#include <QDesktopServices>
#include <QFile>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QRegularExpression>
#include <QSplitter>
#include <QShortcut>
#include <QTabWidget>
#include <QTextDocument>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

#include "gui/grad_btn.h"
#include "gui/qt_text.h"

#ifdef QUINTREL_HAVE_CHMLIB
#include <chm_lib.h>
#endif

namespace quintrel {

// --- archive -----------------------------------------------------------------

struct ChmArchive::Handle {
#ifdef QUINTREL_HAVE_CHMLIB
  // Null whenever no archive is open.
  chmFile* file = nullptr;
#endif
};

ChmArchive::ChmArchive() : h_(std::make_unique<Handle>()) {}

ChmArchive::~ChmArchive() { Close(); }

bool ChmArchive::Open(const QString& path) {
  // Closing first releases any previous archive and clears its path, title and default topic, even
  // when the new file fails to open.
  Close();
#ifdef QUINTREL_HAVE_CHMLIB
  h_->file = chm_open(QFile::encodeName(path).constData());
  if (!h_->file) return false;
  path_ = path;
  // Fills the default topic and the title; a missing or short system record leaves them empty.
  ReadSystem();
  return true;
#else
  (void)path;
  return false;
#endif
}

void ChmArchive::Close() {
#ifdef QUINTREL_HAVE_CHMLIB
  if (h_->file) chm_close(h_->file);
  h_->file = nullptr;
#endif
  path_.clear();
  defaultTopic_.clear();
  title_.clear();
}

bool ChmArchive::IsOpen() const {
#ifdef QUINTREL_HAVE_CHMLIB
  return h_->file != nullptr;
#else
  return false;
#endif
}

bool ChmArchive::Read(const QString& objectPath, QByteArray& out) const {
  // The output is cleared first, so every failing path leaves it empty.
  out.clear();
#ifdef QUINTREL_HAVE_CHMLIB
  if (!h_->file) return false;
  // Object names inside the archive are stored as the compiler was given them (Windows-1252).
  QByteArray name = QByteArray::fromStdString(FromQt(objectPath));
  chmUnitInfo ui;
  if (chm_resolve_object(h_->file, name.constData(), &ui) != CHM_RESOLVE_SUCCESS) return false;
  // Objects larger than 64 MiB are refused before any memory is allocated.
  if (ui.length > 64u * 1024 * 1024) return false;
  out.resize(static_cast<qsizetype>(ui.length));
  LONGINT64 got = chm_retrieve_object(h_->file, &ui, reinterpret_cast<unsigned char*>(out.data()), 0,
                                      static_cast<LONGINT64>(ui.length));
  // A short read counts as failure, and the partial data is discarded.
  if (got != static_cast<LONGINT64>(ui.length)) {
    out.clear();
    return false;
  }
  return true;
#else
  (void)objectPath;
  return false;
#endif
}

#ifdef QUINTREL_HAVE_CHMLIB
namespace {
struct FindContext {
  QByteArray suffix;
  QString found;
};
// Enumeration callback. A path with exactly one slash lies directly in the root. The first such
// path ending in the suffix (compared in lower case) is stored, and the enumeration then stops.
int FindInRoot(chmFile*, chmUnitInfo* ui, void* context) {
  auto* c = static_cast<FindContext*>(context);
  QByteArray p(ui->path);
  if (p.count('/') == 1 && p.toLower().endsWith(c->suffix)) {
    c->found = ToQt(p.toStdString());
    return CHM_ENUMERATOR_SUCCESS;
  }
  return CHM_ENUMERATOR_CONTINUE;
}
} // namespace
#endif

// Returns an empty string when no root object matches or no archive is open.
QString ChmArchive::FindRootObject(const QString& suffix) const {
#ifdef QUINTREL_HAVE_CHMLIB
  if (!h_->file) return QString();
  FindContext c{suffix.toLatin1().toLower(), QString()};
  chm_enumerate_dir(h_->file, "/", CHM_ENUMERATE_NORMAL | CHM_ENUMERATE_FILES, FindInRoot, &c);
  return c.found;
#else
  (void)suffix;
  return QString();
#endif
}

// The system record: a version, then records of code (16 bit), length (16 bit) and data.
void ChmArchive::ReadSystem() {
  QByteArray sys;
  if (!Read(QStringLiteral("/#SYSTEM"), sys)) return;
  auto word = [&sys](qsizetype at) {
    return static_cast<unsigned>(static_cast<unsigned char>(sys[at])) |
           static_cast<unsigned>(static_cast<unsigned char>(sys[at + 1])) << 8;
  };
  // Skips the four-byte version; each record then has a four-byte head of code and length.
  qsizetype pos = 4;
  while (pos + 4 <= sys.size()) {
    unsigned code = word(pos);
    qsizetype len = word(pos + 2);
    pos += 4;
    // A record whose length runs past the end stops the parsing; records read so far are kept.
    if (pos + len > sys.size()) break;
    QByteArray data = sys.mid(pos, len);
    // Text ends at the first NUL byte, if there is one.
    if (int nul = data.indexOf('\0'); nul >= 0) data.truncate(nul);
    QString text = ToQt(data.toStdString());
    // Example: the data "index.htm" in code 2 becomes "/index.htm", so it can be used as an object
    // path.
    if (code == 2) defaultTopic_ = text.startsWith('/') ? text : QStringLiteral("/") + text;
    if (code == 3) title_ = text;
    pos += len;
  }
}

// --- browser -----------------------------------------------------------------

QString DecodeHelpHtml(const QByteArray& bytes) {
  // Only the first 1024 bytes are searched for a charset declaration naming UTF-8 (with or without
  // the hyphen); anything else goes through ToQt.
  static const QRegularExpression utf8Charset(QStringLiteral("charset\\s*=\\s*[\"']?utf-?8"),
                                              QRegularExpression::CaseInsensitiveOption);
  QString head = QString::fromLatin1(bytes.left(1024));
  if (utf8Charset.match(head).hasMatch()) return QString::fromUtf8(bytes);
  return ToQt(bytes.toStdString());
}

HelpBrowser::HelpBrowser(ChmArchive* archive, QWidget* parent) : QTextBrowser(parent), archive_(archive) {}

// Example: "index.htm" becomes chm:/index.htm; a path that already starts with "/" is kept as it
// is.
QUrl HelpBrowser::PageUrl(const QString& objectPath) {
  QUrl url;
  url.setScheme(QStringLiteral("chm"));
  url.setPath(objectPath.startsWith('/') ? objectPath : QStringLiteral("/") + objectPath);
  return url;
}

QVariant HelpBrowser::loadResource(int type, const QUrl& name) {
  // Relative references such as images are resolved against the current page, so they also become
  // chm: paths in the archive.
  QUrl url = name.isRelative() ? source().resolved(name) : name;
  if (url.scheme() != QLatin1String("chm")) return QTextBrowser::loadResource(type, name);
  QByteArray bytes;
  // A null QVariant tells the document that the resource is missing.
  if (!archive_ || !archive_->Read(url.path(), bytes)) return QVariant();
  if (type == QTextDocument::HtmlResource) return DecodeHelpHtml(bytes);
  if (type == QTextDocument::StyleSheetResource) return ToQt(bytes.toStdString());
  return bytes; // images and the like: the document decodes them itself
}

// --- window ------------------------------------------------------------------

namespace {

// "&amp;" is replaced last, so "&amp;lt;" becomes "&lt;" and is not decoded a second time into
// "<".
QString DecodeEntities(QString s) {
  s.replace(QLatin1String("&quot;"), QLatin1String("\""));
  s.replace(QLatin1String("&lt;"), QLatin1String("<"));
  s.replace(QLatin1String("&gt;"), QLatin1String(">"));
  s.replace(QLatin1String("&amp;"), QLatin1String("&"));
  return s;
}

// Item data role holding the page's object path, always starting with "/".
constexpr int kPathRole = Qt::UserRole + 1;

} // namespace

HelpWindow::HelpWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
  setObjectName(QStringLiteral("HelpWindow"));
  setWindowTitle(QStringLiteral("Hilfe"));
  resize(900, 620);
  // An open help window does not keep the program running once the main window is
  // closed: the program ends and takes the help with it.
  setAttribute(Qt::WA_QuitOnClose, false);
  auto* close = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  connect(close, &QShortcut::activated, this, &QWidget::close);

  // The program's styled buttons, as in every other window.
  auto* back = new TPGradBtn(QStringLiteral("Zurück"), this);
  back->setObjectName(QStringLiteral("BackBtn"));
  auto* forward = new TPGradBtn(QStringLiteral("Vorwärts"), this);
  forward->setObjectName(QStringLiteral("ForwardBtn"));
  auto* home = new TPGradBtn(QStringLiteral("Startseite"), this);
  home->setObjectName(QStringLiteral("HomeBtn"));
  auto* bar = new QHBoxLayout;
  bar->addWidget(back);
  bar->addWidget(forward);
  bar->addWidget(home);
  bar->addStretch();

  tabs_ = new QTabWidget(this);
  contents_ = new QTreeWidget(tabs_);
  contents_->setObjectName(QStringLiteral("HelpContents"));
  index_ = new QTreeWidget(tabs_);
  index_->setObjectName(QStringLiteral("HelpIndex"));
  for (QTreeWidget* t : {contents_, index_}) {
    t->setHeaderHidden(true);
    t->setColumnCount(1);
    // Both a single click and activation open the item's page.
    connect(t, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem* it, int) { ItemActivated(it); });
    connect(t, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* it, int) { ItemActivated(it); });
  }
  index_->setRootIsDecorated(false);
  tabs_->addTab(contents_, QStringLiteral("Inhalt"));
  tabs_->addTab(index_, QStringLiteral("Index"));

  // The browser reads every page from this window's archive_.
  browser_ = new HelpBrowser(&archive_, this);
  browser_->setObjectName(QStringLiteral("HelpBrowser"));
  // Links are followed here: inside the help file in this window, others outside.
  browser_->setOpenLinks(false);
  connect(browser_, &QTextBrowser::anchorClicked, this, [this](const QUrl& link) {
    QUrl url = link.isRelative() ? browser_->source().resolved(link) : link;
    QString s = url.toString();
    // Example: a link "other.chm::/a.htm" becomes chm:/a.htm, which is looked up in the archive
    // already open.
    if (int sep = s.indexOf(QLatin1String("::")); sep >= 0) url = HelpBrowser::PageUrl(s.mid(sep + 2));
    if (url.scheme() == QLatin1String("chm"))
      browser_->setSource(url, QTextDocument::HtmlResource);
    else
      QDesktopServices::openUrl(url);
  });
  connect(browser_, &QTextBrowser::sourceChanged, this, &HelpWindow::SourceChanged);
  // The back and forward buttons follow the browser's history; they start disabled because the
  // history starts empty.
  connect(browser_, &QTextBrowser::backwardAvailable, back, &QPushButton::setEnabled);
  connect(browser_, &QTextBrowser::forwardAvailable, forward, &QPushButton::setEnabled);
  connect(back, &QPushButton::clicked, browser_, &QTextBrowser::backward);
  connect(forward, &QPushButton::clicked, browser_, &QTextBrowser::forward);
  connect(home, &QPushButton::clicked, this, [this] { GoTo(archive_.DefaultTopic()); });
  back->setEnabled(false);
  forward->setEnabled(false);

  auto* split = new QSplitter(Qt::Horizontal, this);
  split->addWidget(tabs_);
  split->addWidget(browser_);
  split->setStretchFactor(1, 1);
  // Wide enough for the longest topic title of the contents.
  split->setSizes({300, 600});

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(4, 4, 4, 4);
  layout->addLayout(bar);
  layout->addWidget(split, 1);
}

HelpWindow::~HelpWindow() {
  // Removes the global viewer registration only if it still points at this window.
  if (GetHelpViewer() == this) SetHelpViewer(nullptr);
}

bool HelpWindow::OpenFile(const std::string& helpFile) {
  QString path = ToQt(helpFile);
  // Reopening the file already shown keeps the trees, the history and the current page.
  if (archive_.IsOpen() && archive_.Path() == path) return true;
  // Trees and history are cleared before opening, so a failed open leaves an empty window showing
  // the error message.
  contents_->clear();
  index_->clear();
  browser_->clearHistory();
  if (!archive_.Open(path)) {
    ShowMissing(QStringLiteral("Die Hilfe-Datei %1 kann nicht gelesen werden.").arg(path.toHtmlEscaped()));
    return false;
  }
  setWindowTitle(archive_.Title().isEmpty() ? QStringLiteral("Hilfe") : archive_.Title());
  // The contents and index files are the first root objects ending in .hhc and .hhk; if none exist
  // the tree stays empty.
  FillTree(contents_, archive_.FindRootObject(QStringLiteral(".hhc")));
  FillTree(index_, archive_.FindRootObject(QStringLiteral(".hhk")));
  contents_->expandAll();
  return true;
}

// Builds the tree from a sitemap file: nested lists of objects with a name and a page.
void HelpWindow::FillTree(QTreeWidget* tree, const QString& objectPath) {
  QByteArray bytes;
  if (objectPath.isEmpty() || !archive_.Read(objectPath, bytes)) return;
  QString text = DecodeHelpHtml(bytes);
  // Three alternatives: an opening list, a closing list, and a sitemap object whose inner text
  // holds the params.
  static const QRegularExpression token(
      QStringLiteral("(<ul\\b[^>]*>)|(</ul\\s*>)|<object[^>]*text/sitemap[^>]*>(.*?)</object>"),
      QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
  static const QRegularExpression param(
      QStringLiteral("<param\\s+name\\s*=\\s*\"([^\"]*)\"\\s+value\\s*=\\s*\"([^\"]*)\""),
      QRegularExpression::CaseInsensitiveOption);
  QList<QTreeWidgetItem*> parents; // the last item at each depth
  int depth = 0;
  QTreeWidgetItem* last = nullptr;
  for (auto it = token.globalMatch(text); it.hasNext();) {
    auto m = it.next();
    if (!m.captured(1).isEmpty()) {
      // The outermost list pushes nothing, so its items land at the top level. Example:
      // <ul>A<ul>B</ul></ul> makes B a child of A, and each closing tag pops one level.
      if (depth > 0) parents.append(last);
      ++depth;
    } else if (!m.captured(2).isEmpty()) {
      if (depth > 0) --depth;
      if (!parents.isEmpty()) parents.removeLast();
    } else {
      QString name, local;
      for (auto p = param.globalMatch(m.captured(3)); p.hasNext();) {
        auto pm = p.next();
        QString key = pm.captured(1).toLower();
        // Only the first name and the first local param of an object are kept.
        if (key == QLatin1String("name") && name.isEmpty()) name = DecodeEntities(pm.captured(2));
        if (key == QLatin1String("local") && local.isEmpty()) local = DecodeEntities(pm.captured(2));
      }
      // Objects without a name add no item.
      if (name.isEmpty()) continue;
      QTreeWidgetItem* parent = parents.isEmpty() ? nullptr : parents.last();
      auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tree);
      item->setText(0, name);
      // Items without a local page get no path, and ItemActivated ignores them.
      if (!local.isEmpty()) item->setData(0, kPathRole, local.startsWith('/') ? local : QStringLiteral("/") + local);
      last = item;
    }
  }
}

void HelpWindow::ShowContents(const std::string& helpFile) {
  if (OpenFile(helpFile)) {
    tabs_->setCurrentWidget(contents_);
    QString start = archive_.DefaultTopic();
    // Without a default topic, the first top-level contents entry's page is the start page.
    if (start.isEmpty() && contents_->topLevelItemCount() > 0)
      start = contents_->topLevelItem(0)->data(0, kPathRole).toString();
    GoTo(start);
  }
  // The window is shown even when opening failed, so that the error message is seen.
  show();
  raise();
  activateWindow();
}

void HelpWindow::ShowTopic(const std::string& helpFile, const std::string& pagePath) {
  if (OpenFile(helpFile)) GoTo(ToQt(pagePath));
  show();
  raise();
  activateWindow();
}

void HelpWindow::GoTo(const QString& objectPath) {
  QByteArray probe;
  // Reading the page first lets a missing page show a message rather than an empty browser.
  if (objectPath.isEmpty() || !archive_.Read(objectPath, probe)) {
    ShowMissing(QStringLiteral("Die Seite %1 ist in der Hilfe-Datei nicht vorhanden.").arg(objectPath.toHtmlEscaped()));
    return;
  }
  browser_->setSource(HelpBrowser::PageUrl(objectPath), QTextDocument::HtmlResource);
}

void HelpWindow::ShowMissing(const QString& what) {
  browser_->setHtml(QStringLiteral("<h2>Hilfe</h2><p>%1</p>").arg(what));
}

QString HelpWindow::CurrentPage() const {
  QUrl s = browser_->source();
  // Empty for anything that is not a page in the archive.
  return s.scheme() == QLatin1String("chm") ? s.path() : QString();
}

void HelpWindow::ItemActivated(QTreeWidgetItem* item) {
  if (!item) return;
  QString path = item->data(0, kPathRole).toString();
  // Choosing the page already shown does nothing, so it is not added to the history again.
  if (!path.isEmpty() && path != CurrentPage()) GoTo(path);
}

void HelpWindow::SourceChanged(const QUrl& url) {
  if (url.scheme() != QLatin1String("chm")) return;
  const QString path = url.path();
  // The first contents entry with the new page's path is selected, and the tree's signals are
  // blocked while selecting.
  for (QTreeWidgetItemIterator it(contents_); *it; ++it) {
    if ((*it)->data(0, kPathRole).toString() == path) {
      QSignalBlocker block(contents_);
      contents_->setCurrentItem(*it);
      break;
    }
  }
}

} // namespace quintrel
