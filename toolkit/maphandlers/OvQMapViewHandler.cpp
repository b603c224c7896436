#include "OvQMapViewHandler.h"

#include "OvQMapView.h"

#include <QPoint>

OvQMapViewHandler::OvQMapViewHandler(QObject *parent, const char *name) : QObject(parent)
{
  if (name != nullptr)
    setObjectName(QLatin1String(name));
}

OvQMapViewHandler::~OvQMapViewHandler() = default;

OvQ::DoublePoint OvQMapViewHandler::zoomPoint(OvQMapView *view, const QPoint &position,
                                              bool isAboutMouse)
{
  if (!isAboutMouse || view->trackingRobot() != nullptr)
    return view->center();
  return view->screenToWorld(OvQ::DoublePoint{double(position.x()), double(position.y())});
}
