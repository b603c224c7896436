/*
 * Checks how a "Params" line is read into the parameters of a named map object, and how such an
 * object is written back as a line. The fixture owns one map data and a parser over it: addDoor()
 * stores objects in the map, read() passes a text through process(), and write() goes the other
 * way through addArgBuilder(). The tests compare the object's state as the flat text from
 * values(). Here process() gives 1 for a line it took and 2 for one it refused, while
 * addArgBuilder() gives 1 for a written line and 0 for none.
 */
#include "OvQVivazInfo.h"

#include "InfoLineTestSupport.h"
#include "QtMessageCapture.h"

#include "OvConfigArg.h"
#include "OvQMapData.h"
#include "OvQMapId.h"
#include "OvQPoseData.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <list>
#include <memory>
#include <string>

namespace
{

/// A map with objects of a type "Door" whose objects carry an int, a
/// string, a double and a bool parameter, and the Params parser over it.
class OvQVivazInfoTest : public ::testing::Test
{
protected:
  OvQVivazInfoTest()
      : myMap(new OvQMapData(OvQMapId(QStringLiteral("vivaz info test")))),
        myVivaz(myMap.get(), QStringLiteral("Params"), QStringLiteral("VivazInfo"))
  {
  }

  // Destroys the map data while the parser, a member declared after it, still exists. The tests
  // run no event loop, so pending deleteLater() requests are delivered by hand.
  ~OvQVivazInfoTest() override
  {
    myMap.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  // The order of the addParam() calls matters, since a line gives its values by position. A new
  // door reads "1 | none | 0.5 | false", and its width accepts 0 to 100.
  static OvQPoseData *newDoor(const QString &name)
  {
    OvQPoseData *door = new OvQPoseData(0, OvQPoseData::HEADING_OPTIONAL, true);
    door->setName(name);
    door->addParam(OvConfigArg("width", 1, "", 0, 100));
    door->addParam(OvConfigArg("label", "none", "", 0));
    door->addParam(OvConfigArg("speed", 0.5, ""));
    door->addParam(OvConfigArg("locked", false, ""));
    return door;
  }

  OvQPoseData *addDoor(OvQMapData *map, const QString &name, bool active = true)
  {
    OvQPoseData *door = newDoor(name);
    EXPECT_TRUE(map->addObject(QStringLiteral("Door"), door, false, active));
    return door;
  }

  /// The object's values as one text.
  static std::string values(OvQCoordDataSubject *object)
  {
    std::string text;
    for (const OvConfigArg &param : *object->params())
    {
      // Relies on the first parameter giving a non-empty text, as the int width does; otherwise
      // the first separator would be lost.
      if (!text.empty())
        text += " | ";
      switch (param.getType())
      {
      case OvConfigArg::INT:
        text += std::to_string(param.getInt());
        break;
      case OvConfigArg::DOUBLE:
        // QString::number() keeps six significant digits: 1e3 gives "1000", but 1234567.5 would
        // give "1.23457e+06". Compare larger values through write() instead.
        text += QString::number(param.getDouble()).toStdString();
        break;
      case OvConfigArg::STRING:
        // Appending a null char pointer to a std::string is undefined, so null gets its own text.
        text += param.getString() != nullptr ? param.getString() : "(null)";
        break;
      case OvConfigArg::BOOL:
        text += param.getBool() ? "true" : "false";
        break;
      default:
        text += "?";
      }
    }
    return text;
  }

  // The temporary line lives until process() has returned.
  int read(const std::string &text) { return myVivaz.process(producerLine(text).get()); }

  std::string write(OvQCoordDataSubject *object, int expectedResult = 1)
  {
    OwnedLines lines;
    // When nothing is written the list stays empty, and text(0) then gives an empty string.
    EXPECT_EQ(myVivaz.addArgBuilder(lines.list(), object), expectedResult);
    return lines.text(0);
  }

  // Must be declared before myVivaz, whose initializer takes its pointer.
  std::unique_ptr<OvQMapData> myMap;
  OvQVivazInfo myVivaz;
};

TEST_F(OvQVivazInfoTest, ParamsLineSetsTheObjectsValuesAndIsWrittenBackTheSame)
{
  OvQPoseData *door = addDoor(myMap.get(), QStringLiteral("Door 1"));
  const std::string line = R"(Params "Door 1" 3 "front entrance" 2.25 true)";

  EXPECT_EQ(read(line), 1);
  EXPECT_EQ(values(door), "3 | front entrance | 2.25 | true");
  EXPECT_EQ(write(door), line);
}

TEST_F(OvQVivazInfoTest, ObjectIsFoundByItsNameWithOrWithoutQuotes)
{
  OvQPoseData *door = addDoor(myMap.get(), QStringLiteral("Door"));
  EXPECT_EQ(read("Params Door 7"), 1);
  EXPECT_EQ(values(door), "7 | none | 0.5 | false");
  EXPECT_EQ(read(R"(Params "Door" 8)"), 1);
  EXPECT_EQ(values(door), "8 | none | 0.5 | false");
}

TEST_F(OvQVivazInfoTest, LinesThatNameNoObjectFailAndChangeNothing)
{
  OvQPoseData *door = addDoor(myMap.get(), QStringLiteral("Door"));
  struct Case
  {
    const char *line;
    const char *assertion;
  };
  // Each line gets one check further than the one before: no name at all, an empty name, then a
  // name that no object has.
  const Case cases[] = {
      {"Params", "(args != NULL) && (args->getArgc() >= 2)"},
      {R"(Params "")", "!OvQ::isStringEmpty(mapObjectName)"},
      {R"(Params "Window" 3)", "coordSubject != NULL"},
  };
  for (const Case &c : cases)
  {
    QtMessageCapture capture;
    EXPECT_EQ(read(c.line), 2) << c.line;
    EXPECT_TRUE(capture.contains(c.assertion)) << c.line;
  }
  QtMessageCapture capture;
  EXPECT_EQ(myVivaz.process(nullptr), 2);
  EXPECT_EQ(values(door), "1 | none | 0.5 | false");
}

TEST_F(OvQVivazInfoTest, ValuesAreTakenByPositionUpToTheFirstThatDoesNotRead)
{
  OvQPoseData *door = addDoor(myMap.get(), QStringLiteral("Door"));
  struct Case
  {
    const char *line;
    int result;
    const char *values;
  };
  // The cases share one door, so each expected text builds on the last. "many" stops the third
  // line after 6 and "back door", leaving 1000 and true from the second. 101 is above the width's
  // limit of 100, so the fourth line changes nothing, and 0x10 reads as 16.
  const Case cases[] = {
      // Fewer values: the rest keep theirs.
      {R"(Params Door 4 "side")", 1, "4 | side | 0.5 | false"},
      // More values than parameters: the extra ones are ignored.
      {R"(Params Door 5 "" 1e3 1 "extra" 6 7)", 1, "5 |  | 1000 | true"},
      // A word that does not read stops the line; earlier values stay.
      {R"(Params Door 6 "back door" many true)", 2, "6 | back door | 1000 | true"},
      // Outside the parameter's bounds.
      {R"(Params Door 101 "x")", 2, "6 | back door | 1000 | true"},
      {R"(Params Door 0x10 "a" -INF 0)", 1, "16 | a | -inf | false"},
  };
  for (const Case &c : cases)
  {
    QtMessageCapture capture;
    EXPECT_EQ(read(c.line), c.result) << c.line;
    EXPECT_EQ(values(door), c.values) << c.line;
  }
}

TEST_F(OvQVivazInfoTest, InactiveObjectsAreReadAndAnActiveOneOfTheSameNameComesFirst)
{
  OvQPoseData *stored = addDoor(myMap.get(), QStringLiteral("Stored"), false);
  EXPECT_EQ(read("Params Stored 9"), 1);
  EXPECT_EQ(values(stored), "9 | none | 0.5 | false");

  // The inactive twin is added first, so being found first cannot explain why the active one is
  // chosen.
  OvQPoseData *inactive = addDoor(myMap.get(), QStringLiteral("Twin"), false);
  OvQPoseData *active = addDoor(myMap.get(), QStringLiteral("Twin"), true);
  EXPECT_EQ(read("Params Twin 10"), 1);
  EXPECT_EQ(values(active), "10 | none | 0.5 | false");
  EXPECT_EQ(values(inactive), "1 | none | 0.5 | false");
}

TEST_F(OvQVivazInfoTest, WriterQuotesStringsAndNamesAndWritesAnObjectWithoutParameters)
{
  // The name has two blanks in a row, while the written line has one.
  OvQPoseData *door = addDoor(myMap.get(), QStringLiteral("Back  Door"));
  std::list<OvConfigArg> *params = door->params();
  params->front().setInt(0);
  std::next(params->begin())->setString("");
  std::next(params->begin(), 2)->setDouble(1234567.5);
  EXPECT_EQ(write(door), R"(Params "Back Door" 0 "" 1234567.5 false)");

  OvQPoseData *bare = new OvQPoseData(0, OvQPoseData::HEADING_OPTIONAL, true);
  bare->setName(QStringLiteral("Bare"));
  ASSERT_TRUE(myMap->addObject(QStringLiteral("Marker"), bare, false, true));
  EXPECT_EQ(write(bare), R"(Params "Bare")");

  QtMessageCapture capture;
  EXPECT_EQ(write(nullptr, 0), "");
  EXPECT_TRUE(capture.contains("coordData != NULL"));
  // A parser without map data writes no line, even for a valid object.
  OvQVivazInfo detached(nullptr, QStringLiteral("Params"), QStringLiteral("VivazInfo"));
  OwnedLines lines;
  EXPECT_EQ(detached.addArgBuilder(lines.list(), door), 0);
  EXPECT_EQ(lines.size(), 0u);
  EXPECT_TRUE(capture.contains("mapData() != NULL"));
}

TEST_F(OvQVivazInfoTest, ValuesWrittenFromOneMapReadIntoAnotherTheSame)
{
  OvQPoseData *first = addDoor(myMap.get(), QStringLiteral("Door 1"));
  std::list<OvConfigArg> *params = first->params();
  params->front().setInt(42);
  std::next(params->begin())->setString("front entrance, left side");
  std::next(params->begin(), 2)->setDouble(-0.125);
  std::next(params->begin(), 3)->setBool(true);
  OvQPoseData *second = addDoor(myMap.get(), QStringLiteral("Gate"));
  // An empty string has to travel as "" to keep its position; if it were dropped, the double after
  // it would be read as the label.
  std::next(second->params()->begin())->setString("");

  OvQMapData other(OvQMapId(QStringLiteral("vivaz info copy")));
  OvQPoseData *firstCopy = addDoor(&other, QStringLiteral("Door 1"));
  OvQPoseData *secondCopy = addDoor(&other, QStringLiteral("Gate"));
  OvQVivazInfo reader(&other, QStringLiteral("Params"), QStringLiteral("VivazInfo"));
  for (OvQPoseData *object : {first, second})
  {
    OwnedLines lines;
    ASSERT_EQ(myVivaz.addArgBuilder(lines.list(), object), 1);
    EXPECT_EQ(reader.process(readBack(*lines.lines.front()).get()), 1) << lines.text(0);
  }
  EXPECT_EQ(values(firstCopy), values(first));
  EXPECT_EQ(values(secondCopy), values(second));
  // Delivers pending deletions while the second map still exists.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace
