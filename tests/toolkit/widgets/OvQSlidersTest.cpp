/*
 * Tests a slider with an extra marker for a reported value, a slider with texts for its ends and
 * its value, and a combo box with a label. Sizes and places are read only after the widget is
 * shown and the events are processed, because layouts and resize events take effect then. A probe
 * subclass exposes the marker's protected fields and counts paintings, while the labels are found
 * by object name. Values out of range and an empty range are checked through the messages that Qt
 * receives.
 */
#include "OvQComboBox.h"
#include "OvQFeedbackSlider.h"
#include "OvQLabel.h"
#include "OvQLabelComboBox.h"
#include "OvQLabelSlider.h"
#include "OvQSlider.h"

#include "QtMessageCapture.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QBoxLayout>
#include <QImage>
#include <QLineEdit>
#include <QPaintEvent>
#include <QStyle>
#include <QStyleOptionSlider>

namespace {

/// Reads the marker's place and counts the paintings.
class ProbeFeedbackSlider : public OvQFeedbackSlider
{
public:
  using OvQFeedbackSlider::OvQFeedbackSlider;

  // The place is the marker's x in widget pixels, the value is in slider units; tests compare the
  // two through the formula below.
  int feedbackPos() const { return myFeedbackPos; }
  int feedbackValue() const { return myFeedbackValue; }
  // Asks the style for the handle's width, since it differs between styles. Places worked out from
  // it hold under whichever style is running.
  int handleWidth() const
  {
    QStyleOptionSlider option;
    initStyleOption(&option);
    return style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this).width();
  }
  int paints = 0;

protected:
  void paintEvent(QPaintEvent *event) override
  {
    ++paints;
    OvQFeedbackSlider::paintEvent(event);
  }
};

// qRgb gives an opaque colour, as pixel() does for an RGB32 image, so whole values can be
// compared.
const QRgb BLUE = qRgb(0, 0, 255);

/// Puts the application's layout direction back after a test.
class SlidersLayoutDirectionGuard
{
public:
  SlidersLayoutDirectionGuard() : myDirection(QApplication::layoutDirection()) {}
  // Runs also when a failed ASSERT leaves the test early, so a mirrored layout cannot leak into
  // later tests.
  ~SlidersLayoutDirectionGuard() { QApplication::setLayoutDirection(myDirection); }

private:
  Qt::LayoutDirection myDirection;
};

// Searches deeper levels too and returns null when no child has the name.
QWidget *child(QWidget *parent, const char *name)
{
  return parent->findChild<QWidget *>(QString::fromLatin1(name));
}

} // namespace

TEST(OvQFeedbackSliderTest, MarkerStandsWhereTheHandleCentreWouldBe)
{
  ProbeFeedbackSlider slider(0, 100, 10, 20);
  EXPECT_EQ(Qt::Horizontal, slider.orientation());
  EXPECT_EQ(QSlider::TicksBelow, slider.tickPosition());
  EXPECT_EQ(10, slider.tickInterval());
  // The marker starts at 100 and not at the 20 passed to the constructor.
  EXPECT_EQ(100, slider.feedbackValue());
  slider.resize(211, 40);
  slider.show();
  QApplication::processEvents();
  const int handle = slider.handleWidth();
  ASSERT_GT(handle, 0);

  slider.setFeedbackValue(50);
  // The handle's centre travels from half a handle to the width less half a handle. With a handle
  // 11 wide, the travel is 211 - 11 = 200, so the value 50 gives 5.5 + 100, cut to 105, which is
  // also 211 / 2.
  EXPECT_EQ(int(handle * 0.5 + 50.0 * (211 - handle) / 100), slider.feedbackPos());
  EXPECT_LE(qAbs(slider.feedbackPos() - 211 / 2), 1);
  slider.setFeedbackValue(0);
  EXPECT_EQ(int(handle * 0.5), slider.feedbackPos());
  slider.setFeedbackValue(100);
  // At the maximum the whole travel is added: with a handle of 11, 5.5 + 200 is cut to 205.
  EXPECT_EQ(int(handle * 0.5 + (211 - handle)), slider.feedbackPos());

  // A resize moves the marker with the travel.
  slider.setFeedbackValue(50);
  // No value is set after this, so the resize itself has to work out the place again. With a
  // handle of 11 the travel is now 400, and the value 50 stands at 205.
  slider.resize(411, 40);
  QApplication::processEvents();
  EXPECT_EQ(int(handle * 0.5 + 50.0 * (411 - handle) / 100), slider.feedbackPos());
}

