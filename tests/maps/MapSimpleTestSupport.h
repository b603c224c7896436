#ifndef TOLVANE_TESTS_MAPSIMPLETESTSUPPORT_H
#define TOLVANE_TESTS_MAPSIMPLETESTSUPPORT_H

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "OvFunctor.h"
#include "OvMD5Calculator.h"
#include "TempDir.h"

namespace mapsimple_test {

/// A line sink that concatenates every text it is handed.
class TextSink : public OvFunctor1<const char *>
{
public:
  void invoke() override {}
  void invoke(const char *text) override { myText += text; }
  std::string myText;
};

/// Counts its calls; optionally runs a hook inside the call.
class CountingFunctor : public OvFunctor
{
public:
  void invoke() override { ++myCount; }
  int myCount = 0;
};

using ::TempDir;

inline std::string hex(const unsigned char *bytes, size_t count)
{
  char display[2 * 64 + 1];
  OvMD5Calculator::toDisplay(bytes, count, display, sizeof(display));
  return display;
}

inline std::string fileMd5(const std::string &path)
{
  unsigned char digest[16];
  if (!OvMD5Calculator::calculateChecksum(path.c_str(), digest, sizeof(digest)))
    return std::string();
  return hex(digest, sizeof(digest));
}

/// A complete map exercising every kind of line, in the exact form the map
/// writes it: several scans, segments, points, origin, info lines, objects
/// (in their sorted order), inactive lines and kept unknown lines.
inline std::string fullMapText()
{
  return "2D-Map-Ex2\n"
         "Sources: SickLaser Sonar\n"
         "Display: \"SickLaser\"\n"
         "MinPos: -1000 -2000\n"
         "MaxPos: 3000 4000\n"
         "NumPoints: 3\n"
         "PointsAreSorted: false\n"
         "Resolution: 100\n"
         "LineMinPos: -500 -500\n"
         "LineMaxPos: 2500 2500\n"
         "NumLines: 2\n"
         "LinesAreSorted: false\n"
         "SonarDisplay: \"Sonar\"\n"
         "SonarMinPos: 10 20\n"
         "SonarMaxPos: 30 40\n"
         "SonarNumPoints: 2\n"
         "SonarPointsAreSorted: true\n"
         "SonarResolution: 0\n"
         "OriginLatLongAlt: 42.123456 -71.000001 12.500000\n"
         "MapInfo: ArgDesc Speed double \"top speed\"\n"
         "MapInfo: GoalType Name=Goal\n"
         "RouteInfo: Route1 _goto A\n"
         "TaskInfo: Task1 say \"hello there\"\n"
         "Vivaz: ForbiddenArea 0 0 45.000000 \"\" ICON \"Area1\" -100 -200 300 400\n"
         "Vivaz: Goal 1000 2000 90.000000 \"front door\" ICON \"Goal1\"\n"
         "_RouteInfo: OldRoute _goto B\n"
         "_Vivaz: Dock 50 60 0.000000 \"\" ICON \"Dock1\"\n"
         "# kept ; as it was\n"
         "UnknownKeyword: a b c\n"
         "LINES\n"
         "-500 -500 2500 2500\n"
         "0 0 100 100\n"
         "DATA\n"
         "-1000 -2000\n"
         "3000 4000\n"
         "0 0\n"
         "Sonar_DATA\n"
         "10 20\n"
         "30 40\n";
}

} // namespace mapsimple_test

#endif // TOLVANE_TESTS_MAPSIMPLETESTSUPPORT_H
