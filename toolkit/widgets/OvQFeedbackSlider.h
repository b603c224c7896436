#ifndef OVQFEEDBACKSLIDER_H
#define OVQFEEDBACKSLIDER_H

#include "OvQSlider.h"

class QPaintEvent;
class QResizeEvent;
class QShowEvent;

/// A horizontal slider that marks, besides its handle, a second value of
/// the same range that its owner sets from outside (such as the position a
/// camera reports): a blue bar over the lower half of the slider, where the
/// handle's centre would stand at that value. GUI thread only.
class OvQFeedbackSlider : public OvQSlider
{
  Q_OBJECT

public:
  /// Tick marks below, one every page step; the feedback value starts at the
  /// maximum.
  OvQFeedbackSlider(int minValue, int maxValue, int pageStep, int value,
                    QWidget *parent = nullptr, const char *name = nullptr);
  ~OvQFeedbackSlider() override;

  QSize sizeHint() const override;

public slots:
  /// A value outside the range is reported and taken as the nearest end.
  virtual void setFeedbackValue(int v);

protected:
  /// Places the marker from the feedback value and the handle's width.
  virtual void updateFeedbackPosition();

  void paintEvent(QPaintEvent *event) override;
  void resizeEvent(QResizeEvent *event) override;
  void showEvent(QShowEvent *event) override;

  int minValue() const { return minimum(); }
  int maxValue() const { return maximum(); }

  int myFeedbackValue;
  /// X of the marker's centre, in widget pixels.
  int myFeedbackPos;
};

#endif // OVQFEEDBACKSLIDER_H
