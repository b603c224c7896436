#include "OvQSchedItemList.h"

#include "OvQAssert.h"

#include <algorithm>
#include <climits>

void OvQSchedItemList::sort()
{
  std::sort(begin(), end(), [this](OvQHasSchedTime *a, OvQHasSchedTime *b) {
    return compareItems(a, b) < 0;
  });
}

int OvQSchedItemList::compareItems(OvQHasSchedTime *schedItem1, OvQHasSchedTime *schedItem2)
{
  if (!OVQ_ASSERT((schedItem1 != NULL) && (schedItem2 != NULL)))
    return 0;
  const QDateTime start1 = schedItem1->startTime();
  const QDateTime start2 = schedItem2->startTime();
  const qint64 seconds = start2.date().daysTo(start1.date()) * qint64(86400) +
                         start2.time().msecsTo(start1.time()) / 1000;
  // Starts more than 68 years apart do not fit an int; only the sign
  // matters to the sort.
  return static_cast<int>(std::clamp<qint64>(seconds, INT_MIN, INT_MAX));
}
