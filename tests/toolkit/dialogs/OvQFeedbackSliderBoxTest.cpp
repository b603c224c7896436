/*
 * Builds slider boxes through a small subclass and checks their layout, their step buttons, the
 * flow of values and how a held control ends. Values travel two ways: a change made on a slider
 * reaches handleSlider(), while report() writes a robot's value through setSliderFeedback(), which
 * sets the marker and, if isSliderValueUpdated() agrees, the handle as well. The subclass raises a
 * flag during a report so that its slot can tell the two apart. Widgets are found by their grid
 * cells, so the helpers and many checks rely on the layout: labels in column 0, and the slider
 * with its buttons in columns 5 to 7.
 */
#include "OvQFeedbackSlider.h"
#include "OvQFeedbackSliderBox.h"
#include "OvQToolButton.h"

#include "FeedbackValueReader.h"
#include "HeldButtonSupport.h"
#include "QtMessageCapture.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QPixmap>
#include <QSignalSpy>
#include <QTest>

#include <functional>
#include <string>
#include <vector>

namespace {

/// A box as its subclasses make one: it decides whether reported values
/// move the handles, and records what its value-changed slot received and
/// whether that came while it was writing reported values.
class TestSliderBox : public OvQFeedbackSliderBox
{
  Q_OBJECT

public:
  explicit TestSliderBox(int layoutStyle = 1) : OvQFeedbackSliderBox(layoutStyle) {}

  // The base class asks this when a reported value comes in. On false the marker still moves but
  // the handle stays where the user left it.
  bool isSliderValueUpdated(QSlider *) override { return isFollowingReports; }

  /// Writes a reported value the way the subclasses do: with their
  /// "updating" flag set, so that the slot sends nothing back.
  void report(int row, int value)
  {
    // The flag has to be raised before the call and lowered after it, because the slider's signal
    // runs the slot inside setSliderFeedback(). Lowered sooner, the robot's own value would count
    // as one to send.
    isUpdating = true;
    setSliderFeedback(slider(row), value);
    isUpdating = false;
  }

  // Opens the base class's layout to the tests, which find widgets by their cells.
  QGridLayout *grid() const { return myLayout; }

  bool isFollowingReports = true;
  bool isUpdating = false;
  // Values a real box would send to the robot: those that came while no report was being written.
  std::vector<int> sent;
  // Values that reached the slot during a report and must not go back to the robot.
  std::vector<int> echoed;

public slots:
  void handleSlider(int value)
  {
    if (isUpdating)
      echoed.push_back(value);
    else
      sent.push_back(value);
  }
};

// Adds a row with null icons, so its buttons show the texts, and with the box itself as receiver.
// The return value is the row's index in the box, which differs from its row in the grid.
int addRow(TestSliderBox &box, const QString &label, int minimum, int maximum)
{
  // SLOT() passes the slot's name as text, which Qt looks up at run time. That needs the class's
  // meta-object, and so the Q_OBJECT macro and the .moc include at the end.
  return box.addSlider(label, QIcon(), QIcon(), QStringLiteral("Less"), QStringLiteral("More"),
                       minimum, maximum, &box, SLOT(handleSlider(int)));
}

QWidget *widgetAt(QGridLayout *grid, int row, int column)
{
  // An empty cell yields a null item, which has to be caught before widget() is called. An item
  // that spans several columns is found from each of them.
  QLayoutItem *item = grid->itemAtPosition(row, column);
  return item != nullptr ? item->widget() : nullptr;
}

OvQToolButton *buttonAt(QGridLayout *grid, int row, int column)
{
  // Null for an empty cell and for a widget of another class alike, so a non-null result proves
  // that a button is there.
  return qobject_cast<OvQToolButton *>(widgetAt(grid, row, column));
}

} // namespace

