/*
 * Builds the modal log-on dialog over a LogOnModel, plus a password field that never shows its
 * text. TQNTLTit fills the name list from the model and keeps the model's selection in step with
 * it. It tints the name and password fields with FocusColour while they have focus. On OK it hands
 * the typed password to the model, whose answer accepts the dialog, rejects it or keeps it open.
 * TPasswordEdit keeps the real text in its own string, shows one glyph per character, and only
 * adds or removes at the end.
 */
#include "gui/logon_window.h"

#include <QApplication>
#include <QComboBox>
#include <QBoxLayout>
#include <QFrame>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QScreen>

#include "app/system_params.h"
#include "gui/grad_btn.h"
#include "gui/grad_image.h"
#include "gui/logo_art.h"
#include "gui/qt_text.h"

namespace quintrel {

namespace {
const QChar kPasswordGlyph(0x2039);  // "‹"
constexpr int kFocusColourEntry = 12;
} // namespace

// The table counts as published once any entry is nonzero. Red is in the low byte, green in the
// next and blue in the third, so the default gives (238, 252, 255).
QColor FocusColour() {
  bool published = false;
  for (uint32_t c : SysColours) published |= c != 0;
  // Before the start-up has published the table, its default entry stands in.
  const uint32_t c = published ? SysColours[kFocusColourEntry] : (238u + 256u * 252u + 65536u * 255u);
  return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

// ----- TPasswordEdit

TPasswordEdit::TPasswordEdit(QWidget* parent) : QLineEdit(parent) {
  setAttribute(Qt::WA_InputMethodEnabled, false);
  setDragEnabled(false);
  // Dragging or dropping text would bypass SetPassword, so both are switched off.
  setAcceptDrops(false);
}

void TPasswordEdit::SetPassword(const std::string& text) {
  // The model decides what is kept. The shown glyphs are rebuilt from that result, so their count
  // always equals the stored length.
  password_ = LogOnModel::PasswordFieldText(text);
  setText(QString(static_cast<qsizetype>(password_.size()), kPasswordGlyph));
  setCursorPosition(static_cast<int>(password_.size()));
}

void TPasswordEdit::Type(const QString& text) {
  std::string add;
  // Non-printable characters are dropped. The stored text plus the addition goes through
  // SetPassword again, so the model's limits apply to the whole.
  for (QChar ch : text)
    if (ch.isPrint()) add += FromQt(QString(ch));
  if (!add.empty()) SetPassword(password_ + add);
}

void TPasswordEdit::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
  case Qt::Key_Backspace:
    // Backspace removes the last stored character. On an empty field it does nothing but still
    // consumes the key.
    if (!password_.empty()) SetPassword(password_.substr(0, password_.size() - 1));
    event->accept();
    return;
  case Qt::Key_Delete:
  case Qt::Key_Left:
  case Qt::Key_Right:
  case Qt::Key_Home:
  case Qt::Key_End:
    event->accept();  // the text is edited only at its end
    return;
  case Qt::Key_Return:
  case Qt::Key_Enter:
  case Qt::Key_Escape:
  case Qt::Key_Tab:
  case Qt::Key_Backtab:
    event->ignore();  // the dialog's default button, cancel and focus chain
    return;
  default:
    break;
  }
  if (event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier)) {
    event->accept();  // no copy, cut, paste, undo or select-all on a password
    return;
  }
  // Keys that produce text are typed in. Keys without text are ignored so the dialog may handle
  // them.
  if (!event->text().isEmpty()) {
    Type(event->text());
    event->accept();
    return;
  }
  event->ignore();
}

void TPasswordEdit::inputMethodEvent(QInputMethodEvent* event) {
  // Input method commits take the same path as typing; preedit text is never shown.
  Type(event->commitString());
  event->accept();
}

void TPasswordEdit::contextMenuEvent(QContextMenuEvent* event) { event->accept(); }

void TPasswordEdit::mousePressEvent(QMouseEvent* event) {
  // A click only takes focus and puts the cursor at the end, so no selection can start.
  setFocus(Qt::MouseFocusReason);
  setCursorPosition(static_cast<int>(password_.size()));
  event->accept();
}

void TPasswordEdit::mouseMoveEvent(QMouseEvent* event) { event->accept(); }
void TPasswordEdit::mouseDoubleClickEvent(QMouseEvent* event) { event->accept(); }

// ----- TQNTLTit

