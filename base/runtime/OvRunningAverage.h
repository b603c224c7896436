#ifndef OVRUNNINGAVERAGE_H
#define OVRUNNINGAVERAGE_H

#include <deque>

/// Average of the most recent N values of a stream of doubles.
class OvRunningAverage
{
public:
  explicit OvRunningAverage(unsigned int numToAverage);

  /// Takes in a value; once more than N are held the oldest is dropped.
  void add(double value);
  /// Mean of the values held; not a number while none are held.
  double getAverage() const;
  unsigned int getWindowSize() const { return myNumToAverage; }
  /// Drops the oldest values until at most numToAverage are held.
  void setWindowSize(unsigned int numToAverage);
  unsigned int getCount() const { return myNum; }
  void clear();

protected:
  void removeOldest();

  unsigned int myNumToAverage;
  double myTotal;
  unsigned int myNum;
  std::deque<double> myVals; // newest at the front
};

#endif // OVRUNNINGAVERAGE_H