TEST(FeedbackSliderBoxTest, SliderTakesItsRangeAPageStepOfATenthAndItsLabelsName)
{
  struct Case
  {
    const char *label;
    int minimum;
    int maximum;
    int pageStep;
    const char *name;
  };
  // The page step is a tenth of the range in whole numbers: -180 to 180 spans 360 and gives 36, 0
  // to 45 gives 4, and 0 to 9 gives 0. The object name loses one closing colon at most, so
  // "Tilt::" becomes "Tilt:" and "Zoom" stays as it is.
  const Case cases[] = {
    {"Volume:", 0, 100, 10, "Volume"},
    {"Pan:", -180, 180, 36, "Pan"},
    {"Zoom", 0, 45, 4, "Zoom"},
    {"Tilt::", -30, 90, 12, "Tilt:"},
    {"Fine:", 0, 9, 0, "Fine"},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.label);
    TestSliderBox box;
    const int row = addRow(box, QString::fromLatin1(c.label), c.minimum, c.maximum);
    OvQFeedbackSlider *slider = box.slider(row);
    ASSERT_NE(slider, nullptr);
    EXPECT_EQ(slider->minimum(), c.minimum);
    EXPECT_EQ(slider->maximum(), c.maximum);
    EXPECT_EQ(slider->pageStep(), c.pageStep);
    EXPECT_EQ(slider->singleStep(), 1);
    // A new QSlider stands at 0, which lies inside a range such as -180 to 180. Finding the
    // minimum here shows that the box sets it and does not rely on clamping.
    EXPECT_EQ(slider->value(), c.minimum);
    EXPECT_EQ(slider->orientation(), Qt::Horizontal);
    EXPECT_EQ(slider->tickPosition(), QSlider::NoTicks);
    EXPECT_EQ(slider->focusPolicy(), Qt::StrongFocus);
    EXPECT_EQ(slider->objectName(), QString::fromLatin1(c.name));
    EXPECT_EQ(slider->parentWidget(), &box);
  }
}

TEST(FeedbackSliderBoxTest, RowsOfStyleOneTakeEveryOtherGridRowWithAGapBelow)
{
  TestSliderBox box(1);
  QGridLayout *grid = box.grid();
  EXPECT_EQ(grid->contentsMargins(), QMargins(3, 3, 3, 3));
  EXPECT_EQ(grid->spacing(), 1);
  EXPECT_EQ(grid->columnStretch(6), 3);
  EXPECT_EQ(grid->columnMinimumWidth(1), 1);
  // Eight columns, 0 to 7, exist before the first row is added, since the box sets up its columns
  // when it is built.
  EXPECT_EQ(grid->columnCount(), 8);

  const QStringList labels = {"Pan:", "Tilt:", "Zoom:"};
  for (int i = 0; i < labels.size(); ++i)
  {
    SCOPED_TRACE(labels[i].toStdString());
    EXPECT_EQ(addRow(box, labels[i], -90, 90), i);
    // Row indexes 0, 1 and 2 land in grid rows 1, 3 and 5. The rows between and below them, 2, 4
    // and 6, are the gaps of 4 pixels, and grid row 0 holds none of these widgets.
    const int gridRow = 1 + 2 * i;
    auto *label = qobject_cast<QLabel *>(widgetAt(grid, gridRow, 0));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), labels[i]);
    EXPECT_EQ(label->buddy(), box.slider(i));
    EXPECT_EQ(widgetAt(grid, gridRow, 6), box.slider(i));
    ASSERT_NE(buttonAt(grid, gridRow, 5), nullptr);
    ASSERT_NE(buttonAt(grid, gridRow, 7), nullptr);
    EXPECT_EQ(buttonAt(grid, gridRow, 5)->text(), QStringLiteral("Less"));
    EXPECT_EQ(buttonAt(grid, gridRow, 7)->text(), QStringLiteral("More"));
    EXPECT_EQ(grid->rowMinimumHeight(gridRow + 1), 4);
  }
  // The last gap is grid row 6, so counting from 0 there are seven rows.
  EXPECT_EQ(grid->rowCount(), 7);
}

