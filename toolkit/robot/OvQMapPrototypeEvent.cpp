/*
 * Packs the description of one map drawing into a Qt event, so that it can be queued and read
 * later through plain getters.
 */
#include "OvQMapPrototypeEvent.h"

#include "OvQEventTypes.h"

QEvent::Type OvQMapPrototypeEvent::eventType()
{
  return OvQEventTypes::type(OvQEventTypes::MAP_PROTOTYPE_EVENT);
}

// The values are stored unchecked, and the strings and colours are copied, so the event does not
// depend on the poster's variables.
OvQMapPrototypeEvent::OvQMapPrototypeEvent(const QString &name, const QString &shape,
                                           const QColor &primaryColor,
                                           const QColor &secondaryColor, int size, int layer,
                                           int visibility)
  : QEvent(eventType()), myName(name), myShape(shape), myPrimaryColor(primaryColor),
    mySecondaryColor(secondaryColor), mySize(size), myLayer(layer), myVisibility(visibility)
{
}

OvQMapPrototypeEvent::~OvQMapPrototypeEvent() = default;

// The reference lives only as long as the event, which Qt deletes after delivery when it was
// posted; copy the name to keep it.
const QString &OvQMapPrototypeEvent::getName() const
{
  return myName;
}

const QString &OvQMapPrototypeEvent::getShape() const
{
  return myShape;
}

const QColor &OvQMapPrototypeEvent::getPrimaryColor() const
{
  return myPrimaryColor;
}

const QColor &OvQMapPrototypeEvent::getSecondaryColor() const
{
  return mySecondaryColor;
}

int OvQMapPrototypeEvent::getSize() const
{
  return mySize;
}

int OvQMapPrototypeEvent::getLayer() const
{
  return myLayer;
}

int OvQMapPrototypeEvent::getVisibility() const
{
  return myVisibility;
}