TQNTLTit::TQNTLTit(LogOnModel& model, QWidget* parent) : QDialog(parent), model_(model) {
  setWindowTitle(QStringLiteral("QUINTREL"));
  setModal(true);

  auto* back = new TPGradImage(this);
  back->setColor(QColor(204, 224, 247));
  back->setColEffPercent(-30);

  auto* frame = new QFrame(this);
  frame->setFrameStyle(QFrame::Panel | QFrame::Raised);
  frame->setLineWidth(2);
  frame->setFixedHeight(118);
  ITitle = new QLabel(frame);
  ITitle->setGeometry(4, 4, 448, 110);
  ITitle->setPixmap(QuintrelTitle(ITitle->size()));
  // The logo sits in the title picture's bottom right corner.
  ILogo = new QLabel(frame);
  const int logo = 40;
  // The title label ends at x 451, y 113. The logo therefore lands at (407, 70), 5 pixels in from
  // the title's right and 4 from its bottom.
  ILogo->setGeometry(ITitle->geometry().right() + 1 - 5 - logo, ITitle->geometry().bottom() + 1 - 4 - logo,
                     logo, logo);
  ILogo->setPixmap(QuintrelLogo(logo));
  frame->setMinimumWidth(456);

  QFont labelFont = font();
  labelFont.setBold(true);
  LN = new QLabel(QStringLiteral("Name :"), this);
  LN->setFont(labelFont);
  CBxN = new QComboBox(this);
  CBxN->setEditable(false);
  CBxN->setMinimumSize(300, 26);
  // Names are added in model order, so a combo index is the model's index.
  for (const std::string& n : model_.Names) CBxN->addItem(ToQt(n));

  LPw = new QLabel(QStringLiteral("Passwort :"), this);
  LPw->setFont(labelFont);
  EP = new TPasswordEdit(this);
  EP->setFixedSize(160, 26);

  OKBtn = new TPGradBtn(QStringLiteral("OK"), this);
  OKBtn->setFixedSize(89, 26);
  OKBtn->setDefault(true);
  OKBtn->setAutoDefault(true);

  auto* fields = new QGridLayout;
  fields->setContentsMargins(28, 10, 7, 0);
  fields->setVerticalSpacing(2);
  fields->addWidget(LN, 0, 0, 1, 3);
  fields->addWidget(CBxN, 1, 0, 1, 2);
  fields->addItem(new QSpacerItem(0, 8), 2, 0);
  fields->addWidget(LPw, 3, 0, 1, 3);
  fields->addWidget(EP, 4, 0);
  fields->addWidget(OKBtn, 4, 2, Qt::AlignRight);
  fields->setColumnStretch(1, 1);
  auto* col = new QVBoxLayout(this);
  col->setContentsMargins(12, 12, 12, 16);
  col->addWidget(frame);
  col->addLayout(fields);
  col->addStretch(1);

  // 480 x 279, or larger where the texts need it; the log-on needs no resizing.
  setFixedSize(sizeHint().expandedTo(QSize(480, 279)));
  // The background is placed outside the layouts, so it is sized once the dialog's size is fixed.
  back->setGeometry(rect());

  for (QWidget* w : {static_cast<QWidget*>(CBxN), static_cast<QWidget*>(EP)}) {
    w->setAutoFillBackground(true);
    // The filter recolours a field on focus in and out. Auto-fill makes the field paint that
    // palette background.
    w->installEventFilter(this);
    SetFieldColour(w, false);
  }
  setTabOrder(CBxN, EP);
  setTabOrder(EP, OKBtn);

  // This runs before the signals are connected, so the initial choice does not call back into the
  // model. Out-of-range selections are skipped.
  if (model_.Selected >= 0 && model_.Selected < CBxN->count()) CBxN->setCurrentIndex(model_.Selected);
  // activated fires only on a user's choice and moves focus to the password. currentIndexChanged
  // keeps the model in step on any change.
  connect(CBxN, &QComboBox::activated, this, &TQNTLTit::CBxNChange);
  connect(CBxN, &QComboBox::currentIndexChanged, this, [this](int i) { model_.Select(i); });
  connect(OKBtn, &QPushButton::clicked, this, &TQNTLTit::OKBtnClick);
}

void TQNTLTit::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (QScreen* s = screen()) {
    const QRect sg = s->availableGeometry();
    // Centres the dialog on the available area of its screen, after the base class has shown it
    // and its frame size is known.
    move(sg.center() - QPoint(frameGeometry().width() / 2, frameGeometry().height() / 2));
  }
  CBxN->setFocus(Qt::OtherFocusReason);
}

void TQNTLTit::CBxNChange(int index) {
  model_.Select(index);
  EP->setFocus(Qt::OtherFocusReason);
}

void TQNTLTit::SetFieldColour(QWidget* field, bool focused) {
  QPalette pal = field->palette();
  const QColor c = focused ? FocusColour() : QColor(Qt::white);
  pal.setColor(QPalette::Base, c);
  pal.setColor(QPalette::Button, c);
  pal.setColor(QPalette::Window, c);
  field->setPalette(pal);
}

bool TQNTLTit::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
    if (auto* w = qobject_cast<QWidget*>(watched)) SetFieldColour(w, event->type() == QEvent::FocusIn);
  }
  // The filter never consumes an event; it only recolours the field and passes the event on.
  return QDialog::eventFilter(watched, event);
}

void TQNTLTit::OKBtnClick() {
  // An empty name list leaves no selection, and OK then rejects.
  if (CBxN->currentIndex() < 0) {
    reject();
    return;
  }
  model_.Select(CBxN->currentIndex());
  const std::string typed = EP->Password();
  // The field is cleared before the model answers, so a refused try leaves it empty for retyping.
  EP->ClearPassword();
  switch (model_.TryPassword(typed)) {
  case PasswordResult::Accepted:
    accept();
    break;
  case PasswordResult::Closed:
    reject();
    break;
  case PasswordResult::Refused:
    EP->setFocus(Qt::OtherFocusReason);
    break;
  }
}

bool QtLogOnPort::ShowLogOn(LogOnModel& model) {
  TQNTLTit window(model, parent_);
  // Returns true only when OK was accepted; a closed or cancelled dialog gives false.
  return window.exec() == QDialog::Accepted;
}

} // namespace quintrel