TEST(FeedbackSliderBoxTest, RowsOfStyleZeroPutTheButtonsUnderTheSlider)
{
  TestSliderBox box(0);
  QGridLayout *grid = box.grid();
  EXPECT_EQ(grid->spacing(), 0);
  EXPECT_EQ(grid->columnMinimumWidth(1), 3);

  EXPECT_EQ(addRow(box, QStringLiteral("In:"), 0, 100), 0);
  EXPECT_EQ(addRow(box, QStringLiteral("Out:"), 0, 100), 1);
  for (int i = 0; i < 2; ++i)
  {
    SCOPED_TRACE(i);
    // Each slider takes three grid rows here: its own, one for the buttons and a gap. Index 0 has
    // its slider in row 1, buttons in row 2 and the gap in row 3; index 1 starts at row 4.
    const int sliderRow = 1 + 3 * i;
    EXPECT_EQ(widgetAt(grid, sliderRow, 6), box.slider(i));
    int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
    // The slider spans columns 5 to 7, so finding it at column 6 does not tell where it begins.
    // The grid is asked for the item's real start and width.
    grid->getItemPosition(grid->indexOf(box.slider(i)), &row, &column, &rowSpan, &columnSpan);
    EXPECT_EQ(row, sliderRow);
    EXPECT_EQ(column, 5);
    EXPECT_EQ(columnSpan, 3);
    EXPECT_NE(buttonAt(grid, sliderRow + 1, 5), nullptr);
    EXPECT_NE(buttonAt(grid, sliderRow + 1, 7), nullptr);
    EXPECT_EQ(grid->rowMinimumHeight(sliderRow + 2), 4);
  }
}

TEST(FeedbackSliderBoxTest, ButtonsShowTheirIconOrElseTheirTextAndStepTheSliderWhilePressed)
{
  // Any filled pixmap will do: it makes the icon non-null, so the minus button has an icon and no
  // text while the plus button, without an icon, falls back to its text.
  QPixmap pixmap(8, 8);
  pixmap.fill(Qt::green);
  TestSliderBox box;
  box.addSlider(QStringLiteral("Pan:"), QIcon(pixmap), QIcon(), QStringLiteral("Left"),
                QStringLiteral("Right"), 0, 100, &box, SLOT(handleSlider(int)));
  OvQToolButton *minus = buttonAt(box.grid(), 1, 5);
  OvQToolButton *plus = buttonAt(box.grid(), 1, 7);
  ASSERT_NE(minus, nullptr);
  ASSERT_NE(plus, nullptr);
  EXPECT_FALSE(minus->icon().isNull());
  EXPECT_TRUE(minus->text().isEmpty());
  EXPECT_TRUE(plus->icon().isNull());
  EXPECT_EQ(plus->text(), QStringLiteral("Right"));
  for (OvQToolButton *button : {minus, plus})
  {
    EXPECT_TRUE(button->autoRaise());
    EXPECT_TRUE(button->autoRepeat());
  }

  box.show();
  OvQFeedbackSlider *slider = box.slider(0);
  slider->setValue(50);
  // Setting 50 has itself gone through the slot, so it is dropped to leave just the button steps
  // in the list.
  box.sent.clear();
  // The step comes on the press, not on the release.
  QTest::mousePress(plus, Qt::LeftButton);
  EXPECT_EQ(slider->value(), 51);
  QTest::mouseRelease(plus, Qt::LeftButton);
  EXPECT_EQ(slider->value(), 51);
  QTest::mouseClick(minus, Qt::LeftButton);
  QTest::mouseClick(minus, Qt::LeftButton);
  EXPECT_EQ(slider->value(), 49);
  // One entry for each press: 50 goes up to 51, then down to 50 and 49. An entry sent on release
  // would show up here as an extra value.
  EXPECT_EQ(box.sent, std::vector<int>({51, 50, 49}));
}

TEST(FeedbackSliderBoxTest, ValueChangesReachTheReceiverOnlyWhenOneIsGiven)
{
  TestSliderBox box;
  const int connected = addRow(box, QStringLiteral("A:"), 0, 10);
  // A null slot means that no connection is made, even though a receiver is given. The slider
  // still works, but its 4 never reaches the list.
  const int alone = box.addSlider(QStringLiteral("B:"), QIcon(), QIcon(), QStringLiteral("-"),
                                  QStringLiteral("+"), 0, 10, &box, nullptr);
  box.slider(connected)->setValue(3);
  box.slider(alone)->setValue(4);
  EXPECT_EQ(box.sent, std::vector<int>({3}));
}

