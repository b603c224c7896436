#include "CorvanMapViewModeFilter.h"

CorvanMapViewModeFilter::CorvanMapViewModeFilter(QObject *parent)
  : QObject(parent)
{
  setObjectName(QStringLiteral("CorvanMapViewModeFilter"));
}

CorvanMapViewModeFilter::~CorvanMapViewModeFilter() = default;

bool CorvanMapViewModeFilter::eventFilter(QObject *watched, QEvent *event)
{
  return QObject::eventFilter(watched, event);
}
