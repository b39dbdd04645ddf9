/*
 * Tests the gradient button, panel and image widgets in two ways: by reading their Qt properties
 * back, and by checking rendered pixels. Pixel grabs the whole widget on each call, so every
 * colour check sees the state after the latest setter or event, without the widget having to be
 * shown. Hover sends enter and leave events straight to a widget to switch the button's hover
 * look. The property test shows that the setters clamp values that are out of range. The colour
 * checks follow the percent effect: the start colour is darkened by ColEffPercent toward the far
 * edge.
 */
#include <QEnterEvent>
#include <QSignalSpy>
#include <QtTest>

#include "gui/grad_btn.h"
#include "gui/grad_image.h"
#include "gui/grad_panel.h"

using namespace quintrel;

namespace {

// Renders the widget afresh with grab and reads a single pixel from the result.
QColor Pixel(QWidget& w, int x, int y) { return w.grab().toImage().pixelColor(x, y); }

// Sends the events directly, so hover state changes without a real mouse or a visible window.
void Hover(QWidget& w, bool in) {
  if (in) {
    QEnterEvent e(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(&w, &e);
  } else {
    QEvent e(QEvent::Leave);
    QApplication::sendEvent(&w, &e);
  }
}

} // namespace

class TestGradControls : public QObject {
  Q_OBJECT

private slots:
  // Traced clamps: ColEffPercent stays within −80..80 (100 gives 80, −90 gives −80), GlyphMargin 0
  // becomes 2, GlyphsNum 3 becomes 2, ColorEffect 7 becomes 3.
  void propertiesClampThroughQt() {
    TPGradBtn b;
    QCOMPARE(b.property("ColorBack").value<QColor>(), QColor(242, 242, 242));
    QCOMPARE(b.property("ColEffPercent").toInt(), -15);
    b.setProperty("ColEffPercent", 100);
    QCOMPARE(b.property("ColEffPercent").toInt(), 80);
    b.setProperty("ColEffPercent", -90);
    QCOMPARE(b.property("ColEffPercent").toInt(), -80);
    b.setProperty("GlyphMargin", 0);
    QCOMPARE(b.property("GlyphMargin").toInt(), 2);
    b.setProperty("GlyphsNum", 3);
    QCOMPARE(b.property("GlyphsNum").toInt(), 2);
    b.setProperty("ColorEffect", 7);
    QCOMPARE(b.property("ColorEffect").toInt(), 3);

    TPGradPanel p;
    QCOMPARE(p.property("ColEffPercent").toInt(), -40);
    QVERIFY(p.property("Caption").toString().isEmpty());
    p.setProperty("ColEffPercent", 100);
    QCOMPARE(p.property("ColEffPercent").toInt(), 80);

    TPGradImage i;
    QCOMPARE(i.property("Color").value<QColor>(), QColor(232, 246, 253));
    QCOMPARE(i.property("ColEffPercent").toInt(), -25);
    QCOMPARE(i.property("ColorEffect").toInt(), 0);
    i.setProperty("ColEffPercent", -90);
    QCOMPARE(i.property("ColEffPercent").toInt(), -80);
  }

  void buttonPaintsGradientHoverAndDisabledLook() {
    TPGradBtn b(QStringLiteral("&Drucken"));
    b.resize(89, 25);
    // The linear effect runs from the back colour at the top of the face to the darkened colour at
    // the bottom.
    b.setColorEffect(gsLinear);
    // Face starts 2 pixels in; the first face row has the start colour, the last the end colour.
    QCOMPARE(Pixel(b, 3, 2), QColor(242, 242, 242));
    // 242 lowered by the default −15 % is 242 × 0.85 = 205.7, rounded to 206.
    QCOMPARE(Pixel(b, 3, 22), QColor(206, 206, 206));

    Hover(b, true);
    QVERIFY(b.IsHovered());
    // While hovered, the face starts in a different colour; leaving brings back the normal start
    // colour.
    QCOMPARE(Pixel(b, 3, 2), QColor(217, 246, 255));
    Hover(b, false);
    QCOMPARE(Pixel(b, 3, 2), QColor(242, 242, 242));

    b.setEnabled(false);
    // A disabled button is drawn flat: the top and bottom face rows share one colour and show no
    // gradient.
    QCOMPARE(Pixel(b, 3, 2), QColor(215, 215, 215));
    QCOMPARE(Pixel(b, 3, 22), QColor(215, 215, 215));
    // The caption is drawn in the disabled caption colour.
    QImage img = b.grab().toImage();
    // Scans every pixel: the disabled caption colour must appear somewhere and the normal caption
    // colour nowhere.
    bool captionDisabled = false, captionNormal = false;
    for (int y = 0; y < img.height(); ++y)
      for (int x = 0; x < img.width(); ++x) {
        captionDisabled |= img.pixelColor(x, y) == QColor(96, 96, 96);
        captionNormal |= img.pixelColor(x, y) == QColor(0, 0, 128);
      }
    QVERIFY(captionDisabled);
    QVERIFY(!captionNormal);
  }