TEST(FeedbackSliderBoxTest, ReportedValuesMoveTheMarkerAndTheHandleOnlyWhileTheBoxSaysSo)
{
  TestSliderBox box;
  const int row = addRow(box, QStringLiteral("Pan:"), -180, 180);
  OvQFeedbackSlider *slider = box.slider(row);

  box.report(row, 90);
  EXPECT_EQ(slider->value(), 90);
  EXPECT_EQ(FeedbackValueReader::of(slider), 90);

  // From here on reports move the marker alone: -45 appears there while the handle stays at 90.
  box.isFollowingReports = false;
  box.report(row, -45);
  EXPECT_EQ(slider->value(), 90);
  EXPECT_EQ(FeedbackValueReader::of(slider), -45);

  // A null slider is ignored.
  box.setSliderFeedback(nullptr, 10);

  // The value-changed signal of a reported value comes inside the call, so
  // the box's flag keeps it from going back to the robot.
  EXPECT_TRUE(box.sent.empty());
  // Two values were reported but just one is listed, as the second did not move the handle and so
  // caused no signal. The 100 set directly afterwards comes with the flag lowered and counts as
  // sent.
  EXPECT_EQ(box.echoed, std::vector<int>({90}));
  slider->setValue(100);
  EXPECT_EQ(box.sent, std::vector<int>({100}));
}

TEST(FeedbackSliderBoxTest, ReportedValueBeyondTheRangeIsClampedWithTheSlidersMessage)
{
  TestSliderBox box;
  const int row = addRow(box, QStringLiteral("Zoom:"), 0, 100);
  OvQFeedbackSlider *slider = box.slider(row);
  QtMessageCapture capture;
  // 250 is above the maximum of 100. The slider logs its assertion message, the program goes on,
  // and the marker and the handle both end at 100.
  box.report(row, 250);
  EXPECT_TRUE(capture.contains(QStringLiteral("ASSERT: \"maxValue() >= v\"")));
  EXPECT_EQ(FeedbackValueReader::of(slider), 100);
  EXPECT_EQ(slider->value(), 100);
}

TEST(FeedbackSliderBoxTest, DisabledRowShowsItsMinimumWithoutAValueChange)
{
  TestSliderBox box;
  addRow(box, QStringLiteral("First:"), 0, 100);
  const int row = addRow(box, QStringLiteral("Second:"), 0, 100);
  OvQFeedbackSlider *slider = box.slider(row);
  slider->setValue(40);
  box.report(row, 40);
  box.sent.clear();
  box.echoed.clear();
  // Attached after the slider has been set to 40, so it counts only what enabling and disabling
  // cause.
  QSignalSpy valueChanged(slider, &QSlider::valueChanged);

  EXPECT_TRUE(box.isSliderEnabled(row));
  box.setSliderEnabled(row, false);
  EXPECT_FALSE(box.isSliderEnabled(row));
  // The value drops from 40 to 0 without a signal. Otherwise, disabling a row would look like a
  // user's change and send the minimum to the robot.
  EXPECT_EQ(slider->value(), 0);
  EXPECT_EQ(FeedbackValueReader::of(slider), 0);
  EXPECT_EQ(valueChanged.count(), 0);
  QGridLayout *grid = box.grid();
  // The label, the minus button, the slider and the plus button. The row with index 1 lies in grid
  // row 3 and must change as a whole, while grid row 1 above it stays enabled.
  for (int column : {0, 5, 6, 7})
  {
    SCOPED_TRACE(column);
    ASSERT_NE(widgetAt(grid, 3, column), nullptr);
    EXPECT_FALSE(widgetAt(grid, 3, column)->isEnabled());
    EXPECT_TRUE(widgetAt(grid, 1, column)->isEnabled());
  }
  EXPECT_TRUE(box.isSliderEnabled(0));

  box.setSliderEnabled(row, true);
  EXPECT_TRUE(box.isSliderEnabled(row));
  for (int column : {0, 5, 6, 7})
    EXPECT_TRUE(widgetAt(grid, 3, column)->isEnabled());
  // Enabling does not bring back the former 40; the row stays at its minimum until a new value
  // comes.
  EXPECT_EQ(slider->value(), 0);
  EXPECT_EQ(valueChanged.count(), 0);
  EXPECT_TRUE(box.sent.empty());
}

