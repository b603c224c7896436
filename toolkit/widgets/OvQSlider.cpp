/*
 * Sets up a QSlider in one constructor call and moves it by single steps through triggerAction(),
 * which keeps the result within the range.
 */
#include "OvQSlider.h"

OvQSlider::OvQSlider(QWidget *parent, const char *name) : QSlider(parent)
{
  setObjectName(QString::fromLatin1(name));
}

OvQSlider::OvQSlider(Qt::Orientation orientation, QWidget *parent, const char *name)
  : QSlider(orientation, parent)
{
  setObjectName(QString::fromLatin1(name));
}

OvQSlider::OvQSlider(int minValue, int maxValue, int pageStep, int value,
                     Qt::Orientation orientation, QWidget *parent, const char *name)
  : QSlider(orientation, parent)
{
  setObjectName(QString::fromLatin1(name));
  // The range goes before the value, because setValue() clamps to the range in force: with Qt's
  // default of 0 to 99, 150 would become 99.
  setRange(minValue, maxValue);
  setPageStep(pageStep);
  setValue(value);
  setTickPosition(QSlider::TicksBelow);
  setTickInterval(pageStep);
}

void OvQSlider::addLineStep() { triggerAction(QAbstractSlider::SliderSingleStepAdd); }

void OvQSlider::subtractLineStep() { triggerAction(QAbstractSlider::SliderSingleStepSub); }
