#ifndef OVQSLIDER_H
#define OVQSLIDER_H

#include <QSlider>

/// A slider with slots that move it one line step, for buttons beside it.
/// GUI thread only.
class OvQSlider : public QSlider
{
  Q_OBJECT

public:
  explicit OvQSlider(QWidget *parent = nullptr, const char *name = nullptr);
  OvQSlider(Qt::Orientation orientation, QWidget *parent = nullptr, const char *name = nullptr);
  /// With tick marks below (or right of) the groove, one every page step.
  OvQSlider(int minValue, int maxValue, int pageStep, int value, Qt::Orientation orientation,
            QWidget *parent = nullptr, const char *name = nullptr);

public slots:
  void addLineStep();
  void subtractLineStep();
};

#endif // OVQSLIDER_H