TEST(OvQFeedbackSliderTest, MarkerIsABlueBarOverTheLowerHalf)
{
  ProbeFeedbackSlider slider(0, 100, 10, 0);
  slider.resize(201, 40);
  slider.show();
  QApplication::processEvents();
  slider.setFeedbackValue(70);
  const int p = slider.feedbackPos();
  // Converted to a fixed format so that the comparison does not depend on what the platform grabs.
  const QImage image = slider.grab().toImage().convertToFormat(QImage::Format_RGB32);
  // The widget is 40 high, so row 30 lies inside the lower half, rows 20 to 39. The bar is three
  // pixels wide, from p - 1 to p + 1, and the checks just outside it, at p - 2, p + 2 and row 19,
  // fix its edges.
  const int y = 30;
  EXPECT_EQ(BLUE, image.pixel(p - 1, y));
  EXPECT_EQ(BLUE, image.pixel(p, y));
  EXPECT_EQ(BLUE, image.pixel(p + 1, y));
  EXPECT_EQ(BLUE, image.pixel(p, 39));
  EXPECT_EQ(BLUE, image.pixel(p, 20));
  EXPECT_NE(BLUE, image.pixel(p - 2, y));
  EXPECT_NE(BLUE, image.pixel(p + 2, y));
  EXPECT_NE(BLUE, image.pixel(p, 19));
}

TEST(OvQFeedbackSliderTest, ValuesOutsideTheRangeAreClampedAndReportedAndRepeatsDoNotRepaint)
{
  ProbeFeedbackSlider slider(0, 100, 10, 0);
  slider.resize(200, 40);
  slider.show();
  QApplication::processEvents();
  {
    // The messages are caught to check that each bad value is reported with the condition it
    // broke, as well as moved to the nearer end of the range.
    QtMessageCapture capture;
    slider.setFeedbackValue(150);
    EXPECT_TRUE(capture.contains("maxValue() >= v"));
    EXPECT_EQ(100, slider.feedbackValue());
    slider.setFeedbackValue(-5);
    EXPECT_TRUE(capture.contains("minValue() <= v"));
    EXPECT_EQ(0, slider.feedbackValue());
  }
  const int before = slider.paints;
  slider.setFeedbackValue(30);
  // No events are processed in between, so the marker must be painted inside the call. The same
  // value again must return without painting.
  EXPECT_EQ(before + 1, slider.paints);
  slider.setFeedbackValue(30);
  EXPECT_EQ(before + 1, slider.paints);
}

TEST(OvQFeedbackSliderTest, AnEmptyRangeIsReportedAndLeavesTheMarkerAtZero)
{
  QtMessageCapture capture;
  // Minimum and maximum are both 5, so the range the place is divided by is zero. The slider has
  // to report this and keep the place at 0.
  ProbeFeedbackSlider slider(5, 5, 1, 5);
  slider.resize(100, 30);
  slider.show();
  QApplication::processEvents();
  const int afterShow = capture.count("range != 0");
  // Only a lower bound, because the first show may work out the place more than once. From here
  // on, one resize and one show each add exactly one message.
  EXPECT_GE(afterShow, 1);
  slider.resize(150, 30);
  QApplication::processEvents();
  EXPECT_EQ(afterShow + 1, capture.count("range != 0"));
  slider.hide();
  slider.show();
  QApplication::processEvents();
  EXPECT_EQ(afterShow + 2, capture.count("range != 0"));
  EXPECT_EQ(0, slider.feedbackPos());
}

TEST(OvQFeedbackSliderTest, SizeHintIsNarrow)
{
  ProbeFeedbackSlider slider(0, 10, 1, 0);
  const QSize hint = slider.sizeHint();
  // The hint must be narrower than that of a plain QSlider but at least 50 wide, with at least 5
  // pixels of height beyond the style's slider thickness.
  EXPECT_LT(hint.width(), QSlider(Qt::Horizontal).sizeHint().width());
  EXPECT_GE(hint.width(), 50);
  EXPECT_GE(hint.height(), slider.style()->pixelMetric(QStyle::PM_SliderThickness) + 5);
}

