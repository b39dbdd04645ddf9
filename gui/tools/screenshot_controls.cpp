// Renders the gradient controls and the message dialog into PNG files, to look at
// the painting without clicking through the program. Usage: screenshot_controls DIR
#include <QApplication>
#include <QDir>
#include <QEnterEvent>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <cstdio>

#include "core/cp1252.h"
#include "core/messages.h"
#include "gui/german_translations.h"
#include "gui/dlg_box.h"
#include "gui/grad_btn.h"
#include "gui/grad_image.h"
#include "gui/grad_panel.h"
#include "gui/qt_text.h"

using namespace quintrel;

namespace {

// Writes a picture of the widget as DIR/name.png using grab(), without showing the widget first,
// and prints "saved" or "FAILED" with the path. It returns the result so main can AND it into its
// exit code.
bool Save(QWidget& w, const QString& dir, const QString& name) {
  QString path = QDir(dir).filePath(name + QStringLiteral(".png"));
  bool ok = w.grab().save(path);
  std::printf("%s %s\n", ok ? "saved" : "FAILED", qPrintable(path));
  return ok;
}

QPixmap SampleGlyph() {
  // A small printer: white background in the bottom-left corner is the transparent colour.
  QImage img(16, 16, QImage::Format_RGB32);
  img.fill(Qt::white);
  QPainter p(&img);
  p.fillRect(4, 1, 8, 5, QColor(250, 250, 250));
  p.setPen(QColor(40, 40, 40));
  p.drawRect(4, 1, 7, 5);
  p.fillRect(1, 6, 14, 6, QColor(70, 90, 160));
  p.fillRect(4, 10, 8, 5, QColor(250, 250, 250));
  p.drawRect(4, 10, 7, 4);
  p.fillRect(12, 7, 2, 2, QColor(60, 200, 60));
  // The result is a 16 x 16 pixmap. It is used as the glyph of the "Drucken" button in the bar and
  // of the "Glyph" buttons in the shapes picture.
  return QPixmap::fromImage(img);
}

// Sends a synthetic enter event at (5,5) for local, window and screen position, so the button
// paints its hover state with no real mouse over it.
void HoverOn(QWidget* w) {
  QEnterEvent e(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
  QApplication::sendEvent(w, &e);
}

} // namespace

int main(int argc, char** argv) {
  PrepareGermanLocale();
  QApplication app(argc, argv);
  InstallGermanTranslations(app);
  // With no argument the pictures go to a fixed directory under /tmp.
  const QString dir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("/tmp/quintrel-shots");
  // mkpath also creates missing parents. Its result is not checked, so a directory that cannot be
  // made shows up as FAILED lines.
  QDir().mkpath(dir);
  bool ok = true;

  // The main window's button bar on a gradient panel.
  TPGradPanel bar;
  bar.resize(640, 45);
  bar.setColor(QColor(200, 220, 240));
  const char* captions[] = {"&Filter öffnen", "&Speichern", "Ü&bernehmen", "&Drucken", "&Beenden"};
  int x = 8;
  int i = 0;
  for (const char* c : captions) {
    auto* b = new TPGradBtn(ToQt(Ansi(c)), &bar);
    // Button 3 is 110 wide and the others 115, each followed by an 8 pixel gap, so x runs 8, 131,
    // 254, 377, 495. The last button ends at 610, inside the 640 wide bar.
    b->setGeometry(x, 10, i == 3 ? 110 : 115, 25);
    if (i == 2) b->setEnabled(false);
    if (i == 3) b->setGlyph(SampleGlyph());
    if (i == 1) HoverOn(b);
    x += b->width() + 8;
    ++i;
  }
  ok &= Save(bar, dir, QStringLiteral("button_bar"));

  // Every shape, both directions, enabled and disabled, with and without glyph.
  QWidget shapes;
  shapes.resize(420, 300);
  shapes.setAutoFillBackground(true);
  // Each effect gets a row of two buttons at x 10 and 150, stepping 34 down. Row 3 ends at y 140,
  // just above the image at 150.
  for (int effect = 0; effect <= 3; ++effect) {
    for (int dir2 = 0; dir2 <= 1; ++dir2) {
      auto* b = new TPGradBtn(QStringLiteral("Form %1%2").arg(effect).arg(dir2 ? QStringLiteral(" →") : QString()),
                              &shapes);
      b->setColorEffect(effect);
      b->setColorEffectDir(dir2 == 1);
      b->setColEffPercent(-30);
      b->setGeometry(10 + dir2 * 140, 10 + effect * 34, 130, 28);
    }
    auto* g = new TPGradBtn(QStringLiteral("Glyph"), &shapes);
    g->setGlyph(SampleGlyph());
    g->setColorEffect(effect);
    g->setGlyphLayout(effect % 2);
    // Odd effects use the other glyph layout and a 52 high button. With a 60 pixel step the glyphs
    // start at 10, 70, 130 and 190, and the last ends at 242, inside the 300 high widget.
    g->setGeometry(290, 10 + effect * 60, 120, effect % 2 ? 52 : 28);
    if (effect >= 2) g->setEnabled(false);
  }
  auto* img = new TPGradImage(&shapes);
  img->setGeometry(10, 150, 270, 60);
  auto* panel = new TPGradPanel(&shapes);
  panel->setGeometry(10, 220, 270, 70);
  panel->setBevelInner(TPGradPanel::bvLowered);
  panel->setBorderWidth(2);
  panel->setCaption(QStringLiteral("TPGradPanel"));
  ok &= Save(shapes, dir, QStringLiteral("shapes"));

  // The message dialog in its kinds and button sets.
  struct Sample {
    int kind, buttons;
    const char* text;
    int help;
    const char* name;
  } samples[] = {
      {dkError, dbOK, "C:\\DATEN\\MESSUNG.CSV :\r\n\r\nDatei kann nicht angelegt werden!", 0, "dlg_error"},
      {dkConfirm, dbYesNo, "FILTER.XFL : \rDatei existiert schon!\r\n\r\nÜberschreiben?", 0, "dlg_confirm"},
      {dkInfo, dbOK, "OK", 0, "dlg_info_short"},
      {dkWarning, dbYesNoCancel, "Filter wurde geändert.\rÄnderungen speichern?", 2000, "dlg_warning_help"},
      {dkInfo, dbOKCancel, "", 0, "dlg_empty"},
  };
  // Each sample gets its own dialog. It is set up, shown so it lays itself out, grabbed, hidden,
  // and destroyed at the end of the iteration. The set includes an empty text and a non-zero help
  // context.
  for (const Sample& s : samples) {
    TDlgBox d;
    d.Setup(s.kind, s.buttons, Ansi(s.text), s.help, 0);
    d.show();
    ok &= Save(d, dir, QString::fromLatin1(s.name));
    d.hide();
  }
  // Exit code 0 only when every picture was saved.
  return ok ? 0 : 1;
}
