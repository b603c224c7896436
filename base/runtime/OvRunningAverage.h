#ifndef OVRUNNINGAVERAGE_H
#define OVRUNNINGAVERAGE_H

#include <cstddef>
#include <vector>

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
  /// Moves the values held to the front of the ring, oldest first, and
  /// gives back the slots beyond them.
  void straighten();

  unsigned int myNumToAverage;
  double myTotal;
  unsigned int myNum;
  // A ring of the values held: myNum of them from slot myOldest on, oldest
  // first, wrapping at the end. It grows up to the window, then each new
  // value takes the oldest one's slot.
  std::vector<double> myVals;
  std::size_t myOldest = 0;
};

#endif // OVRUNNINGAVERAGE_H
