#ifndef OVQLABELSLIDER_H
#define OVQLABELSLIDER_H

#include <QString>
#include <QWidget>

class OvQLabel;
class OvQSlider;
class QResizeEvent;
class QShowEvent;

/// A horizontal slider with its current value printed above the handle
/// (travelling with it) and its minimum and maximum printed below its ends.
/// The slider itself is reached through getSlider(). GUI thread only.
class OvQLabelSlider : public QWidget
{
  Q_OBJECT

public:
  /// The orientation has no effect: the slider is always horizontal.
  OvQLabelSlider(int minValue, int maxValue, int pageStep, int value,
                 Qt::Orientation orientation = Qt::Horizontal, QWidget *parent = nullptr,
                 const char *name = nullptr);
  ~OvQLabelSlider() override;

  OvQSlider *getSlider() const { return mySlider; }

  /// Null when the label is missing.
  virtual QString getMinLabelText() const;
  virtual QString getMaxLabelText() const;
  /// Both answer true; showing or hiding the labels does not change them.
  virtual bool isMinMaxLabelsShown() const;
  virtual bool isCurrentLabelShown() const;
  virtual void setMinMaxLabels(const QString &minText, const QString &maxText);
  virtual void setMinMaxLabelsShown(bool isShown);
  /// Showing brings the value text up to date at once.
  virtual void setCurrentLabelShown(bool isShown);

public slots:
  virtual void handleValueChanged(int value);

protected:
  void resizeEvent(QResizeEvent *event) override;
  void showEvent(QShowEvent *event) override;

  /// Puts the value text above the handle's present position.
  void updateCurrentLabelIndent();

  OvQSlider *mySlider;
  OvQLabel *myMinLabel;
  OvQLabel *myMaxLabel;
  OvQLabel *myCurrentLabel;
  bool myIsMinMaxLabelsShown;
  bool myIsCurrentLabelShown;
};

#endif // OVQLABELSLIDER_H
