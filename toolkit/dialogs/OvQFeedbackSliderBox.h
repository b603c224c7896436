#ifndef OVQFEEDBACKSLIDERBOX_H
#define OVQFEEDBACKSLIDERBOX_H

#include <QIcon>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

class OvQFeedbackSlider;
class OvQHeldButtonWatcher;
class OvQToolButton;
class QGridLayout;
class QLabel;
class QSlider;

/// The base of panels of labelled sliders whose values the robot reports
/// back. Each row holds a label, a minus button, a feedback slider (the
/// handle is the operator's value, the marker the reported one) and a plus
/// button; holding a button steps the slider by one line step repeatedly.
/// A held button or slider whose release cannot come (a modal box takes the
/// input, its window is deactivated, the box is hidden, the focus leaves
/// its window) is let go, so no step is taken behind a box
/// (OvQHeldButtonWatcher).
///
/// A subclass adds its rows and pushes reported values back:
///   myPanRow = addSlider(tr("Pan:"), leftIcon, rightIcon, tr("Left"), tr("Right"),
///                        -180, 180, this, SLOT(handlePanSlider(int)));
///   setSliderFeedback(slider(myPanRow), reportedPan);
/// setSliderFeedback() moves the handle too while isSliderValueUpdated()
/// says so, and that move emits valueChanged(int) at once, inside the call.
/// So the subclass sets its own "updating" flag around setSliderFeedback()
/// and its value-changed slots send nothing while it is set; otherwise every
/// reported value would go back to the robot as a command.
///
/// Layout style 1 puts the buttons beside the slider on the label's row;
/// style 0 puts the slider on the label's row across the button columns and
/// the buttons on the row below. Grid columns: 0 label, 5 minus button,
/// 6 slider, 7 plus button. Rows are only added, never removed. GUI thread
/// only.
class OvQFeedbackSliderBox : public QWidget
{
  Q_OBJECT

public:
  /// One row; the widgets are children of the box, the record only points
  /// to them.
  struct OvQFeedbackSliderInfo
  {
    bool myIsEnabled = true;
    QLabel *myLabel = nullptr;
    OvQToolButton *myMinusButton = nullptr;
    OvQToolButton *myPlusButton = nullptr;
    OvQFeedbackSlider *mySlider = nullptr;
  };

  OvQFeedbackSliderBox(int layoutStyle, QWidget *parent = nullptr, const char *name = nullptr,
                       Qt::WindowFlags flags = Qt::WindowFlags());
  ~OvQFeedbackSliderBox() override;

  /// The width of the widest label added so far.
  virtual int getLabelWidth() const;

public slots:
  /// Gives the label column at least this width, so that several boxes
  /// stacked on each other line their sliders up.
  virtual void setMinLabelWidth(int width);

public:
  /// Whether a reported value also moves the slider's handle, not only its
  /// marker (for example only while no change of the operator is pending).
  virtual bool isSliderValueUpdated(QSlider *slider) = 0;
  /// Shows a reported value: always as the marker (clamped to the range),
  /// and as the handle's value when isSliderValueUpdated() is true.
  virtual void setSliderFeedback(QSlider *slider, int value);
  /// Puts the handle and the marker at the minimum without valueChanged().
  virtual void resetSlider(QSlider *slider);

  /// Adds a row and returns its index; -1 without a layout. A null icon set
  /// shows the button's text instead. The slider goes from minimum to
  /// maximum with a page step of a tenth of the range, starts at the
  /// minimum and is named after the label without one trailing ":"; its
  /// valueChanged(int) goes to the member (a SLOT() text) when both it and
  /// the receiver are given.
  int addSlider(const QString &labelText, const QIcon &minusIconSet, const QIcon &plusIconSet,
                const QString &minusText, const QString &plusText, int minimum, int maximum,
                QObject *receiver = nullptr, const char *member = nullptr);
  /// The slider of a row; null for an index outside the rows.
  OvQFeedbackSlider *slider(int index);
  /// False for -1 and for an index outside the rows.
  bool isSliderEnabled(int index);
  /// Enables or disables the row's label, buttons and slider; a disabled
  /// row shows its minimum. -1 does nothing.
  void setSliderEnabled(int index, bool isEnabled);

protected:
  int myLayoutStyle;
  /// Owned.
  QList<OvQFeedbackSliderInfo *> mySliderInfo;
  /// Owned by the box (its layout).
  QPointer<QGridLayout> myLayout;
  int myLabelWidth;

private:
  /// Watches every row's buttons and slider; a child of the box.
  OvQHeldButtonWatcher *myHeldControls;
};

#endif // OVQFEEDBACKSLIDERBOX_H
