#include "OvRunningAverage.h"

OvRunningAverage::OvRunningAverage(unsigned int numToAverage)
    : myNumToAverage(numToAverage), myTotal(0), myNum(0)
{
}

void OvRunningAverage::removeOldest()
{
  myTotal -= myVals[myOldest];
  ++myOldest;
  if (myOldest == myVals.size())
    myOldest = 0;
  --myNum;
}

void OvRunningAverage::straighten()
{
  std::vector<double> straight;
  straight.reserve(myNum);
  std::size_t slot = myOldest;
  for (unsigned int i = 0; i < myNum; ++i)
  {
    straight.push_back(myVals[slot]);
    if (++slot == myVals.size())
      slot = 0;
  }
  myVals.swap(straight);
  myOldest = 0;
}

void OvRunningAverage::add(double value)
{
  // The total takes the new value before it gives up the oldest, in that
  // order, as the average has always been worked out.
  myTotal += value;
  if (myNum < myNumToAverage)
  {
    if (myNum < myVals.size())
    {
      std::size_t slot = myOldest + myNum;
      if (slot >= myVals.size())
        slot -= myVals.size();
      myVals[slot] = value;
    }
    else
    {
      if (myOldest != 0)
        straighten();
      myVals.push_back(value);
    }
    ++myNum;
  }
  else if (myNum == 0)
  {
    // A window of none holds nothing.
    myTotal -= value;
  }
  else
  {
    // A full window: the new value takes the oldest one's slot.
    myTotal -= myVals[myOldest];
    myVals[myOldest] = value;
    ++myOldest;
    if (myOldest == myVals.size())
      myOldest = 0;
  }
}

double OvRunningAverage::getAverage() const
{
  return myTotal / myNum;
}

void OvRunningAverage::setWindowSize(unsigned int numToAverage)
{
  myNumToAverage = numToAverage;
  while (myNum > myNumToAverage)
    removeOldest();
  if (myVals.size() > myNumToAverage)
    straighten();
}

void OvRunningAverage::clear()
{
  myVals.clear();
  myOldest = 0;
  myNum = 0;
  myTotal = 0;
}
