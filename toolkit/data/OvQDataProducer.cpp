#include "OvQDataProducer.h"

OvQDataProducer::~OvQDataProducer() = default;

void OvQDataProducer::pauseProduction()
{
}

void OvQDataProducer::resumeProduction()
{
}

void OvQDataProducer::restartProduction()
{
}

bool OvQDataProducer::isPaused() const
{
  return false;
}