  // With the effect direction set, the gradient runs left to right. The left face column keeps the
  // start colour and the right one reaches the end colour.
  void verticalStripsWhenEffectDirSet() {
    TPGradBtn b(QStringLiteral("OK"));
    b.resize(89, 25);
    b.setColorEffect(gsLinear);
    b.setColorEffectDir(true);
    QCOMPARE(Pixel(b, 2, 12), QColor(242, 242, 242));
    QCOMPARE(Pixel(b, 86, 3), QColor(206, 206, 206));
  }

  void glyphGetsGeneratedDisabledPicture() {
    // 4 x 4 red glyph with a white transparent corner colour (bottom-left).
    QImage g(4, 4, QImage::Format_RGB32);
    g.fill(QColor(200, 0, 0));
    // The bottom-left pixel sets the colour treated as transparent; every pixel of that colour
    // becomes clear.
    g.setPixelColor(0, 3, Qt::white);
    TPGradBtn b(QStringLiteral("Test"));
    b.resize(89, 25);
    b.setGlyph(QPixmap::fromImage(g));
    QImage normal = b.GlyphFor(true);
    QCOMPARE(normal.pixelColor(1, 1), QColor(200, 0, 0));
    // The corner pixel, which has the transparent colour, comes out with alpha 0 in the prepared
    // glyph.
    QCOMPARE(normal.pixelColor(0, 3).alpha(), 0);
    QImage disabled = b.GlyphFor(false);
    QCOMPARE(disabled.pixelColor(1, 1), QColor(90, 90, 90)); // (150 + 60 + 60) / 3
    // Painted at GlyphMargin from the left, centred vertically.
    QCOMPARE(Pixel(b, 6 + 1, 10 + 1), QColor(200, 0, 0));
    b.setEnabled(false);
    QCOMPARE(Pixel(b, 6 + 1, 10 + 1), QColor(90, 90, 90));
    // The transparent corner shows the flat disabled background.
    QCOMPARE(Pixel(b, 6, 10 + 3), QColor(215, 215, 215));
  }

  void acceleratorKeyClicksButton() {
    QWidget w;
    auto* b = new TPGradBtn(QStringLiteral("&Drucken"), &w);
    b->resize(89, 25);
    QSignalSpy spy(b, &QAbstractButton::clicked);
    w.show();
    QApplication::setActiveWindow(&w);
    QVERIFY(QTest::qWaitForWindowActive(&w));
    // "&Drucken" marks D, so Alt+D must emit clicked once. QTRY waits because the click comes
    // after a short delay.
    QTest::keyClick(&w, Qt::Key_D, Qt::AltModifier);
    QTRY_COMPARE(spy.count(), 1); // the mnemonic clicks with a short animation
    // X is not a mnemonic of the button; the 300 ms wait gives any delayed click time to show up
    // before the count is checked.
    QTest::keyClick(&w, Qt::Key_X, Qt::AltModifier);
    QTest::qWait(300);
    QCOMPARE(spy.count(), 1);
  }

  // The gradient area shrinks by each bevel and the border: 1 + 2 + 1 = 4 on each side, so 60 × 40
  // leaves 52 × 32 from (4, 4).
  void panelGradientInsideBevels() {
    TPGradPanel p;
    p.resize(60, 40);
    p.setColor(QColor(200, 200, 200));
    p.setColorEffect(gsLinear);
    p.setBorderWidth(2);
    p.setBevelInner(TPGradPanel::bvLowered);
    // Outer and inner bevel 1 each plus border 2: gradient from (4, 4).
    QCOMPARE(p.GradientRect(), QRect(4, 4, 52, 32));
    QCOMPARE(Pixel(p, 10, 4), QColor(200, 200, 200));
    // 200 lowered by the panel's default −40 % is 120.
    QCOMPARE(Pixel(p, 10, 35), QColor(120, 120, 120)); // -40 %
    QCOMPARE(Pixel(p, 2, 20), QColor(200, 200, 200));  // the border keeps the panel colour
  }

  // The bitmap stays 200 × 200 whatever the widget's size and is stretched when painted. 232, 246,
  // 253 lowered by 25 % gives 174, 185 (184.5) and 190 (189.75).
  void imageStretchesItsBitmapAndFollowsParent() {
    QWidget parent;
    QPalette pal = parent.palette();
    pal.setColor(parent.backgroundRole(), QColor(100, 120, 140));
    parent.setPalette(pal);
    auto* img = new TPGradImage(&parent);
    img->resize(50, 400);
    QCOMPARE(img->Bitmap().size(), QSize(200, 200));
    QCOMPARE(img->Bitmap().pixelColor(0, 0), QColor(232, 246, 253));
    QCOMPARE(img->Bitmap().pixelColor(0, 199), QColor(174, 185, 190)); // -25 %
    QImage shot = img->grab().toImage();
    QCOMPARE(shot.pixelColor(25, 0), QColor(232, 246, 253));
    // Following the parent takes the parent palette's background colour and redraws the bitmap in
    // it.
    img->setParentColor(true);
    QCOMPARE(img->color(), QColor(100, 120, 140));
    QCOMPARE(img->Bitmap().pixelColor(0, 0), QColor(100, 120, 140));
    img->setColor(QColor(10, 20, 30)); // an own colour ends following the parent
    QVERIFY(!img->parentColor());
    QCOMPARE(img->color(), QColor(10, 20, 30));
  }
};

QTEST_MAIN(TestGradControls)
#include "test_grad_controls.moc"
