/*
 * A directory chooser that keeps the shown directory in current_ and asks a PathDlgState, built
 * from the request, whether each move, drive change and final choice is allowed. The constructor
 * builds and lays out the controls, fills the lists for the start directory and then places the
 * window. Every move in the lists goes through ChangeDir, which lets the state object redirect the
 * target and then refills both lists through Fill. OK hands current_ to the state's Accept and
 * closes the dialog only when that accepts it.
 */
#include "gui/path_dlg.h"

#include <algorithm>

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

#include "core/messages.h"
#include "dialogs/dlg_layout.h"
#include "dialogs/help.h"
#include "gui/grad_btn.h"
#include "gui/qt_text.h"
#include "platform/platform.h"

namespace quintrel {

namespace {

// Each directory item keeps its full path here, since its text is only the indented last part.
constexpr int kPathRole = Qt::UserRole + 1;
// Drives exist only where the path separator is a backslash.
constexpr bool kHasDrives = platform::kPathSep == '\\';

// The directory's chain from the root: "/", "/home", "/home/lab".
QStringList Chain(const QString& dir) {
  QStringList chain;
  QDir d(dir);
  for (;;) {
    // absolutePath makes a relative start absolute; the loop stops at the root or when cdUp fails.
    chain.prepend(QDir::toNativeSeparators(d.absolutePath()));
    if (d.isRoot() || !d.cdUp()) break;
  }
  return chain;
}

QString LastPart(const QString& path) {
  // A root has no file name, so it shows as its whole path, e.g. "/".
  QString name = QFileInfo(path).fileName();
  return name.isEmpty() ? path : name;
}

} // namespace

TPathDlg::TPathDlg(const DirDialogRequest& request, const std::string& helpFile, QWidget* parent)
    : QDialog(parent), state_(request), helpFile_(helpFile) {
  setObjectName(QStringLiteral("TPathDlg"));
  // The request's caption, or the default title when it is empty.
  setWindowTitle(ToQt(request.caption.empty() ? Ansi("Pfad-Voreinstellung") : request.caption));

  LPT = new QLabel(QStringLiteral("Verzeichnis : "), this);
  LP = new QLabel(this);
  LP->setObjectName(QStringLiteral("LP"));
  QFont bold = LP->font();
  bold.setBold(true);
  LP->setFont(bold);
  LP->setStyleSheet(QStringLiteral("color: #000080;"));
  LModus = new QLabel(ToQt(request.restrictionNote), this);
  LModus->setObjectName(QStringLiteral("LModus"));
  LModus->setStyleSheet(QStringLiteral("color: #a00000;"));
  LModus->setWordWrap(true);

  DirBox = new QListWidget(this);
  DirBox->setObjectName(QStringLiteral("DirBox"));
  FBox = new QListWidget(this);
  FBox->setObjectName(QStringLiteral("FBox"));
  // The file list is for orientation only: grey, no selection of its own.
  QPalette grey = FBox->palette();
  grey.setColor(QPalette::Text, QColor(128, 128, 128));
  FBox->setPalette(grey);
  FBox->setSelectionMode(QAbstractItemView::NoSelection);
  FBox->setFocusPolicy(Qt::NoFocus);

  DRCB = new QComboBox(this);
  DRCB->setObjectName(QStringLiteral("DRCB"));
  if (kHasDrives)
    for (const QFileInfo& drive : QDir::drives()) DRCB->addItem(QDir::toNativeSeparators(drive.absolutePath()).left(2));

  OkBtn = new TPGradBtn(QStringLiteral("OK"), this);
  OkBtn->setObjectName(QStringLiteral("OkBtn"));
  OkBtn->setDefault(true);
  AbBtn = new TPGradBtn(QStringLiteral("Abbrechen"), this);
  AbBtn->setObjectName(QStringLiteral("AbBtn"));
  HlpBtn = new TPGradBtn(QStringLiteral("&Hilfe"), this);
  HlpBtn->setObjectName(QStringLiteral("HlpBtn"));
  for (TPGradBtn* b : {OkBtn, AbBtn, HlpBtn}) b->setFixedSize(99, 27);

  // Without help the OK and cancel buttons take the places of cancel and help.
  const bool help = request.helpContext > 0;
  auto* buttons = new QVBoxLayout;
  buttons->setSpacing(6);
  // 27 pixels of button plus 6 of spacing move OK down into cancel's place and cancel into help's.
  if (!help) buttons->addSpacing(OkBtn->height() + buttons->spacing()); // no spacing follows a spacer
  buttons->addWidget(OkBtn);
  buttons->addWidget(AbBtn);
  buttons->addWidget(HlpBtn);
  buttons->addStretch();
  HlpBtn->setVisible(help);

  // Restricted: no drive list, the notice above, and the lists a little shorter.
  const bool restricted = request.restricted;
  LModus->setVisible(restricted);
  DRCB->setVisible(kHasDrives && !restricted);
  // 250 pixels when restricted, else 260, for both lists.
  const int listHeight = restricted ? 250 : 260;
  DirBox->setFixedSize(260, listHeight);
  FBox->setFixedSize(180, listHeight);

  auto* header = new QHBoxLayout;
  header->addWidget(LPT);
  header->addWidget(LP, 1);
  auto* lists = new QGridLayout;
  lists->addWidget(DirBox, 0, 0);
  lists->addWidget(FBox, 0, 1);
  lists->addLayout(buttons, 0, 2);
  lists->addWidget(DRCB, 1, 0);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(header);
  layout->addWidget(LModus);
  layout->addLayout(lists);
  // The dialog takes the size of its layout and cannot be resized.
  layout->setSizeConstraint(QLayout::SetFixedSize);

  connect(DirBox, &QListWidget::itemActivated, this,
          [this](QListWidgetItem* item) { ChangeDir(item->data(kPathRole).toString()); });
  connect(FBox, &QListWidget::itemDoubleClicked, this, [this] { FBoxDblClick(); });
  // textActivated fires only on a user's choice, not when Fill or ChangeDrive set the index.
  connect(DRCB, &QComboBox::textActivated, this, &TPathDlg::ChangeDrive);
  connect(OkBtn, &QPushButton::clicked, this, &TPathDlg::OkBtnClick);
  connect(AbBtn, &QPushButton::clicked, this, &QDialog::reject);
  connect(HlpBtn, &QPushButton::clicked, this, &TPathDlg::HlpBtnClick);

  // Filling comes before placing, so Place measures the dialog with its contents.
  current_ = QDir::cleanPath(ToQt(request.startDir));
  Fill();
  Place();
}

void TPathDlg::ChangeDir(const QString& dir) {
  QString wanted = QDir::cleanPath(dir);
  // The state object may return another directory than the one asked for; a target that is not an
  // existing directory leaves everything as it was.
  QString target = QDir::cleanPath(ToQt(state_.DirChanged(FromQt(wanted))));
  if (!QFileInfo(target).isDir()) return;
  current_ = target;
  Fill();
}

void TPathDlg::ChangeDrive(const QString& drive) {
  if (drive.isEmpty()) return;
  // The first character in upper case: "d:" gives 'D'.
  char letter = static_cast<char>(drive.at(0).toUpper().toLatin1());
  if (state_.DriveChanged(letter)) {
    // "D" + ":" + the native separator gives "D:\" on a platform with drives.
    ChangeDir(drive.left(1) + QStringLiteral(":") + QDir::separator());
    return;
  }
  // Not ready: the list goes back to the drive last accepted, silently.
  QSignalBlocker block(DRCB);
  // Signals are blocked while the list is set back to "X:" of the last accepted drive; if that
  // entry is missing the list stays as it is.
  int back = DRCB->findText(QString(QChar(state_.LastDrive())) + QStringLiteral(":"));
  if (back >= 0) DRCB->setCurrentIndex(back);
}

void TPathDlg::Fill() {
  LP->setText(QDir::toNativeSeparators(current_));
  const QIcon open = style()->standardIcon(QStyle::SP_DirOpenIcon);
  const QIcon closed = style()->standardIcon(QStyle::SP_DirClosedIcon);

  DirBox->clear();
  const QStringList chain = Chain(current_);
  int level = 0;
  QListWidgetItem* currentItem = nullptr;
  for (const QString& path : chain) {
    // Each level of the chain is indented two spaces more, e.g. for "/home/lab": "/", "  home", "
    // lab"; the last, the current directory, is selected.
    auto* item = new QListWidgetItem(open, QString(level * 2, QLatin1Char(' ')) + LastPart(path), DirBox);
    item->setData(kPathRole, path);
    currentItem = item;
    ++level;
  }
  QDir d(current_);
  for (const QFileInfo& sub : d.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase)) {
    // Subdirectories get one more level of indent than the current directory, and the closed icon.
    auto* item = new QListWidgetItem(closed, QString(level * 2, QLatin1Char(' ')) + sub.fileName(), DirBox);
    item->setData(kPathRole, sub.absoluteFilePath());
  }
  if (currentItem) DirBox->setCurrentItem(currentItem);

