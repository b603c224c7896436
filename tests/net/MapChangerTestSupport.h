#ifndef TOLVANE_TESTS_NET_MAPCHANGERTESTSUPPORT_H
#define TOLVANE_TESTS_NET_MAPCHANGERTESTSUPPORT_H

// Helpers of the map-change tests: a small map written to a temporary
// directory, an edited copy of it with the change details of the edit, a
// change packet built by hand, and functors made from lambdas.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "OvArgumentBuilder.h"
#include "OvMapChangeDetails.h"
#include "OvMapChanger.h"
#include "OvMapId.h"
#include "OvMapObject.h"
#include "OvMapSimple.h"
#include "OvNetPacket.h"
#include "ServerTestSupport.h"
#include "TempDir.h"

namespace mapchangertest
{
using servertest::TempDir;

const char MAP_FILE[] = "test.map";

using ::readFileText;

inline OvArgumentBuilder *infoLine(const char *text)
{
  OvArgumentBuilder *line = new OvArgumentBuilder(512, '\0');
  line->addPlain(text);
  line->compressQuoted(false);
  return line;
}

/// Replaces one info type's lines by the given texts.
inline bool setInfoLines(OvMapInterface *map, const char *infoName,
                         const std::vector<std::string> &texts,
                         OvMapChangeDetails *changeDetails = nullptr)
{
  std::list<OvArgumentBuilder *> lines;
  for (const std::string &text : texts)
    lines.push_back(infoLine(text.c_str()));
  bool ok = map->setInfo(infoName, &lines, changeDetails);
  for (OvArgumentBuilder *line : lines)
    delete line;
  return ok;
}

/// The texts of one info type's lines.
inline std::vector<std::string> infoTexts(OvMapInterface *map, const char *infoName)
{
  std::vector<std::string> texts;
  std::list<OvArgumentBuilder *> *lines = map->getInfo(infoName);
  if (lines != nullptr)
    for (OvArgumentBuilder *line : *lines)
      texts.push_back(line->getFullString());
  return texts;
}

/// Replaces the map's objects by copies of the given ones.
inline void setObjects(OvMapInterface *map, const std::vector<OvMapObject> &objects,
                       OvMapChangeDetails *changeDetails = nullptr)
{
  std::list<OvMapObject *> list;
  for (const OvMapObject &object : objects)
    list.push_back(new OvMapObject(object));
  map->setMapObjects(&list, false, changeDetails);
  for (OvMapObject *object : list)
    delete object;
}

inline OvMapObject goal(const char *name, double x, double y,
                        const char *description = "a goal")
{
  return OvMapObject("Goal", OvPose(x, y, 0), description, "ICON", name, false,
                     OvPose(), OvPose());
}

inline OvMapObject area(double x, double y, const char *description)
{
  return OvMapObject("ForbiddenArea", OvPose(x, y, 0), description, "ICON", "",
                     true, OvPose(-100, -100), OvPose(200, 300));
}

/// The contents every test map starts from: a grid of points (one of them
/// twice), a few segments, a named goal and two unnamed areas, and info
/// lines with child lines.
inline void fillBaseMap(OvMapInterface *map)
{
  std::vector<OvPose> points;
  for (int x = 0; x < 20; x++)
    for (int y = 0; y < 10; y++)
      points.push_back(OvPose(x * 100, y * 100, 0));
  points.push_back(OvPose(500, 500, 0));
  map->setPoints(&points);

  std::vector<OvLineSegment> lines;
  for (int i = 0; i < 5; i++)
    lines.push_back(OvLineSegment(i * 100, 0, i * 100 + 50, 900));
  map->setLines(&lines);

  setObjects(map, {goal("Alpha", 1000, 2000), area(0, 0, "first"),
                   area(3000, 0, "second")});

  setInfoLines(map, "MapInfo:",
               {"GoalType Name=Goal", "ArgDesc Speed double",
                "DockType Name=Dock", "ArgDesc Charge int",
                "SectorType Name=Sector"});
  setInfoLines(map, "RouteInfo:",
               {"Route First", "Task Speed 100", "Task Wait 5",
                "Route Second", "Task Speed 200"});
}

/// A map read from a file of a directory, its id naming the file.
inline std::unique_ptr<OvMapSimple> loadMap(const std::string &dir)
{
  std::unique_ptr<OvMapSimple> map(new OvMapSimple((dir + "/").c_str()));
  EXPECT_TRUE(map->readFile(MAP_FILE));
  map->setSourceFileName("", MAP_FILE);
  return map;
}

/// Writes the base map into dir.
inline bool writeBaseMap(const std::string &dir)
{
  OvMapSimple map((dir + "/").c_str());
  fillBaseMap(&map);
  return map.writeFile(MAP_FILE);
}

/// An edited copy of a map: the edit is made with change details, the copy
/// is written to its own directory, and the details carry the original map's
/// id and the written copy's id, as an editing client would send them.
struct EditedMap
{
  std::unique_ptr<OvMapInterface> map;
  OvMapChangeDetails details;
  std::string fileName;
  OvMapId newMapId;
};

typedef std::function<void(OvMapInterface *, OvMapChangeDetails *)> Edit;

inline std::unique_ptr<EditedMap> editMap(OvMapInterface *original,
                                          const std::string &dir,
                                          const Edit &edit)
{
  std::unique_ptr<EditedMap> edited(new EditedMap);
  edited->map.reset(original->clone());
  edited->map->setBaseDirectory((dir + "/").c_str());
  OvMapId origMapId;
  original->getMapId(&origMapId);
  edit(edited->map.get(), &edited->details);
  EXPECT_TRUE(edited->map->writeFile(MAP_FILE));
  edited->map->getMapId(&edited->newMapId);
  edited->details.setOrigMapId(origMapId);
  edited->details.setNewMapId(edited->newMapId);
  edited->fileName = dir + "/" + MAP_FILE;
  return edited;
}

/// Adds count points off the base grid and deletes a few grid points.
inline Edit pointEdit(int count)
{
  return [count](OvMapInterface *map, OvMapChangeDetails *details) {
    std::vector<OvPose> points = *map->getPoints();
    points.erase(points.begin(), points.begin() + 10);
    for (int i = 0; i < count; i++)
      points.push_back(OvPose(5000 + (i % 100) * 10, 5000 + (i / 100) * 10, 0));
    map->setPoints(&points, "", false, details);
  };
}

/// A map file's text with the first line that equals from replaced by to.
inline std::string replaceLine(const std::string &text, const std::string &from,
                               const std::string &to)
{
  std::string result = "\n" + text;
  size_t at = result.find("\n" + from + "\n");
  if (at != std::string::npos)
    result.replace(at + 1, from.size(), to);
  return result.substr(1);
}

/// A map file's text with a line put in after its first (category) line.
inline std::string insertAfterFirstLine(const std::string &text,
                                        const std::string &line)
{
  size_t at = text.find('\n');
  if (at == std::string::npos)
    return text;
  return text.substr(0, at + 1) + line + "\n" + text.substr(at + 1);
}

/// A map file's text with the data lines that follow the marker line (such
/// as "LINES" or "DATA") in reverse order.
inline std::string reverseSection(const std::string &text, const std::string &marker)
{
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size())
  {
    size_t end = text.find('\n', start);
    if (end == std::string::npos)
      end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  std::vector<std::string>::iterator first =
      std::find(lines.begin(), lines.end(), marker);
  if (first != lines.end())
  {
    ++first;
    std::vector<std::string>::iterator last = first;
    while (last != lines.end() && !last->empty() &&
           (isdigit(static_cast<unsigned char>((*last)[0])) || (*last)[0] == '-'))
      ++last;
    std::reverse(first, last);
  }
  std::string result;
  for (const std::string &line : lines)
    result += line + "\n";
  return result;
}

/// Replaces the first segment by one off the base map's.
inline void lineEdit(OvMapInterface *map, OvMapChangeDetails *details)
{
  std::vector<OvLineSegment> lines = *map->getLines();
  lines.erase(lines.begin());
  lines.push_back(OvLineSegment(-500, -500, 4000, 4000));
  map->setLines(&lines, "", false, details);
}

/// A relay callback that runs a lambda.
class ChangeCallbackFn : public OvMapChanger::ChangeCallback
{
public:
  typedef std::function<void(OvServerClient *, OvMapChanger::PacketList *)> Fn;
  explicit ChangeCallbackFn(Fn fn) : myFn(std::move(fn)) {}
  void invoke() override {}
  void invoke(OvServerClient *client) override { myFn(client, nullptr); }
  void invoke(OvServerClient *client, OvMapChanger::PacketList *list) override
  {
    myFn(client, list);
  }

private:
  Fn myFn;
};

/// Counts its calls.
class CountingFunctor : public OvFunctor
{
public:
  void invoke() override { ++count; }
  int count = 0;
};

/// A change packet written field by field: message type, two map ids and,
/// for data packets, data type, change type and scan type; the body is added
/// by the caller. The packet is finished by finish().
class PacketBuilder
{
public:
  explicit PacketBuilder(int msgType, const OvMapId &origMapId = OvMapId(),
                         const OvMapId &newMapId = OvMapId())
      : myPacket(new OvNetPacket(OvMapChanger::PACKET_BUFFER_SIZE))
  {
    myPacket->uByte2ToBuf(static_cast<std::uint16_t>(msgType));
    origMapId.toPacket(myPacket.get());
    newMapId.toPacket(myPacket.get());
  }
  PacketBuilder &data(int dataType, int changeType, const char *scanType = "")
  {
    myPacket->uByteToBuf(static_cast<std::uint8_t>(dataType));
    myPacket->uByteToBuf(static_cast<std::uint8_t>(changeType));
    myPacket->strToBuf(scanType);
    return *this;
  }
  PacketBuilder &i32(std::int32_t value)
  {
    myPacket->byte4ToBuf(value);
    return *this;
  }
  PacketBuilder &str(const char *text)
  {
    myPacket->strToBuf(text);
    return *this;
  }
  /// Raw bytes, such as a text without its terminator.
  PacketBuilder &raw(const std::string &bytes)
  {
    myPacket->dataToBuf(bytes.data(), static_cast<int>(bytes.size()));
    return *this;
  }
  OvNetPacket *finish()
  {
    myPacket->finalizePacket();
    return myPacket.release();
  }

private:
  std::unique_ptr<OvNetPacket> myPacket;
};

/// Owns the packets of a list.
struct OwnedPacketList
{
  OvMapChanger::PacketList list;
  ~OwnedPacketList() { clear(); }
  void clear()
  {
    for (OvNetPacket *packet : list)
      delete packet;
    list.clear();
  }
};

/// The fields of a change packet's header and what follows it.
struct DecodedHeader
{
  OvMapChanger::MessageType msgType = OvMapChanger::START_CHANGES;
  OvMapId origMapId;
  OvMapId newMapId;
  OvMapChanger::DataType dataType = OvMapChanger::NO_DATA;
  OvMapChangeDetails::MapLineChangeType changeType =
      OvMapChangeDetails::DELETED_LINES;
  std::string scanType;
};

/// Reads a packet's header from its start; the read position is left after
/// it.
inline bool decodeHeader(OvMapChanger &changer, OvNetPacket *packet,
                         DecodedHeader *out)
{
  packet->resetRead();
  return changer.unpackHeader(packet, &out->msgType, &out->origMapId,
                              &out->newMapId, &out->dataType, &out->changeType,
                              &out->scanType);
}

/// Bytes of a packet's data not read yet.
inline int bytesLeft(OvNetPacket *packet)
{
  return static_cast<int>(packet->getLength()) -
         static_cast<int>(packet->getFooterLength()) -
         static_cast<int>(packet->getReadLength());
}

/// A readable description of a line set, for comparisons in failures.
inline std::string describe(const OvMapFileLineSet &set)
{
  std::string text;
  for (const OvMapFileLineGroup &group : set)
  {
    text += std::to_string(group.getParentLine()->getLineNum()) + ":" +
            group.getParentLine()->getLineText() + "\n";
    for (const OvMapFileLine &child : *group.getChildLines())
      text += "  " + std::to_string(child.getLineNum()) + ":" +
              child.getLineText() + "\n";
  }
  return text;
}
} // namespace mapchangertest

#endif // TOLVANE_TESTS_NET_MAPCHANGERTESTSUPPORT_H