TEST(OvQLabelSliderTest, EndsBelowAndTheValueAboveTheHandle)
{
  // Qt::Vertical is passed, yet the slider inside must still be horizontal.
  OvQLabelSlider labelled(0, 500, 50, 100, Qt::Vertical);
  OvQSlider *slider = labelled.getSlider();
  ASSERT_NE(nullptr, slider);
  EXPECT_EQ(Qt::Horizontal, slider->orientation());
  EXPECT_TRUE(slider->hasTracking());
  EXPECT_EQ(Qt::StrongFocus, slider->focusPolicy());
  labelled.resize(400, 80);
  labelled.show();
  QApplication::processEvents();

  QLabel *minLabel = qobject_cast<QLabel *>(child(&labelled, "minLabel"));
  QLabel *maxLabel = qobject_cast<QLabel *>(child(&labelled, "maxLabel"));
  QLabel *current = qobject_cast<QLabel *>(child(&labelled, "currentLabel"));
  ASSERT_NE(nullptr, minLabel);
  ASSERT_NE(nullptr, maxLabel);
  ASSERT_NE(nullptr, current);
  EXPECT_EQ("0", labelled.getMinLabelText());
  EXPECT_EQ("500", labelled.getMaxLabelText());
  EXPECT_EQ("100", current->text());

  // y grows downwards, so a smaller y means the value text is above the slider and a larger one
  // puts the end texts below it.
  EXPECT_LT(current->y(), slider->y());
  EXPECT_GT(minLabel->y(), slider->y());
  EXPECT_EQ(minLabel->y(), maxLabel->y());
  EXPECT_EQ(0, minLabel->x());
  EXPECT_TRUE(minLabel->alignment() & Qt::AlignLeft);
  EXPECT_TRUE(maxLabel->alignment() & Qt::AlignRight);
  // The maximum ends under the slider's right end, with room for the value
  // text to its right.
  EXPECT_EQ(slider->geometry().right(), maxLabel->geometry().right());
  EXPECT_GE(labelled.width() - slider->width(), 30);

  // The value text travels with the handle, also while it is dragged.
  const int indentAt100 = current->indent();
  // The text is moved by the label's indent, not by moving the label, so a higher value must give
  // a larger indent.
  slider->setValue(400);
  EXPECT_EQ("400", current->text());
  EXPECT_GT(current->indent(), indentAt100);
  // With tracking on, the value follows the handle before it is let go, so the text must read 250
  // while the slider is still down.
  slider->setSliderDown(true);
  slider->setSliderPosition(250);
  EXPECT_EQ("250", current->text());
  slider->setSliderDown(false);
  slider->setValue(0);
  // At the minimum the text stands at the far left, and the indent must not go below zero.
  EXPECT_EQ(0, current->indent());
}

TEST(OvQLabelSliderTest, AHiddenValueLabelIsLeftAloneAndUpdatedWhenShownAgain)
{
  OvQLabelSlider labelled(0, 10, 1, 3);
  labelled.resize(200, 60);
  labelled.show();
  QApplication::processEvents();
  QLabel *current = qobject_cast<QLabel *>(child(&labelled, "currentLabel"));
  ASSERT_NE(nullptr, current);

  labelled.setCurrentLabelShown(false);
  EXPECT_TRUE(current->isHidden());
  EXPECT_EQ(QSize(0, 0), current->size());
  labelled.getSlider()->setValue(7);
  // The slider is at 7, but the hidden label keeps its old text and is not updated.
  EXPECT_EQ("3", current->text());
  EXPECT_TRUE(labelled.isCurrentLabelShown());

  // Showing the label again must read the slider's present value, or the stale 3 would appear.
  labelled.setCurrentLabelShown(true);
  EXPECT_FALSE(current->isHidden());
  EXPECT_EQ("7", current->text());
}

