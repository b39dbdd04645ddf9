/*
 * Builds the message dialog from widgets placed by hand. The constructor creates the text label,
 * four hidden symbol labels and five hidden buttons on a button panel. Setup then picks the
 * caption and symbol, measures the text, asks LayoutDlgBox for the sizes and button positions, and
 * places everything. showEvent moves the dialog to PlannedPosition just before it appears, so
 * Setup has to run before the dialog is shown. Execute turns any result other than the four button
 * results into Cancel, and a single process-wide help handler serves every dialog.
 */
#include "dlg_box.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QScreen>
#include <QStyle>
#include <algorithm>

#include "grad_btn.h"
#include "qt_text.h"

namespace quintrel {

namespace {

// Room a title bar takes besides the title: icon, close button, margins.
constexpr int kTitleButtonsRoom = 110;

// A function-local static holds the one help handler for all dialogs. It stays empty until
// SetHelpHandler is called, and until then both help paths do nothing.
std::function<void(int32_t)>& HelpHandler() {
  static std::function<void(int32_t)> handler;
  return handler;
}

// Each symbol is a 32 by 32 pixmap at the fixed symbol spot. It starts hidden, and Setup shows
// only the one that matches the kind.
QLabel* MakeSymbol(QWidget* parent, QStyle::StandardPixmap which) {
  auto* l = new QLabel(parent);
  l->setPixmap(parent->style()->standardIcon(which, nullptr, parent).pixmap(32, 32));
  l->setGeometry(kDlgSymbolLeft, kDlgSymbolTop, 32, 32);
  l->hide();
  return l;
}

} // namespace

TDlgBox::TDlgBox(QWidget* parent) : QDialog(parent) {
  // With CustomizeWindowHint only the listed hints take effect, so the title bar has a title and a
  // close box and no minimize or maximize buttons.
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                 Qt::CustomizeWindowHint);
  setModal(true);
  QFont f(QStringLiteral("MS Sans Serif"));
  f.setStyleHint(QFont::SansSerif);
  f.setPointSize(8);
  setFont(f);
  QPalette pal = palette();
  pal.setColor(QPalette::WindowText, Qt::black);
  setPalette(pal);

  MTx = new QLabel(this);
  MTx->setObjectName(QStringLiteral("MTx"));
  // Texts carry file names and file contents: never interpret them as markup.
  MTx->setTextFormat(Qt::PlainText);
  MTx->setWordWrap(false);
  MTx->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  MTx->setAttribute(Qt::WA_TranslucentBackground);
  MTx->setTextInteractionFlags(Qt::NoTextInteraction);

  P1 = MakeSymbol(this, QStyle::SP_MessageBoxQuestion);
  P2 = MakeSymbol(this, QStyle::SP_MessageBoxCritical);
  P3 = MakeSymbol(this, QStyle::SP_MessageBoxInformation);
  P4 = MakeSymbol(this, QStyle::SP_MessageBoxWarning);

  BP = new QWidget(this);
  BP->setObjectName(QStringLiteral("BP"));
  // Every button except help closes the dialog through done with its result. Help gets mrNone, so
  // it has no such connection and a click leaves the dialog open. Auto-default is off, so Enter
  // only reaches the button that Setup makes the default.
  auto button = [this](const char* caption, const char* name, int result) {
    auto* b = new TPGradBtn(ToQt(Ansi(caption)), BP);
    b->setObjectName(QString::fromLatin1(name));
    b->setFixedSize(kDlgButtonWidth, kDlgButtonHeight);
    b->setAutoDefault(false);
    b->hide();
    if (result != mrNone) connect(b, &QPushButton::clicked, this, [this, result] { done(result); });
    return b;
  };
  YesBtn = button("&Ja", "YesBtn", mrYes);
  NoBtn = button("&Nein", "NoBtn", mrNo);
  OKBtn = button("OK", "OKBtn", mrOK);
  AbBtn = button("Abbrechen", "AbBtn", mrCancel);
  HlpBtn = button("&Hilfe", "HlpBtn", mrNone);
  connect(HlpBtn, &QPushButton::clicked, this, &TDlgBox::HlpBtnClick);
}

void TDlgBox::SetHelpHandler(std::function<void(int32_t)> handler) { HelpHandler() = std::move(handler); }

void TDlgBox::RequestHelp(int32_t context) {
  if (HelpHandler()) HelpHandler()(context);
}

void TDlgBox::HlpBtnClick() {
  if (HelpHandler()) HelpHandler()(helpContext_);
}

void TDlgBox::Setup(const DlgRequest& r) { Setup(r.kind, r.buttons, r.text, r.helpContext, r.position); }

