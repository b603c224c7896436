/*
 * Keeps a list of borrowed range sources and answers nearest-obstacle questions by putting the
 * same question to them in turn. The four public queries only choose between current and
 * remembered readings; nearestInSector and nearestInBox wrap that choice in a lambda, and
 * nearestOverSources does the walking, locking and comparing. The list has no lock of its own, so
 * adding, removing and querying rely on the caller to keep them apart. Sources are held as plain
 * pointers and must stay alive until they are removed.
 */
#include "OvRangeSourceList.h"

#include <strings.h>

#include <algorithm>
#include <cstring>

namespace
{
// Exact or case-blind comparison of two names. A null on either side matches nothing, not even
// another null, so looking up a null name finds no source.
bool namesMatch(const char *sourceName, const char *name, bool ignoreCase)
{
  if (sourceName == nullptr || name == nullptr)
    return false;
  return ignoreCase ? strcasecmp(sourceName, name) == 0 : std::strcmp(sourceName, name) == 0;
}

// The scheme every nearest query shares: each source once, in list order,
// under its own lock. The first source asked is the best whatever it answers;
// a later one replaces it only with a smaller distance.
template <typename Result, typename Ask>
double nearestOverSources(std::list<OvRangeSource *> &sources, bool useLocationDependent, Result *result,
                          OvRangeSource **source, Ask ask)
{
  // Kept apart from bestDistance so that the first answer is accepted even when it is 32000 or
  // more.
  bool found = false;
  double bestDistance = 32000;
  Result bestResult{};
  OvRangeSource *bestSource = nullptr;
  for (OvRangeSource *candidate : sources)
  {
    // The lock is taken before dependsOnLocation is read, which is why the skipping branch has to
    // unlock before it moves on.
    candidate->lock();
    if (!useLocationDependent && candidate->dependsOnLocation())
    {
      candidate->unlock();
      continue;
    }
    // Fresh for each candidate, so a source that loses the comparison cannot disturb the angle or
    // position kept from the best one.
    Result candidateResult{};
    const double distance = ask(candidate, &candidateResult);
    // The comparison is strict, so a tie keeps the earlier source: answers of 900, 700 and 700
    // select the second source, not the third.
    if (!found || distance < bestDistance)
    {
      found = true;
      bestDistance = distance;
      bestResult = candidateResult;
      bestSource = candidate;
    }
    candidate->unlock();
  }
  // Reached with an empty list, or when the sources were all skipped as location-dependent. The
  // caller's out pointers are then left untouched, so their old contents mean nothing after a -1.
  if (!found)
    return -1;
  if (result != nullptr)
    *result = bestResult;
  if (source != nullptr)
    *source = bestSource;
  return bestDistance;
}
} // namespace

void OvRangeSourceList::add(OvRangeSource *source, OvRobot *robot)
{
  // A null source is dropped here, because the loops over the list call through each pointer
  // without checking it.
  if (source == nullptr)
    return;
  // The source knows its robot before it can be reached through the list. Duplicates are not
  // filtered: a source added twice is asked twice and needs two removals.
  source->setRobot(robot);
  mySources.push_back(source);
}

void OvRangeSourceList::remove(const char *name)
{
  auto it = std::find_if(mySources.begin(), mySources.end(),
                         [name](OvRangeSource *source) { return namesMatch(source->getName(), name, false); });
  // Only the list entry goes; the source itself is not deleted and still holds the robot it was
  // given.
  if (it != mySources.end())
    mySources.erase(it);
}

void OvRangeSourceList::remove(OvRangeSource *source)
{
  // Compares addresses, so this picks out one particular source even when several share a name.
  auto it = std::find(mySources.begin(), mySources.end(), source);
  if (it != mySources.end())
    mySources.erase(it);
}

OvRangeSource *OvRangeSourceList::find(const char *name, bool ignoreCase)
{
  for (OvRangeSource *source : mySources)
    if (namesMatch(source->getName(), name, ignoreCase))
      return source;
  return nullptr;
}

const OvRangeSource *OvRangeSourceList::find(const char *name, bool ignoreCase) const
{
  for (const OvRangeSource *source : mySources)
    if (namesMatch(source->getName(), name, ignoreCase))
      return source;
  return nullptr;
}

bool OvRangeSourceList::has(const OvRangeSource *source) const
{
  return std::find(mySources.begin(), mySources.end(), source) != mySources.end();
}

double OvRangeSourceList::nearestRangeInSector(double startAngle, double endAngle, double *angle,
                                               OvRangeSource **source, bool useLocationDependent)
{
  return nearestInSector(false, startAngle, endAngle, angle, source, useLocationDependent);
}

double OvRangeSourceList::nearestCumulativeRangeInSector(double startAngle, double endAngle, double *angle,
                                                         OvRangeSource **source, bool useLocationDependent)
{
  return nearestInSector(true, startAngle, endAngle, angle, source, useLocationDependent);
}

double OvRangeSourceList::nearestRangeInBox(double x1, double y1, double x2, double y2, OvPose *pose,
                                            OvRangeSource **source, bool useLocationDependent)
{
  return nearestInBox(false, x1, y1, x2, y2, pose, source, useLocationDependent);
}

double OvRangeSourceList::nearestCumulativeRangeInBox(double x1, double y1, double x2, double y2, OvPose *pose,
                                                      OvRangeSource **source, bool useLocationDependent)
{
  return nearestInBox(true, x1, y1, x2, y2, pose, source, useLocationDependent);
}

double OvRangeSourceList::nearestInSector(bool cumulative, double startAngle, double endAngle, double *angle,
                                          OvRangeSource **source, bool useLocationDependent)
{
  // The lambda runs while nearestOverSources holds the candidate's lock, so it must only ask the
  // question and not lock again.
  return nearestOverSources(mySources, useLocationDependent, angle, source,
                            [&](OvRangeSource *candidate, double *candidateAngle) {
                              return cumulative
                                       ? candidate->nearestCumulativeInSector(startAngle, endAngle, candidateAngle)
                                       : candidate->nearestCurrentInSector(startAngle, endAngle, candidateAngle);
                            });
}

double OvRangeSourceList::nearestInBox(bool cumulative, double x1, double y1, double x2, double y2, OvPose *pose,
                                       OvRangeSource **source, bool useLocationDependent)
{
  return nearestOverSources(mySources, useLocationDependent, pose, source,
                            [&](OvRangeSource *candidate, OvPose *candidatePose) {
                              return cumulative ? candidate->nearestCumulativeInBox(x1, y1, x2, y2, candidatePose)
                                                : candidate->nearestCurrentInBox(x1, y1, x2, y2, candidatePose);
                            });
}

void OvRangeSourceList::transformReadings(const OvTransform &trans, bool doCumulative)
{
  for (OvRangeSource *source : mySources)
  {
    // One source is locked at a time, so during the walk some sources are already moved and others
    // not yet; the robot's lock held by the caller keeps queries from seeing that mixture.
    source->lock();
    source->transformReadings(trans, doCumulative);
    source->unlock();
  }
}