TEST(FeedbackSliderBoxTest, RowIndexesOutsideTheBoxAreReported)
{
  TestSliderBox box;
  addRow(box, QStringLiteral("A:"), 0, 10);
  addRow(box, QStringLiteral("B:"), 0, 10);
  // The two messages differ in a single space after "(int)". That is enough to tell which method's
  // check has reported the index.
  const QString indexMessage =
    QStringLiteral("ASSERT: \"(index >= 0) && (index < (int) mySliderInfo.count())\"");
  const QString enableMessage =
    QStringLiteral("ASSERT: \"(index >= 0) && (index < (int)mySliderInfo.count())\"");

  QtMessageCapture capture;
  // -1 is accepted quietly by both enabling methods: the answer is false, nothing changes and no
  // message appears. Other indexes outside the rows are reported.
  EXPECT_FALSE(box.isSliderEnabled(-1));
  box.setSliderEnabled(-1, false);
  EXPECT_TRUE(capture.messages().isEmpty());

  EXPECT_EQ(box.slider(5), nullptr);
  EXPECT_EQ(capture.count(indexMessage), 1);
  EXPECT_EQ(box.slider(-2), nullptr);
  // With two rows, 2 is the first index past the end. Together with 5 and -2 this makes three
  // reports of the same message, so isSliderEnabled() leads to the same check as slider().
  EXPECT_FALSE(box.isSliderEnabled(2));
  EXPECT_EQ(capture.count(indexMessage), 3);

  box.setSliderEnabled(2, false);
  EXPECT_EQ(capture.count(enableMessage), 1);
  EXPECT_TRUE(box.isSliderEnabled(0));
  EXPECT_TRUE(box.isSliderEnabled(1));
}

// The width follows the widest label so far: it grows with the second row and is not reduced by
// the shorter third one. Passing it to another box lines up the sliders of both.
TEST(FeedbackSliderBoxTest, LabelWidthIsTheWidestLabelsAndCanBeWidenedToAlignBoxes)
{
  TestSliderBox box;
  EXPECT_EQ(box.getLabelWidth(), 0);
  addRow(box, QStringLiteral("In:"), 0, 100);
  const int narrow = box.getLabelWidth();
  EXPECT_GT(narrow, 0);
  addRow(box, QStringLiteral("Robot speaker volume:"), 0, 100);
  const int wide = box.getLabelWidth();
  EXPECT_GT(wide, narrow);
  // The second row lies in grid row 3, and its label's size hint is the measure that
  // getLabelWidth() reports.
  EXPECT_EQ(wide, qobject_cast<QLabel *>(widgetAt(box.grid(), 3, 0))->sizeHint().width());
  addRow(box, QStringLiteral("Out:"), 0, 100);
  EXPECT_EQ(box.getLabelWidth(), wide);

  TestSliderBox other;
  addRow(other, QStringLiteral("In:"), 0, 100);
  other.setMinLabelWidth(box.getLabelWidth());
  EXPECT_EQ(other.grid()->columnMinimumWidth(0), wide);
}

TEST(FeedbackSliderBoxTest, ShownRowsLeaveEveryWidgetWholeAndApart)
{
  for (int style : {0, 1})
  {
    SCOPED_TRACE(style);
    TestSliderBox box(style);
    addRow(box, QStringLiteral("Pan:"), -180, 180);
    addRow(box, QStringLiteral("Tilt:"), -30, 90);
    addRow(box, QStringLiteral("Zoom:"), 0, 100);
    box.adjustSize();
    box.show();
    QApplication::processEvents();

    // Three rows of four widgets make 12. Only direct children are taken, so parts inside a slider
    // or button are not counted.
    QList<QWidget *> widgets = box.findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    ASSERT_EQ(widgets.size(), 12);
    for (QWidget *widget : widgets)
    {
      SCOPED_TRACE(widget->metaObject()->className());
      EXPECT_TRUE(box.rect().contains(widget->geometry()));
      // Texts are never cut: every label and button has its full width.
      if (qobject_cast<QLabel *>(widget) != nullptr ||
          qobject_cast<OvQToolButton *>(widget) != nullptr)
      {
        EXPECT_GE(widget->width(), widget->sizeHint().width());
      }
      // Each widget is compared with each other one, so a single shared pixel between any two in
      // the box fails the test.
      for (QWidget *other : widgets)
      {
        if (other != widget)
        {
          EXPECT_FALSE(widget->geometry().intersects(other->geometry()));
        }
      }
    }
  }
}

