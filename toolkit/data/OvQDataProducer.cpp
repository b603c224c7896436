/*
 * Gives the defaults of a producer that cannot pause, whose pause and resume calls do nothing, and
 * a recursive lock that a successful lockAndSwitchPaused() leaves held for its caller to release.
 */
#include "OvQDataProducer.h"

OvQDataProducer::~OvQDataProducer() = default;

bool OvQDataProducer::isPausable() const
{
  return false;
}

void OvQDataProducer::restartProduction()
{
}

void OvQDataProducer::pauseProduction()
{
}

void OvQDataProducer::resumeProduction()
{
}

bool OvQDataProducer::isPaused() const
{
  return false;
}

void OvQDataProducer::lock() const
{
  myMutex.lock();
}

void OvQDataProducer::unlock() const
{
  myMutex.unlock();
}

bool OvQDataProducer::lockAndSwitchPaused(bool *isPaused, bool pause)
{
  lock();
  if (*isPaused == pause)
  {
    unlock();
    return false;
  }
  *isPaused = pause;
  return true;
}
