/*
 * Builds one small fixed map and turns it into a file that comes out the same each time. The text
 * is made by filling a map object, letting it write itself to the scratch directory and reading
 * that file back; writeChangeMap() then stores those bytes where the caller wants them and pins
 * the file times.
 */
#include "FuzzMap.h"

#include <sys/time.h>

#include <list>
#include <vector>

#include "FuzzSupport.h"
#include "OvArgumentBuilder.h"
#include "OvLineSegment.h"
#include "OvMapObject.h"
#include "OvMapSimple.h"
#include "OvPose.h"

namespace fuzz
{
const char *const CHANGE_MAP_FILE = "change.map";

namespace
{
void setInfoLines(OvMapInterface *map, const char *infoName,
                  const std::vector<const char *> &texts)
{
  std::list<OvArgumentBuilder *> lines;
  for (const char *text : texts)
  {
    OvArgumentBuilder *line = new OvArgumentBuilder(512, '\0');
    line->addPlain(text);
    line->compressQuoted(false);
    lines.push_back(line);
  }
  map->setInfo(infoName, &lines);
  // The builders belong to this function and are gone after this loop, so nothing may reach them
  // through the map later.
  for (OvArgumentBuilder *line : lines)
    delete line;
}
} // namespace

void fillChangeMap(OvMapInterface *map)
{
  std::vector<OvPose> points;
  // Ten columns of five points, 100 apart, from (0, 0) to (900, 400).
  for (int x = 0; x < 10; x++)
    for (int y = 0; y < 5; y++)
      points.push_back(OvPose(x * 100, y * 100, 0));
  map->setPoints(&points);

  std::vector<OvLineSegment> lines;
  for (int i = 0; i < 3; i++)
    lines.push_back(OvLineSegment(i * 100, 0, i * 100 + 50, 400));
  map->setLines(&lines);

  std::list<OvMapObject *> objects;
  objects.push_back(new OvMapObject("Goal", OvPose(1000, 2000, 0), "a goal",
                                    "ICON", "Alpha", false, OvPose(), OvPose()));
  objects.push_back(new OvMapObject("ForbiddenArea", OvPose(0, 0, 0), "first",
                                    "ICON", "", true, OvPose(-100, -100),
                                    OvPose(200, 300)));
  map->setMapObjects(&objects);
  for (OvMapObject *object : objects)
    delete object;

  setInfoLines(map, "MapInfo:", {"GoalType Name=Goal", "ArgDesc Speed double"});
  setInfoLines(map, "RouteInfo:", {"Route First", "Task Speed 100"});
}

bool writeChangeMap(const std::string &dir)
{
  const std::string path = dir + "/" + CHANGE_MAP_FILE;
  if (!writeFile(path, changeMapText()))
    return false;
  // 2026-01-01 00:00:00 UTC.
  struct timeval times[2] = {{1767225600, 0}, {1767225600, 0}};
  // Sets access and modification time alike; otherwise the time of writing would end up in the map
  // id.
  return utimes(path.c_str(), times) == 0;
}

const std::string &changeMapText()
{
  static std::string text;
  // Empty means not built yet. A failed read leaves it empty, so the next call tries again.
  if (text.empty())
  {
    OvMapSimple map((scratchDir() + "/").c_str());
    fillChangeMap(&map);
    map.writeFile("change-base.map");
    text = readFile(scratchPath("change-base.map"));
  }
  return text;
}
} // namespace fuzz
