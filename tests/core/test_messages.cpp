/*
 * Checks the single-byte text conversion and the message helpers through the FakeMessages
 * recorder: the dialog position is used by one dialog only, only errors beep, and the file helpers
 * compose exact German texts.
 */
#include <gtest/gtest.h>

#include "core/cp1252.h"
#include "core/messages.h"
#include "support/fake_messages.h"

using namespace quintrel;

TEST(Cp1252, RoundTripsGermanTextAndSection) {
  // Each character here becomes one byte, 22 in all, and converts back unchanged; a character with
  // no single-byte form becomes "?".
  std::string a = Ansi("Übernahme §ÄÖÜäöüß µ €");
  EXPECT_EQ(static_cast<unsigned char>(a[0]), 0xDC);
  EXPECT_EQ(a.size(), 22u);
  EXPECT_EQ(Utf8(a), "Übernahme §ÄÖÜäöüß µ €");
  EXPECT_EQ(Ansi("漢"), "?");
}

TEST(Messages, ErrorBeepsAndConsumesPosition) {
  test::FakeMessages fake;
  // Position 4 reaches the error only; the InfoMsg after it gets 0 because the error consumed the
  // position.
  DlgPos = 4;
  ErrorMsg(Ansi("Zeile 1\rZeile 2"));
  ASSERT_EQ(fake.dialogs.size(), 1u);
  EXPECT_EQ(fake.dialogs[0].kind, dkError);
  EXPECT_EQ(fake.dialogs[0].buttons, dbOK);
  EXPECT_TRUE(fake.dialogs[0].beepBefore);
  EXPECT_EQ(fake.dialogs[0].position, 4);
  EXPECT_EQ(LastDlgPos, 4);
  InfoMsg("x");
  EXPECT_EQ(fake.dialogs[1].position, 0);
  EXPECT_FALSE(fake.dialogs[1].beepBefore);
  EXPECT_EQ(LastDlgPos, 0);
}

TEST(Messages, FileCompositions) {
  test::FakeMessages fake;
  // The Yes is used by the first dialog alone; the next one answers mrCancel.
  fake.Answer(mrYes);
  EXPECT_EQ(ConfirmOverwrite("a.xfl"), mrYes);
  EXPECT_EQ(ConfirmCreate("b.xfl"), mrCancel); // closed with the close box
  FileCreateError("c");
  FileExistsError("d");
  BadFileNameError("e");
  auto t = fake.Texts();
  ASSERT_EQ(t.size(), 5u);
  // Confirmations join name and text with " : " and a CR, while the error texts put a colon and CR
  // LF CR LF after the name.
  EXPECT_EQ(t[0], "a.xfl : \rDatei existiert schon!\r\n\r\nÜberschreiben?");
  EXPECT_EQ(t[1], "b.xfl : \rDatei existiert nicht!\r\n\r\nNeu anlegen?");
  EXPECT_EQ(t[2], "c :\r\n\r\nDatei kann nicht angelegt werden!");
  EXPECT_EQ(t[3], "d :\r\n\r\nDatei existiert schon!\rÜberschreiben nicht zulässig!");
  EXPECT_EQ(t[4], "e :\r\n\r\nUnzulässiger Dateiname!");
  EXPECT_EQ(fake.beeps, 0);
  EXPECT_EQ(fake.dialogs[0].kind, dkConfirm);
  EXPECT_EQ(fake.dialogs[0].buttons, dbYesNo);
}
