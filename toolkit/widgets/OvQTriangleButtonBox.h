#ifndef OVQTRIANGLEBUTTONBOX_H
#define OVQTRIANGLEBUTTONBOX_H

#include "OvQTriangleButtonInfo.h"

#include <QWidget>

class OvQTriangleButton;
class QGridLayout;

/// Four triangle buttons framing a centre (top, bottom, left, right: index
/// 0 to 3), as the pan and drive tool bars use them. The box is the focus
/// proxy of its buttons; it shows a focus frame while it has the keyboard
/// focus and emits focusChanged(bool) when it gains or loses it. Owners may
/// put further widgets into its grid. GUI thread only.
class OvQTriangleButtonBox : public QWidget
{
  Q_OBJECT

public:
  static constexpr int BUTTON_COUNT = 4;

  OvQTriangleButtonBox(const OvQTriangleButtonInfo &top, const OvQTriangleButtonInfo &bottom,
                       const OvQTriangleButtonInfo &left, const OvQTriangleButtonInfo &right,
                       QWidget *parent = nullptr);

  /// The button of the index; null outside 0 to 3.
  OvQTriangleButton *getButton(int index) const;
  QGridLayout *getLayout() const;

signals:
  void focusChanged(bool hasFocus);

protected:
  void paintEvent(QPaintEvent *event) override;
  void focusInEvent(QFocusEvent *event) override;
  void focusOutEvent(QFocusEvent *event) override;

  void addButton(int index, const OvQTriangleButtonInfo &info);

  QGridLayout *myGridLayout;
  OvQTriangleButton *myButtons[BUTTON_COUNT];
  int myButtonLength;
  int myFirstRow;
  int myFirstColumn;
};

#endif // OVQTRIANGLEBUTTONBOX_H
