#include "OvQMapViewHandler.h"

OvQMapViewHandler::OvQMapViewHandler(QObject *parent, const char *name) : QObject(parent)
{
  if (name != nullptr)
    setObjectName(QLatin1String(name));
}

OvQMapViewHandler::~OvQMapViewHandler() = default;
