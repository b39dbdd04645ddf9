/*
 * Builds the modal info dialog from an AboutInfo. A gradient background fills the whole dialog,
 * with a sunken title picture above it. The logo stands beside the program name, the version and
 * two text lines. A centred default OK button accepts the dialog. The size is fixed only after
 * every layout is set up, so the size hint already covers the texts.
 */
#include "gui/about_window.h"

#include <QBoxLayout>
#include <QLabel>

#include "gui/grad_btn.h"
#include "gui/grad_image.h"
#include "gui/logo_art.h"
#include "gui/qt_text.h"

namespace quintrel {

TQNTLAbout::TQNTLAbout(const AboutInfo& info, QWidget* parent) : QDialog(parent) {
  setWindowTitle(ToQt(info.caption));
  setModal(true);

  // The background is created first and kept out of the layouts. Siblings stack in creation order,
  // so it lies behind the others once it is set to the dialog's full rect at the end.
  auto* back = new TPGradImage(this);
  back->setColor(QColor(204, 224, 247));

  LTitle = new QLabel(this);
  LTitle->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  LTitle->setPixmap(QuintrelTitle(QSize(456, 66)));
  LTitle->setAlignment(Qt::AlignCenter);
  // A fixed 70-pixel height leaves room for the sunken frame around the 66-pixel-high picture.
  LTitle->setFixedHeight(70);

  LLogo = new QLabel(this);
  LLogo->setFixedSize(72, 72);
  LLogo->setPixmap(QuintrelLogo(72));

  LName = new QLabel(QStringLiteral("QUINTREL"), this);
  QFont nameFont(QStringLiteral("Arial"));
  nameFont.setPixelSize(22);
  nameFont.setBold(true);
  LName->setFont(nameFont);
  LName->setStyleSheet(QStringLiteral("color: rgb(0,0,128)"));

  LVersion = new QLabel(QStringLiteral("Version ") + ToQt(info.version), this);
  LText1 = new QLabel(ToQt(info.line1), this);
  LText2 = new QLabel(ToQt(info.line2), this);

  OKBtn = new TPGradBtn(QStringLiteral("OK"), this);
  OKBtn->setFixedSize(89, 25);
  // As the default button, OK is pressed by Enter.
  OKBtn->setDefault(true);
  connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);

  auto* texts = new QVBoxLayout;
  texts->setSpacing(2);
  texts->addWidget(LName);
  texts->addWidget(LVersion);
  texts->addSpacing(8);
  texts->addWidget(LText1);
  texts->addWidget(LText2);
  texts->addStretch(1);
  auto* middle = new QHBoxLayout;
  middle->setContentsMargins(10, 6, 0, 0);
  middle->setSpacing(18);
  middle->addWidget(LLogo, 0, Qt::AlignTop);
  middle->addLayout(texts, 1);
  auto* col = new QVBoxLayout(this);
  col->setContentsMargins(10, 10, 10, 16);
  col->addWidget(LTitle);
  col->addLayout(middle, 1);
  col->addWidget(OKBtn, 0, Qt::AlignHCenter);

  // 480 x 260, or larger where the texts need it; a notice needs no resizing.
  setFixedSize(sizeHint().expandedTo(QSize(480, 260)));
  // The background can only take the dialog's rect here, after setFixedSize has settled that rect.
  back->setGeometry(rect());
}

} // namespace quintrel
