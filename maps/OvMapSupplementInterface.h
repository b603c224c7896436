#ifndef OVMAPSUPPLEMENTINTERFACE_H
#define OVMAPSUPPLEMENTINTERFACE_H

#include "OvFunctor.h"
#include "OvPose.h"

class OvMapChangeDetails;

/// The geographic origin of a map.
class OvMapSupplementInterface
{
public:
  virtual ~OvMapSupplementInterface();

  virtual bool hasOriginLatLongAlt() = 0;
  /// x is the latitude, y the longitude.
  virtual OvPose getOriginLatLong() = 0;
  virtual double getOriginAltitude() = 0;
  virtual void setOriginLatLongAlt(bool hasOriginLatLong,
                                   const OvPose &originLatLong,
                                   double altitude,
                                   OvMapChangeDetails *changeDetails = nullptr) = 0;
  /// Hands the origin line (when there is an origin) to functor.
  virtual void writeSupplementToFunctor(OvFunctor1<const char *> *functor,
                                        const char *endOfLineChars) = 0;
};

#endif // OVMAPSUPPLEMENTINTERFACE_H
