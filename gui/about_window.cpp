#include "gui/about_window.h"

#include <QLabel>

#include "gui/grad_btn.h"
#include "gui/grad_image.h"
#include "gui/logo_art.h"
#include "gui/qt_text.h"

namespace quintrel {

TQNTLAbout::TQNTLAbout(const AboutInfo& info, QWidget* parent) : QDialog(parent) {
  setWindowTitle(ToQt(info.caption));
  setModal(true);
  setFixedSize(480, 260);

  auto* back = new TPGradImage(this);
  back->setGeometry(rect());
  back->setColor(QColor(204, 224, 247));

  LTitle = new QLabel(this);
  LTitle->setGeometry(10, 10, 460, 70);
  LTitle->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  LTitle->setPixmap(QuintrelTitle(QSize(456, 66)));
  LTitle->setAlignment(Qt::AlignCenter);

  LLogo = new QLabel(this);
  LLogo->setGeometry(20, 96, 72, 72);
  LLogo->setPixmap(QuintrelLogo(72));

  LName = new QLabel(QStringLiteral("QUINTREL"), this);
  QFont nameFont(QStringLiteral("Arial"));
  nameFont.setPixelSize(22);
  nameFont.setBold(true);
  LName->setFont(nameFont);
  LName->setStyleSheet(QStringLiteral("color: rgb(0,0,128)"));
  LName->setGeometry(110, 92, 360, 30);

  LVersion = new QLabel(QStringLiteral("Version ") + ToQt(info.version), this);
  LVersion->setGeometry(110, 122, 300, 20);

  LText1 = new QLabel(ToQt(info.line1), this);
  LText1->setGeometry(110, 150, 365, 20);
  LText2 = new QLabel(ToQt(info.line2), this);
  LText2->setGeometry(110, 170, 300, 20);

  OKBtn = new TPGradBtn(QStringLiteral("OK"), this);
  OKBtn->setGeometry((width() - 89) / 2, 216, 89, 25);
  OKBtn->setDefault(true);
  connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
}

} // namespace quintrel
