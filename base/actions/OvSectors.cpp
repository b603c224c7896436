/*
 * Marks the sector of each heading it is given and reports when none is left unmarked.
 */
#include "OvSectors.h"

#include "OvMath.h"

OvSectors::OvSectors(int numSectors)
{
  myCount = numSectors < 1 ? 1 : (numSectors > 360 ? 360 : numSectors);
  mySectorSize = 360 / myCount;
  mySectors.assign(static_cast<size_t>(myCount), 0);
}

void OvSectors::clear()
{
  for (int &flag : mySectors)
    flag = 0;
}

int OvSectors::sectorOf(double angle) const
{
  // With 8 sectors of 45 degrees, heading 0 gives 180 / 45 = 4, while 179.6 rounds to 360, gives 8
  // and folds to 0.
  const int sector = OvMath::roundToInt(OvMath::normalizeAngle(angle) + 180) / mySectorSize;
  return ((sector % myCount) + myCount) % myCount;
}

void OvSectors::update(double angle) { mySectors[static_cast<size_t>(sectorOf(angle))] = 1; }

bool OvSectors::didAll() const
{
  for (int flag : mySectors)
    if (flag == 0)
      return false;
  return true;
}
