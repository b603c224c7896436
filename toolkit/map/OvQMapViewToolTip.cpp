#include "OvQMapViewToolTip.h"

#include "OvQAssert.h"
#include "OvQMapCoordItem.h"
#include "OvQMapView.h"

#include <QEvent>
#include <QHelpEvent>
#include <QTextDocument>
#include <QToolTip>

OvQMapViewToolTip::OvQMapViewToolTip(OvQMapView *mapView) : QObject(nullptr), myMapView(mapView)
{
  if (!OVQ_ASSERT(myMapView != NULL))
    return;
  myMapView->installEventFilter(this);
}

OvQMapViewToolTip::~OvQMapViewToolTip() = default;

bool OvQMapViewToolTip::eventFilter(QObject *watched, QEvent *event)
{
  if (watched == myMapView && myMapView != nullptr && event->type() == QEvent::ToolTip)
  {
    maybeTip(static_cast<QHelpEvent *>(event)->pos());
    return true;
  }
  return QObject::eventFilter(watched, event);
}

void OvQMapViewToolTip::maybeTip(const QPoint &pos)
{
  if (myMapView == nullptr)
    return;
  OvQMapCoordItem *item = qobject_cast<OvQMapCoordItem *>(myMapView->itemAt(pos, 3, true));
  if (item == nullptr || item->subject() == nullptr || !item->hasToolTipText() ||
      !item->wantsToolTip())
    return;
  // The tip stays while the pointer is over the item's visible part: an
  // item reaching to infinity (a label drawn at every zoom) has no pixel
  // rectangle of its own.
  const OvQ::DoubleRect shown = OvQ::intersection(item->boundingRect(), myMapView->worldRect());
  const QRect rect = OvQ::toRect(myMapView->worldToScreenRect(shown));
  QToolTip::showText(myMapView->mapToGlobal(pos), toPlainTip(item->toolTipText()), myMapView,
                     rect);
}

QString OvQMapViewToolTip::toPlainTip(const QString &text)
{
  // Names and descriptions come from the robot's server: a text that merely
  // looks like markup must show as it is.
  return Qt::convertFromPlainText(text, Qt::WhiteSpacePre);
}
