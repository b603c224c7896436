/*
 * Shows a horizontal slider with its current value above and its limits below, the value text
 * starting at the handle's left edge. A value change sets the text and then the indent, which
 * comes from the handle rectangle the style reports. Resizing and showing redo the indent alone,
 * since the handle can move without a new value.
 */
#include "OvQLabelSlider.h"

#include "OvQAssert.h"
#include "OvQLabel.h"
#include "OvQSlider.h"

#include <QGridLayout>
#include <QSpacerItem>
#include <QStyle>
#include <QStyleOptionSlider>

namespace {

/// The slider's handle rectangle in the slider's own coordinates.
QRect handleRect(const QSlider *slider)
{
  // QSlider's own initStyleOption() is protected, so the option is filled from public getters. It
  // must describe the slider as it is painted, or the style would report the handle in another
  // place.
  QStyleOptionSlider option;
  option.initFrom(slider);
  option.subControls = QStyle::SC_None;
  option.activeSubControls = QStyle::SC_None;
  option.orientation = slider->orientation();
  option.minimum = slider->minimum();
  option.maximum = slider->maximum();
  option.tickPosition = slider->tickPosition();
  option.tickInterval = slider->tickInterval();
  // True when the minimum is at the right or the bottom. A plain horizontal slider gives false !=
  // false, so false, left to right, and false != true, so true, right to left. The direction comes
  // from initFrom(), which must therefore run first.
  option.upsideDown = (slider->orientation() == Qt::Horizontal)
                        ? (slider->invertedAppearance() != (option.direction == Qt::RightToLeft))
                        : (!slider->invertedAppearance());
  // The position the handle is drawn at; it can differ from the value during a drag when tracking
  // is off.
  option.sliderPosition = slider->sliderPosition();
  option.sliderValue = slider->value();
  option.singleStep = slider->singleStep();
  option.pageStep = slider->pageStep();
  if (slider->orientation() == Qt::Horizontal)
    option.state |= QStyle::State_Horizontal;
  return slider->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle,
                                         slider);
}

} // namespace

OvQLabelSlider::OvQLabelSlider(int minValue, int maxValue, int pageStep, int value,
                               Qt::Orientation, QWidget *parent, const char *name)
  : QWidget(parent),
    myIsMinMaxLabelsShown(true),
    myIsCurrentLabelShown(true)
{
  if (name != nullptr)
    setObjectName(QString::fromLatin1(name));
  setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Preferred);

  QGridLayout *grid = new QGridLayout(this);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setSpacing(0);
  // Room for the value text beyond the slider's right end.
  grid->addItem(new QSpacerItem(30, 0, QSizePolicy::Minimum, QSizePolicy::Minimum), 1, 2);
  grid->setColumnStretch(0, 3);

  myCurrentLabel = new OvQLabel(this, "currentLabel");
  myCurrentLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  myCurrentLabel->setMargin(0);
  // Spans all three columns, so the text can run on past the slider's end when the handle is far
  // right.
  grid->addWidget(myCurrentLabel, 0, 0, 1, 3);

  mySlider = new OvQSlider(minValue, maxValue, pageStep, value, Qt::Horizontal, this, "slider");
  // With tracking on, valueChanged() comes during a drag too, so the text moves along with the
  // handle.
  mySlider->setTracking(true);
  mySlider->setFocusPolicy(Qt::StrongFocus);
  connect(mySlider, &QSlider::valueChanged, this, &OvQLabelSlider::handleValueChanged);
  grid->addWidget(mySlider, 1, 0, 1, 2);

  myMinLabel = new OvQLabel(this, "minLabel");
  myMinLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  myMinLabel->setMargin(0);
  myMinLabel->setText(QStringLiteral("%1").arg(minValue));
  grid->addWidget(myMinLabel, 2, 0);

  myMaxLabel = new OvQLabel(this, "maxLabel");
  myMaxLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  myMaxLabel->setText(QStringLiteral("%1").arg(maxValue));
  myMaxLabel->setMargin(0);
  grid->addWidget(myMaxLabel, 2, 1);

  // The slider got its value before the connect, so the first text is set by hand. It is read back
  // from the slider, which keeps its value within its limits.
  handleValueChanged(mySlider->value());
}

OvQLabelSlider::~OvQLabelSlider() = default;

QString OvQLabelSlider::getMinLabelText() const
{
  return myMinLabel != nullptr ? myMinLabel->text() : QString();
}

QString OvQLabelSlider::getMaxLabelText() const
{
  return myMaxLabel != nullptr ? myMaxLabel->text() : QString();
}

bool OvQLabelSlider::isMinMaxLabelsShown() const
{
  return myIsMinMaxLabelsShown;
}

bool OvQLabelSlider::isCurrentLabelShown() const
{
  return myIsCurrentLabelShown;
}

void OvQLabelSlider::setMinMaxLabels(const QString &minText, const QString &maxText)
{
  // Only the texts change, not the range: "Low" and "High" can stand under a slider from 0 to 100.
  myMinLabel->setText(minText);
  myMinLabel->adjustSize();
  myMaxLabel->setText(maxText);
  myMaxLabel->adjustSize();
  updateGeometry();
}

void OvQLabelSlider::setMinMaxLabelsShown(bool isShown)
{
  myMinLabel->setVisible(isShown);
  myMaxLabel->setVisible(isShown);
}

void OvQLabelSlider::setCurrentLabelShown(bool isShown)
{
  if (isShown)
  {
    // Shown first, because handleValueChanged() skips a hidden label; the call then catches up on
    // changes made while it was hidden.
    myCurrentLabel->show();
    handleValueChanged(mySlider->value());
    myCurrentLabel->adjustSize();
  }
  else
  {
    myCurrentLabel->resize(0, 0);
    myCurrentLabel->hide();
  }
  updateGeometry();
}

void OvQLabelSlider::handleValueChanged(int value)
{
  if (!OVQ_ASSERT((myCurrentLabel != NULL) && (mySlider != NULL)))
    return;
  // Not the same as !isVisible(): a label whose parent is not shown yet is not hidden, so the
  // constructor's first call still sets the text.
  if (myCurrentLabel->isHidden())
    return;
  myCurrentLabel->setText(QStringLiteral("%1").arg(value));
  updateCurrentLabelIndent();
}

void OvQLabelSlider::updateCurrentLabelIndent()
{
  if (myCurrentLabel == nullptr || mySlider == nullptr)
    return;
  // Label and slider both start in column 0 of a grid without margins, so the slider's x serves as
  // the label's: a handle at 40 starts the text 40 pixels in.
  myCurrentLabel->setIndent(handleRect(mySlider).left());
}

void OvQLabelSlider::resizeEvent(QResizeEvent *event)
{
  QWidget::resizeEvent(event);
  updateCurrentLabelIndent();
}

void OvQLabelSlider::showEvent(QShowEvent *event)
{
  // Earlier indents may have been worked out before the layout gave the slider its final width.
  updateCurrentLabelIndent();
  QWidget::showEvent(event);
}
