#ifndef OVQRECTBUTTON_H
#define OVQRECTBUTTON_H

#include "OvQToolButton.h"

#include <QColor>
#include <QIcon>
#include <QPolygon>
#include <QRegion>

/// A tool button of a fixed size whose click area and mask are its
/// rectangle, whose background darkens while it is pressed and whose icon
/// shows its active image while the pointer is over it. GUI thread only.
class OvQRectButton : public OvQToolButton
{
  Q_OBJECT

public:
  OvQRectButton(int width, int height, QWidget *parent = nullptr, const char *name = nullptr);

  /// The first icon set given also makes the hover set.
  void setIconSet(const QIcon &iconSet) override;
  using OvQToolButton::setIconSet;

  /// The hover set of the shaped buttons: the icon set with its active
  /// image (off state) as its normal image.
  static QIcon makeHoverIconSet(const QIcon &iconSet, const QSize &defaultSize);

public slots:
  void handlePressed();
  void handleReleased();

protected:
  bool hitButton(const QPoint &position) const override;
  void resizeEvent(QResizeEvent *event) override;
  void enterEvent(QEnterEvent *event) override;
  void leaveEvent(QEvent *event) override;

  int myWidth;
  int myHeight;
  QPolygon myPolygon;
  QRegion myRegion;
  QColor myBackgroundColor;
  QColor myPressedColor;
  QIcon myNormalIconSet;
  QIcon myHoverIconSet;
};

#endif // OVQRECTBUTTON_H
