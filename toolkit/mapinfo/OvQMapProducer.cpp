/*
 * Unwraps the guarded pointer afresh on each call, without taking a lock.
 */
#include "OvQMapProducer.h"

#include "OvQMapData.h"

OvQMapData *OvQMapProducer::getMapData()
{
  return myMapDataPtr.data();
}