  FBox->clear();
  // Only file names, sorted without regard to case.
  for (const QFileInfo& f : d.entryInfoList(QDir::Files, QDir::Name | QDir::IgnoreCase)) FBox->addItem(f.fileName());

  // On a path such as "C:/data" the drive list follows to "C:", matched without regard to case,
  // without firing ChangeDrive.
  if (kHasDrives && current_.size() >= 2 && current_.at(1) == QLatin1Char(':')) {
    QSignalBlocker block(DRCB);
    int i = DRCB->findText(current_.left(2), Qt::MatchFixedString);
    if (i >= 0) DRCB->setCurrentIndex(i);
  }
}

void TPathDlg::OkBtnClick() {
  // Accept may refuse current_; then the dialog beeps and goes back to the start directory instead
  // of closing.
  if (state_.Accept(FromQt(current_))) {
    accept();
    return;
  }
  // The directory has gone meanwhile: show what is there now.
  Beep();
  ChangeDir(ToQt(state_.Request().startDir));
}

// Records current_ through Accept but leaves the dialog open.
void TPathDlg::FBoxDblClick() { state_.Accept(FromQt(current_)); }

// Opens the help file at the request's help context.
void TPathDlg::HlpBtnClick() { ShowHelpTopic(helpFile_, state_.Request().helpContext); }

// Placed like the program's message dialogs, at the one-shot position.
void TPathDlg::Place() {
  // Sized first, so placement uses the final width and height.
  adjustSize();
  // The position is clamped to 0 to 4 (e.g. 7 gives 4), kept in LastDlgPos, and DlgPos reset to 0
  // so it applies to this dialog only.
  int position = std::clamp<int>(DlgPos, 0, 4);
  LastDlgPos = static_cast<int16_t>(position);
  DlgPos = 0;
  QScreen* screen = parentWidget() && parentWidget()->screen() ? parentWidget()->screen()
                                                               : QGuiApplication::primaryScreen();
  // The parent's screen, else the primary one, else a 1024 by 768 area.
  QRect sg = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
  DlgPlace p = PlaceDlgBox(sg.width(), sg.height(), width(), height(), position);
  // PlaceDlgBox gives offsets within the available area, so the screen's own offset is added.
  move(sg.left() + p.left, sg.top() + p.top);
}

} // namespace quintrel
