// The conversion of Qt input events into the stored button state bits and
// key codes that the toolkit's signals carry and its settings keep.
#include <gtest/gtest.h>

#include "OvQInputCodes.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>

namespace
{
// Keys that stand for a character keep Qt's value, as Z does with 0x5a, while special keys move to
// codes from 0x1000 up. A key without a code of its own, such as the camera key, gives 0xffff. The
// numbers are written out because saved settings contain them, so a changed code would misread old
// settings.
TEST(OvQInputCodes, KeyCodesMoveSpecialKeysAndKeepCharacters)
{
  const struct
  {
    int qtKey;
    int stored;
  } cases[] = {
      {Qt::Key_Escape, 0x1000}, {Qt::Key_Left, 0x1012},     {Qt::Key_Up, 0x1013},
      {Qt::Key_Right, 0x1014},  {Qt::Key_Down, 0x1015},     {Qt::Key_PageUp, 0x1016},
      {Qt::Key_PageDown, 0x1017}, {Qt::Key_Shift, 0x1020},  {Qt::Key_Control, 0x1021},
      {Qt::Key_Meta, 0x1022},   {Qt::Key_Alt, 0x1023},      {Qt::Key_F1, 0x1030},
      {Qt::Key_Z, 0x5a},        {Qt::Key_Plus, 0x2b},       {Qt::Key_Space, 0x20},
      {Qt::Key_unknown, 0xffff}, {Qt::Key_Camera, 0xffff},
  };
  for (const auto &c : cases)
    EXPECT_EQ(OvQInputCodes::keyCode(c.qtKey), c.stored) << std::hex << c.qtKey;
}

// Left is 1, right 2 and middle 4, so left with middle gives 5 and the back button adds nothing.
// Shift is 0x100, control 0x200, alt 0x400 and meta 0x800; the last three add up to 0xe00.
TEST(OvQInputCodes, OnlyTheThreeButtonsAndFourModifiersHaveBits)
{
  EXPECT_EQ(OvQInputCodes::buttonBits(Qt::LeftButton | Qt::MiddleButton | Qt::BackButton), 5);
  EXPECT_EQ(OvQInputCodes::buttonBits(Qt::RightButton), 2);
  EXPECT_EQ(OvQInputCodes::modifierBits(Qt::ShiftModifier | Qt::KeypadModifier), 0x100);
  EXPECT_EQ(OvQInputCodes::modifierBits(Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier),
            0xe00);
}

// Qt reports the buttons as they are after the event. The state therefore leaves out the button
// just pressed and puts back the one just released.
TEST(OvQInputCodes, MouseStateIsTheStateBeforeTheEvent)
{
  const QPointF pos(1, 2);
  // Left and right are down; taking out left, the one pressed, leaves right (2) plus shift.
  QMouseEvent press(QEvent::MouseButtonPress, pos, pos, Qt::LeftButton,
                    Qt::LeftButton | Qt::RightButton, Qt::ShiftModifier);
  EXPECT_EQ(OvQInputCodes::mouseState(&press), 0x100 | 2);
  EXPECT_EQ(OvQInputCodes::mouseButton(&press), 1);
  QMouseEvent doubleClick(QEvent::MouseButtonDblClick, pos, pos, Qt::MiddleButton,
                          Qt::MiddleButton, Qt::NoModifier);
  EXPECT_EQ(OvQInputCodes::mouseState(&doubleClick), 0);
  EXPECT_EQ(OvQInputCodes::mouseButton(&doubleClick), 4);
  // Qt no longer lists any button here, so the 2 comes from the released button itself.
  QMouseEvent release(QEvent::MouseButtonRelease, pos, pos, Qt::RightButton, Qt::NoButton,
                      Qt::ControlModifier);
  EXPECT_EQ(OvQInputCodes::mouseState(&release), 0x200 | 2);
  QMouseEvent move(QEvent::MouseMove, pos, pos, Qt::NoButton, Qt::LeftButton, Qt::AltModifier);
  EXPECT_EQ(OvQInputCodes::mouseState(&move), 0x400 | 1);
  EXPECT_EQ(OvQInputCodes::mouseButton(&move), 0);
}

// The same rule applied to the keyboard: a modifier's own bit is missing on its press and present
// on its release, whatever Qt reports.
TEST(OvQInputCodes, ModifierKeysLeaveThemselvesOutOnPressAndInOnRelease)
{
  QKeyEvent shiftDown(QEvent::KeyPress, Qt::Key_Shift, Qt::ShiftModifier);
  EXPECT_EQ(OvQInputCodes::keyState(&shiftDown), 0);
  QKeyEvent shiftUp(QEvent::KeyRelease, Qt::Key_Shift, Qt::NoModifier);
  EXPECT_EQ(OvQInputCodes::keyState(&shiftUp), 0x100);
  // Only alt is taken out; shift was held before and stays as 0x100.
  QKeyEvent altDownWithShift(QEvent::KeyPress, Qt::Key_Alt, Qt::ShiftModifier | Qt::AltModifier);
  EXPECT_EQ(OvQInputCodes::keyState(&altDownWithShift), 0x100);
  QKeyEvent letter(QEvent::KeyPress, Qt::Key_A, Qt::ControlModifier, QStringLiteral("a"));
  EXPECT_EQ(OvQInputCodes::keyState(&letter), 0x200);
  EXPECT_EQ(OvQInputCodes::keyCode(&letter), 0x41);
}

// With both directions present, -120 wins over 30; the horizontal 240 counts only because the
// vertical part is 0.
TEST(OvQInputCodes, WheelDeltaIsVerticalUnlessThereIsOnlyHorizontal)
{
  const QPointF pos(3, 4);
  QWheelEvent vertical(pos, pos, QPoint(), QPoint(30, -120), Qt::MiddleButton, Qt::MetaModifier,
                       Qt::NoScrollPhase, false);
  EXPECT_EQ(OvQInputCodes::wheelDelta(&vertical), -120);
  EXPECT_EQ(OvQInputCodes::wheelState(&vertical), 0x800 | 4);
  QWheelEvent horizontal(pos, pos, QPoint(), QPoint(240, 0), Qt::NoButton, Qt::NoModifier,
                         Qt::NoScrollPhase, false);
  EXPECT_EQ(OvQInputCodes::wheelDelta(&horizontal), 240);
}
} // namespace
