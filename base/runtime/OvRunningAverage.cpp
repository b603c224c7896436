#include "OvRunningAverage.h"

OvRunningAverage::OvRunningAverage(unsigned int numToAverage)
    : myNumToAverage(numToAverage), myTotal(0), myNum(0)
{
}

void OvRunningAverage::removeOldest()
{
  myTotal -= myVals.back();
  myVals.pop_back();
  --myNum;
}

void OvRunningAverage::add(double value)
{
  myTotal += value;
  ++myNum;
  myVals.push_front(value);
  if (myNum > myNumToAverage || myVals.size() > myNumToAverage)
    removeOldest();
}

double OvRunningAverage::getAverage() const
{
  return myTotal / myNum;
}

void OvRunningAverage::setWindowSize(unsigned int numToAverage)
{
  myNumToAverage = numToAverage;
  while (myVals.size() > myNumToAverage)
    removeOldest();
}

void OvRunningAverage::clear()
{
  myVals.clear();
  myNum = 0;
  myTotal = 0;
}
