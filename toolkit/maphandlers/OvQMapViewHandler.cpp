/*
 * Gives the input handlers two shared static helpers: one picks the world point that a zoom keeps
 * fixed, the other tells whether a signal's sender is the handler's view.
 */
#include "OvQMapViewHandler.h"

#include "OvQMapView.h"
#include "OvLog.h"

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

bool OvQMapViewHandler::isFromOwnView(QObject *source, OvQMapView *view, const char *className)
{
  OvQMapView *sourceView = qobject_cast<OvQMapView *>(source);
  if (sourceView == nullptr)
    OvLog::log(OvLog::Normal, "%s installed on non-view widget", className);
  else if (sourceView != view)
    OvLog::log(OvLog::Normal, "%s view not set correctly", className);
  // A null source fails the cast and is logged as a non-view widget; the null test here keeps a
  // null source and a null view from counting as a match.
  return sourceView != nullptr && sourceView == view;
}
