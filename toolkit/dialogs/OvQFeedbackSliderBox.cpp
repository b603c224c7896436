/*
 * Lays out slider rows in a grid and passes reported values on to them. addSlider() makes a row's
 * widgets, ties both buttons to the slider's line steps and stores them in a record; the index it
 * returns is the record's place in the list, by which slider(), isSliderEnabled() and
 * setSliderEnabled() find the row. Values arrive in two ways: setSliderFeedback() may move the
 * handle with its signal, while resetSlider() moves it silently.
 */
#include "OvQFeedbackSliderBox.h"

#include "OvQAssert.h"
#include "OvQFeedbackSlider.h"
#include "OvQHeldButtonWatcher.h"
#include "OvQLabel.h"
#include "OvQToolButton.h"

#include <QGridLayout>
#include <QSignalBlocker>

namespace {
constexpr int LABEL_COLUMN = 0;
constexpr int GAP_COLUMN = 1;
constexpr int MINUS_COLUMN = 5;
constexpr int SLIDER_COLUMN = 6;
constexpr int PLUS_COLUMN = 7;
constexpr int COLUMN_COUNT = 8;
constexpr int LAYOUT_MARGIN = 3;
constexpr int SLIDER_COLUMN_STRETCH = 3;
constexpr int ROW_GAP_HEIGHT = 4;
}

OvQFeedbackSliderBox::OvQFeedbackSliderBox(int layoutStyle, QWidget *parent, const char *name,
                                           Qt::WindowFlags flags)
  : QWidget(parent, flags), myLayoutStyle(layoutStyle), myLayout(new QGridLayout(this)),
    myLabelWidth(0), myHeldControls(new OvQHeldButtonWatcher(this))
{
  if (name != nullptr)
    setObjectName(QString::fromLatin1(name));
  myLayout->setContentsMargins(LAYOUT_MARGIN, LAYOUT_MARGIN, LAYOUT_MARGIN, LAYOUT_MARGIN);
  // The grid starts as one (empty) row of eight columns; the first slider
  // goes to the row after it.
  myLayout->setRowMinimumHeight(0, 0);
  myLayout->setColumnMinimumWidth(COLUMN_COUNT - 1, 0);
  myLayout->setColumnStretch(SLIDER_COLUMN, SLIDER_COLUMN_STRETCH);
  if (myLayoutStyle == 1)
  {
    myLayout->setSpacing(1);
    myLayout->setColumnMinimumWidth(GAP_COLUMN, 1);
  }
  else
  {
    myLayout->setSpacing(0);
    myLayout->setColumnMinimumWidth(GAP_COLUMN, 3);
  }
}

OvQFeedbackSliderBox::~OvQFeedbackSliderBox()
{
  // The records are plain structs without a parent, so they are deleted here; their widgets are
  // left to QWidget's destructor, which deletes the box's children.
  qDeleteAll(mySliderInfo);
  mySliderInfo.clear();
}

int OvQFeedbackSliderBox::getLabelWidth() const
{
  return myLabelWidth;
}

void OvQFeedbackSliderBox::setMinLabelWidth(int width)
{
  if (!OVQ_ASSERT(myLayout != NULL))
    return;
  myLayout->setColumnMinimumWidth(LABEL_COLUMN, width);
}

void OvQFeedbackSliderBox::setSliderFeedback(QSlider *slider, int value)
{
  if (slider == nullptr)
    return;
  if (isSliderValueUpdated(slider))
    slider->setValue(value);
  if (OvQFeedbackSlider *feedbackSlider = qobject_cast<OvQFeedbackSlider *>(slider))
    feedbackSlider->setFeedbackValue(value);
}

void OvQFeedbackSliderBox::resetSlider(QSlider *slider)
{
  if (slider == nullptr)
    return;
  // Holds back the slider's signals until the method returns, so the receiver given to addSlider()
  // does not take a reset for a change by the operator.
  const QSignalBlocker blocker(slider);
  slider->setValue(slider->minimum());
  if (OvQFeedbackSlider *feedbackSlider = qobject_cast<OvQFeedbackSlider *>(slider))
    feedbackSlider->setFeedbackValue(slider->minimum());
}

