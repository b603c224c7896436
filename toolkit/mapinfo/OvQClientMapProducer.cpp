#include "OvQClientMapProducer.h"

const char *OvQClientMapProducer::getPacketName()
{
  return "getMapWithMaxCategory";
}