void TDlgBox::Setup(int kind, int buttons, const std::string& text, int32_t helpContext, int position) {
  // Values out of range are clamped rather than refused. For example, kind 7 becomes 4 (Warnung),
  // buttons -2 becomes 0 and position 9 becomes 4.
  kind_ = std::clamp(kind, 1, 4);
  buttons = std::clamp(buttons, 0, 3);
  helpContext_ = helpContext;
  position_ = std::clamp(position, 0, 4);

  static const char* const kCaptions[4] = {"Bestätigen", "Fehler", "Information", "Warnung"};
  setWindowTitle(ToQt(Ansi(kCaptions[kind_ - 1])));
  QLabel* symbols[4] = {P1, P2, P3, P4};
  // Only the symbol at index kind_ - 1 is visible. For example, kind 2 shows P2, the critical
  // icon.
  for (int i = 0; i < 4; ++i) symbols[i]->setVisible(i == kind_ - 1);

  // Measure as multi-line text is measured for drawing: each line break starts a line.
  const QString shown = ToQt(DlgDisplayText(text));
  // The very large rectangle keeps boundingRect from wrapping. The width is that of the widest
  // line, and the height grows with the number of lines.
  const QRect measured = QFontMetrics(MTx->font()).boundingRect(QRect(0, 0, 100000, 100000),
                                                                Qt::AlignLeft | Qt::AlignTop, shown);
  // A help context of zero or below leaves the help button hidden.
  const bool showHelp = helpContext > 0;
  // Wide enough for its title beside the window system's buttons.
  const int titleRoom = QFontMetrics(QApplication::font("QMdiSubWindowTitleBar")).horizontalAdvance(windowTitle()) +
                        kTitleButtonsRoom - kDlgLabelLeft;
  // Empty text gets no minimum width from the title. Otherwise the wider of the text and the title
  // room sets the label width.
  layout_ = LayoutDlgBox(text.empty() ? measured.width() : std::max(measured.width(), titleRoom),
                         measured.height(), text.empty(), buttons, showHelp);

  MTx->setGeometry(kDlgLabelLeft, kDlgLabelTop, layout_.labelWidth, layout_.labelHeight);
  setFixedSize(layout_.formWidth, layout_.clientHeight);
  BP->setGeometry(0, layout_.clientHeight - kDlgButtonPanelHeight, layout_.formWidth, kDlgButtonPanelHeight);

  // A negative left position from the layout means the button is not part of the chosen set, so it
  // is hidden.
  auto place = [](TPGradBtn* b, int left) {
    b->setVisible(left >= 0);
    if (left >= 0) b->move(left, kDlgButtonTop);
  };
  place(YesBtn, layout_.yesLeft);
  place(NoBtn, layout_.noLeft);
  place(OKBtn, layout_.okLeft);
  place(AbBtn, layout_.cancelLeft);
  place(HlpBtn, layout_.helpLeft);
  // Yes or OK, whichever is shown, becomes the default button and takes the focus. Each one loses
  // its default status whenever it is hidden.
  YesBtn->setDefault(layout_.yesLeft >= 0);
  OKBtn->setDefault(layout_.okLeft >= 0);
  if (layout_.yesLeft >= 0)
    YesBtn->setFocus();
  else if (layout_.okLeft >= 0)
    OKBtn->setFocus();

  // The text is set only after all geometry is fixed.
  MTx->setText(shown);
}

QPoint TDlgBox::PlannedPosition() const {
  // Falls back to the primary screen, and without any screen to a 1024 by 768 area.
  QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
  QRect sg = screen ? screen->geometry() : QRect(0, 0, 1024, 768);
  // Before the window is mapped its frame is unknown; the client size stands in.
  QSize outer = frameGeometry().size().expandedTo(size());
  // Over the window it belongs to, where that is on the screen.
  if (QWidget* owner = parentWidget() ? parentWidget()->window() : nullptr; owner && owner->isVisible()) {
    const QRect pg = owner->frameGeometry();
    if (screen) sg = screen->availableGeometry();
    const DlgPlace p = PlaceDlgBoxOver({pg.left(), pg.top(), pg.width(), pg.height()},
                                       {sg.left(), sg.top(), sg.width(), sg.height()}, outer.width(),
                                       outer.height());
    return QPoint(p.left, p.top);
  }
  // Without a visible owner, position_ chooses the spot on the whole screen geometry. The result
  // is relative to the screen, so the screen's top-left corner is added.
  DlgPlace p = PlaceDlgBox(sg.width(), sg.height(), outer.width(), outer.height(), position_);
  return sg.topLeft() + QPoint(p.left, p.top);
}

void TDlgBox::showEvent(QShowEvent* event) {
  // The move happens before the base showEvent, so the dialog appears already in its place.
  move(PlannedPosition());
  QDialog::showEvent(event);
}

int TDlgBox::Execute() {
  int r = exec();
  // Any other exec result, such as QDialog::Rejected (0) from an outside close, is reported as
  // mrCancel.
  return (r == mrOK || r == mrCancel || r == mrYes || r == mrNo) ? r : static_cast<int>(mrCancel);
}

// Escape and the close box end the dialog with mrCancel instead of QDialog's Rejected.
void TDlgBox::reject() { done(mrCancel); }

} // namespace quintrel
