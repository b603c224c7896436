#ifndef OVQPUSHBUTTONBAR_H
#define OVQPUSHBUTTONBAR_H

#include "OvQHBox.h"

class QChildEvent;
class QShowEvent;

/// The row of push buttons at the foot of a dialog. The caller makes its
/// OvQPushButtons with the bar as parent, so they line up in the order they
/// are made; each time the bar is shown every button gets the size of the
/// largest button met so far (the sizes never shrink). A horizontal bar
/// with a leading stretch keeps its buttons at the trailing end of the row.
class OvQPushButtonBar : public OvQHBox
{
  Q_OBJECT

public:
  /// The spacing and margin given to every bar made afterwards; a negative
  /// value is refused and leaves the old one.
  static void setDefaultSpacing(int spacing);
  static void setDefaultMargin(int margin);
  static int getDefaultSpacing();
  static int getDefaultMargin();

  OvQPushButtonBar(QWidget *parent = nullptr, const char *name = nullptr, bool isHorizontal = true,
                   bool isLeadingStretch = true);
  ~OvQPushButtonBar() override;

protected:
  void childEvent(QChildEvent *event) override;
  void showEvent(QShowEvent *event) override;

public:
  /// Appends a fixed space of that many pixels after the items so far; only
  /// in a horizontal bar.
  virtual void addButtonSpacing(int size);
  /// Gives every OvQPushButton below the bar the largest width and height met
  /// so far.
  virtual void equalizeButtons();

protected:
  int myMaxButtonWidth;
  int myMaxButtonHeight;

  static int ourDefaultSpacing;
  static int ourDefaultMargin;
};

#endif // OVQPUSHBUTTONBAR_H
