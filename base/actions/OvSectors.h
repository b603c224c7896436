#ifndef OVSECTORS_H
#define OVSECTORS_H

#include <vector>

/// Remembers which of a number of equal sectors of the circle a heading has
/// fallen in, to notice when the robot has faced every direction.
///
/// A heading falls in sector (heading + 180, rounded) / sector size; the
/// sector of headings just short of 180 degrees, which the rounding carries
/// one past the last sector, is folded back onto the first.
class OvSectors
{
public:
  /// At least 1 and at most 360 sectors (numbers outside are brought in).
  explicit OvSectors(int numSectors = 8);
  virtual ~OvSectors() = default;

  void clear();
  void update(double angle);
  /// Every sector has been seen since the last clear.
  bool didAll() const;
  int getCount() const { return myCount; }
  int getSectorSize() const { return mySectorSize; }
  /// The sector of a heading, 0 to count - 1.
  int sectorOf(double angle) const;

protected:
  std::vector<int> mySectors;
  int myCount;
  int mySectorSize;
};

#endif // OVSECTORS_H