// Each step of a held "-" or "+" button, and each page of a slider held on
// its groove, is a new value (a camera or audio command in the boxes built
// on this one). Once the mouse release cannot reach the control, it stops:
// a modal box takes the input, another window is activated, or the box is
// hidden. The release that comes later changes nothing either. A handle
// held for a drag is let go the same way.
TEST(FeedbackSliderBoxTest, AHeldStepButtonOrSliderStopsWhenItsReleaseCannotCome)
{
  TestSliderBox box;
  // The wide range leaves room for many steps, so a control that stops has been stopped and has
  // not run into an end of the range.
  addRow(box, QStringLiteral("Pan:"), 0, 1000);
  OvQFeedbackSlider *slider = box.slider(0);
  OvQToolButton *minus = buttonAt(box.grid(), 1, 5);
  OvQToolButton *plus = buttonAt(box.grid(), 1, 7);
  ASSERT_NE(minus, nullptr);
  ASSERT_NE(plus, nullptr);
  // A page of one, so that the groove has pages to go when the hold ends.
  slider->setPageStep(1);
  box.resize(300, 60);
  box.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
  // The handle stands at the left when the value is 0, so a point 3 pixels from the right edge
  // lies on the groove, far from it.
  const QPoint grooveEnd(slider->width() - 3, slider->height() / 2);

  struct Control
  {
    const char *what;
    QWidget *widget;
    QPoint at;
    int startValue;
    bool isStepping;
    std::function<bool()> isDown;
  };
  const auto isSliderDown = [&] { return slider->isSliderDown(); };
  // The buttons start at 500 so that both directions are open. The slider starts at 0, which puts
  // its handle at the left edge: the press at x = 4 takes hold of it, and the press at the far end
  // pages towards the mouse. A held handle does not step by itself.
  const Control controls[] = {
      {"the minus button", minus, minus->rect().center(), 500, true, [&] { return minus->isDown(); }},
      {"the plus button", plus, plus->rect().center(), 500, true, [&] { return plus->isDown(); }},
      {"the slider held on its groove", slider, grooveEnd, 0, true, isSliderDown},
      {"the slider's handle", slider, QPoint(4, slider->height() / 2), 0, false, isSliderDown},
  };
  QSignalSpy handleReleases(slider, &QSlider::sliderReleased);
  QWidget other;
  other.resize(100, 40);
  const std::vector<HeldControlEnd> ends = heldControlEnds(&box, &other);
  for (const Control &control : controls)
  {
    for (const HeldControlEnd &end : ends)
    {
      SCOPED_TRACE(std::string(control.what) + " when " + end.what);
      box.activateWindow();
      // The previous round may have hidden the box or given the activation to the other window, so
      // each round starts from an active box.
      ASSERT_TRUE(QTest::qWaitForWindowActive(&box));
      slider->setValue(control.startValue);
      // Cleared just before the press, so the count at the end of the round belongs to this hold
      // alone.
      handleReleases.clear();
      QTest::mousePress(control.widget, Qt::LeftButton, Qt::NoModifier, control.at);
      // Held: it steps on by itself.
      if (control.isStepping)
        ASSERT_TRUE(processEventsUntil([&] { return std::abs(slider->value() - control.startValue) >= 2; }));
      else
        ASSERT_TRUE(control.isDown());

      int whenEnded = -1;
      int afterwards = -1;
      // Starts as true so that the check below fails if the callback never runs. The two values
      // would not show this, as both would still be -1 and equal.
      bool isDownMeanwhile = true;
      // The callback runs while the interruption is in force. It notes the value, lets four repeat
      // intervals pass and reads it again, so a control that went on stepping would show a
      // difference.
      ASSERT_TRUE(end.end([&] {
        whenEnded = slider->value();
        letIntervalsPass(plus->autoRepeatInterval(), 4);
        afterwards = slider->value();
        isDownMeanwhile = control.isDown();
      }));
      EXPECT_EQ(afterwards, whenEnded);
      EXPECT_FALSE(isDownMeanwhile);
      // The interruption is over by now, and the control must not take up its stepping again
      // although the mouse button has not been released yet.
      letIntervalsPass(plus->autoRepeatInterval(), 2);
      EXPECT_EQ(slider->value(), whenEnded);
      QTest::mouseRelease(control.widget, Qt::LeftButton, Qt::NoModifier, control.at);
      EXPECT_EQ(slider->value(), whenEnded);
      // A dragged handle reports its release once, when the hold is broken, and the late mouse
      // release adds no second one. Buttons and groove presses never held the handle, so they
      // report none.
      EXPECT_EQ(handleReleases.count(), control.isStepping ? 0 : 1);
    }
  }
}

#include "OvQFeedbackSliderBoxTest.moc"