TEST(OvQLabelSliderTest, EndTextsCanBeReplacedAndHidden)
{
  OvQLabelSlider labelled(0, 10, 1, 0);
  labelled.setMinMaxLabels("slow", "fast");
  EXPECT_EQ("slow", labelled.getMinLabelText());
  EXPECT_EQ("fast", labelled.getMaxLabelText());
  labelled.setMinMaxLabelsShown(false);
  EXPECT_TRUE(child(&labelled, "minLabel")->isHidden());
  EXPECT_TRUE(child(&labelled, "maxLabel")->isHidden());
  EXPECT_TRUE(labelled.isMinMaxLabelsShown());
  labelled.setMinMaxLabelsShown(true);
  EXPECT_FALSE(child(&labelled, "minLabel")->isHidden());
}

TEST(OvQLabelComboBoxTest, LabelBesideAboveOrMirrored)
{
  struct Case
  {
    const char *what;
    bool isHorizontal;
    Qt::LayoutDirection direction;
  };
  const Case cases[] = {
    {"beside", true, Qt::LeftToRight},
    {"above", false, Qt::LeftToRight},
    {"beside, right to left", true, Qt::RightToLeft},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.what);
    // Declared before the box, so the box is destroyed first and the layout direction is put back
    // after it, once per case.
    SlidersLayoutDirectionGuard guard;
    QApplication::setLayoutDirection(c.direction);
    OvQLabelComboBox box("&Level:", nullptr, "levelBox", c.isHorizontal);
    box.insertItem("Terse");
    box.show();
    QApplication::processEvents();
    OvQLabel *label = box.getLabel();
    OvQComboBox *combo = box.getComboBox();
    ASSERT_NE(nullptr, label);
    ASSERT_NE(nullptr, combo);
    EXPECT_EQ("lbl", label->objectName());
    EXPECT_EQ("cb", combo->objectName());
    EXPECT_EQ(combo, label->buddy());
    EXPECT_EQ(QSizePolicy::Fixed, box.sizePolicy().horizontalPolicy());
    EXPECT_EQ(QSizePolicy::Fixed, box.sizePolicy().verticalPolicy());
    EXPECT_EQ(box.getSpacing(), box.spacing());
    // The gap is as wide as one space in the box's font, so it grows and shrinks with the font.
    EXPECT_EQ(box.fontMetrics().horizontalAdvance(" "), box.getSpacing());
    if (!c.isHorizontal)
      EXPECT_LT(label->geometry().bottom(), combo->y());
    else if (c.direction == Qt::LeftToRight)
      EXPECT_LT(label->geometry().right(), combo->x());
    else
      EXPECT_GT(label->x(), combo->geometry().right());
  }
}

TEST(OvQLabelComboBoxTest, ForwardsToTheComboBox)
{
  OvQLabelComboBox box("Type");
  EXPECT_FALSE(box.editable());
  EXPECT_EQ(nullptr, box.lineEdit());
  box.insertItem("second");
  // The index 0 puts this entry in front of "second"; calls without an index append.
  box.insertItem("first", 0);
  QPixmap pixmap(4, 4);
  pixmap.fill(Qt::green);
  box.insertItem(pixmap, "third");
  // An entry with a picture only still takes a row, and its text is empty.
  box.insertItem(pixmap);
  ASSERT_EQ(4, box.getComboBox()->count());
  EXPECT_EQ("first", box.text(0));
  EXPECT_EQ("second", box.text(1));
  EXPECT_EQ("third", box.text(2));
  EXPECT_FALSE(box.getComboBox()->itemIcon(2).isNull());
  EXPECT_EQ(QString(), box.text(3));

  box.setCurrentItem(2);
  EXPECT_EQ(2, box.currentItem());
  EXPECT_EQ("third", box.currentText());
  // In a box that cannot be edited, setting the text selects the entry that has it, here row 1.
  box.setCurrentText("second");
  EXPECT_EQ(1, box.currentItem());
  box.removeItem(0);
  EXPECT_EQ("second", box.text(0));

  OvQLabelComboBox editable("Name", true);
  EXPECT_TRUE(editable.editable());
  ASSERT_NE(nullptr, editable.lineEdit());
  // No entry has this text, so it can only come back from the edit line.
  editable.setCurrentText("typed");
  EXPECT_EQ("typed", editable.currentText());
  QLineEdit *own = new QLineEdit;
  // The combo box takes ownership of the line edit, so the test does not delete it, and own must
  // not be used once the box stops being editable.
  editable.setLineEdit(own);
  EXPECT_EQ(own, editable.lineEdit());
  editable.setEditable(false);
  EXPECT_FALSE(editable.editable());
}