int OvQFeedbackSliderBox::addSlider(const QString &labelText, const QIcon &minusIconSet,
                                    const QIcon &plusIconSet, const QString &minusText,
                                    const QString &plusText, int minimum, int maximum,
                                    QObject *receiver, const char *member)
{
  if (!OVQ_ASSERT(myLayout != NULL))
    return -1;

  // The grid's row count is the next free row, because the gap set further down counts as a row
  // too. In style 1 the sliders land on rows 1, 3 and 5 with gaps on 2 and 4; in style 0 the first
  // slider takes row 1, its buttons row 2, the gap row 3, and the next slider row 4.
  int row = myLayout->rowCount();

  OvQLabel *label = new OvQLabel(labelText, this);
  myLayout->addWidget(label, row, LABEL_COLUMN);

  // The page step is an integer division: -180 to 180 gives 360 / 10 = 36, and 0 to 95 gives 9.
  OvQFeedbackSlider *slider =
    new OvQFeedbackSlider(minimum, maximum, (maximum - minimum) / 10, minimum, this);
  QString sliderName = labelText;
  if (sliderName.endsWith(QLatin1Char(':')))
    sliderName.chop(1);
  slider->setObjectName(sliderName);
  slider->setFocusPolicy(Qt::StrongFocus);
  slider->setTickPosition(QSlider::NoTicks);

  if (myLayoutStyle == 0)
  {
    myLayout->addWidget(slider, row, MINUS_COLUMN, 1, PLUS_COLUMN - MINUS_COLUMN + 1);
    ++row;
  }
  else if (myLayoutStyle == 1)
  {
    myLayout->addWidget(slider, row, SLIDER_COLUMN);
  }
  else
  {
    // No place for it in an unknown style: kept out of sight rather than
    // drawn over the label in the box's corner.
    slider->hide();
  }

  OvQToolButton *minusButton = new OvQToolButton(this);
  if (minusIconSet.isNull())
    minusButton->setText(minusText);
  else
    minusButton->setIconSet(minusIconSet);
  minusButton->setAutoRaise(true);
  minusButton->setAutoRepeat(true);
  // An auto-repeating button emits pressed() again and again while it is held, so this one
  // connection serves both a single click and a long hold.
  connect(minusButton, &QAbstractButton::pressed, slider, &OvQSlider::subtractLineStep);
  myLayout->addWidget(minusButton, row, MINUS_COLUMN);

  OvQToolButton *plusButton = new OvQToolButton(this);
  if (plusIconSet.isNull())
    plusButton->setText(plusText);
  else
    plusButton->setIconSet(plusIconSet);
  plusButton->setAutoRaise(true);
  plusButton->setAutoRepeat(true);
  connect(plusButton, &QAbstractButton::pressed, slider, &OvQSlider::addLineStep);
  myLayout->addWidget(plusButton, row, PLUS_COLUMN);

  // Each step of a held button, and each page of a slider held on its
  // groove, is a new value: none is taken once the release cannot come.
  myHeldControls->watch(minusButton);
  myHeldControls->watch(plusButton);
  myHeldControls->watch(slider);

  // A small empty gap before the next row's slider.
  myLayout->setRowMinimumHeight(row + 1, ROW_GAP_HEIGHT);

  // Connected once the slider has its starting value, so adding a row calls no slot. The member is
  // a SLOT() string, which needs the string form of connect().
  if (receiver != nullptr && member != nullptr)
    connect(slider, SIGNAL(valueChanged(int)), receiver, member);

  label->setBuddy(slider);
  // No layout pass has sized the label yet, so it is brought to its preferred size before its
  // width is measured.
  label->adjustSize();
  myLabelWidth = qMax(myLabelWidth, label->width());

  OvQFeedbackSliderInfo *info = new OvQFeedbackSliderInfo;
  info->myIsEnabled = true;
  info->myLabel = label;
  info->myMinusButton = minusButton;
  info->myPlusButton = plusButton;
  info->mySlider = slider;
  // Taken before the append, so it is the new record's own index: the third slider gets 2, though
  // in style 1 it sits on grid row 5.
  const int index = static_cast<int>(mySliderInfo.count());
  mySliderInfo.append(info);
  return index;
}

OvQFeedbackSlider *OvQFeedbackSliderBox::slider(int index)
{
  if (!OVQ_ASSERT((index >= 0) && (index < (int) mySliderInfo.count())))
    return nullptr;
  OvQFeedbackSliderInfo *sliderInfo = mySliderInfo.at(index);
  if (!OVQ_ASSERT(sliderInfo != NULL))
    return nullptr;
  return sliderInfo->mySlider;
}

bool OvQFeedbackSliderBox::isSliderEnabled(int index)
{
  // -1 is what addSlider() returns on failure, so a stored index can be passed on without tripping
  // the assertion below.
  if (index == -1)
    return false;
  if (!OVQ_ASSERT((index >= 0) && (index < (int) mySliderInfo.count())))
    return false;
  OvQFeedbackSliderInfo *sliderInfo = mySliderInfo.at(index);
  if (!OVQ_ASSERT(sliderInfo != NULL))
    return false;
  return sliderInfo->myIsEnabled;
}

void OvQFeedbackSliderBox::setSliderEnabled(int index, bool isEnabled)
{
  if (index == -1)
    return;
  if (!OVQ_ASSERT((index >= 0) && (index < (int)mySliderInfo.count())))
    return;
  OvQFeedbackSliderInfo *sliderInfo = mySliderInfo.at(index);
  if (!OVQ_ASSERT(sliderInfo != NULL))
    return;
  // isSliderEnabled() answers from this flag and not from the widgets, so disabling the whole box
  // does not change its answer.
  sliderInfo->myIsEnabled = isEnabled;
  sliderInfo->myLabel->setEnabled(isEnabled);
  sliderInfo->myMinusButton->setEnabled(isEnabled);
  sliderInfo->myPlusButton->setEnabled(isEnabled);
  sliderInfo->mySlider->setEnabled(isEnabled);
  if (!isEnabled)
    resetSlider(sliderInfo->mySlider);
}
