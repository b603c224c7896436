// The boundary and sector type lines of a map: what a line registers with
// the map data's prototype manager and how a registered type is written
// back, read against a real map data.
#include "MapInfoTestSupport.h"
#include "prefs/MapItemFontStatics.h"

#include "OvQLineData.h"
#include "OvQMapData.h"
#include "OvQMapInfoBoundary.h"
#include "OvQMapInfoSector.h"
#include "OvQMapItemProxy.h"
#include "OvQRectData.h"
#include "QtMessageCapture.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

/// A map data with the default prototypes of a named map and a boundary and
/// a sector parser for it; scalable fonts exist.
class MapInfoLineRectTest : public MapItemFontTest
{
protected:
  // The base fixture is set up first, then scalable fonts are switched on, and the map is built
  // before the parsers because both constructors take its raw pointer. The record of kinds already
  // seen is static in OvQMapInfo, so it is cleared here; otherwise the first line of a test would
  // count as a later line of an earlier map load.
  void SetUp() override
  {
    MapItemFontTest::SetUp();
    MapItemFontStatics::setScalable(true);
    OvQMapInfo::clearTypes();
    myMap.reset(new OvQMapData(OvQMapId(QStringLiteral("line and rect kinds"))));
    myBoundary.reset(new OvQMapInfoBoundary(myMap.get(), QStringLiteral("BoundaryType"),
                                            QStringLiteral("MapInfo")));
    mySector.reset(new OvQMapInfoSector(myMap.get(), QStringLiteral("SectorType"),
                                        QStringLiteral("MapInfo")));
  }

  // Runs in the reverse order of SetUp: the parsers go before the map they point to, and deferred
  // deletions are flushed while the base fixture is still up. The case test also calls this in the
  // middle of its body, so it has to leave the fixture ready for another SetUp.
  void TearDown() override
  {
    myBoundary.reset();
    mySector.reset();
    myMap.reset();
    flushDeferredDeletes();
    MapItemFontTest::TearDown();
  }

  // Matches by prefix, so a whole line and a bare keyword both find their parser. A text that does
  // not start with SectorType goes to the boundary parser.
  OvQMapInfo *parserOf(const QString &line)
  {
    if (line.startsWith(QLatin1String("SectorType")))
      return mySector.get();
    return myBoundary.get();
  }

  // The result is 1 for a registered type, 2 for a line that failed and 0 for a keyword without
  // parameters, as the tests below expect.
  int read(const QString &line) { return processInfoLine(*parserOf(line), line); }

  // Uses EXPECT rather than ASSERT because a function that returns a value cannot contain a fatal
  // assertion. If writing fails, the test goes on with an empty string and the caller's comparison
  // fails as well.
  QString written(const QString &keyword, const QString &type)
  {
    OwnedLines lines;
    EXPECT_EQ(1, parserOf(keyword)->addArgBuilder(lines.list(), type)) << qPrintable(type);
    return lines.size() == 1 ? QString::fromStdString(lines.text(0)) : QString();
  }

  OvQMapPrototypeMgr *mgr() { return myMap->getPrototypeMgr(); }

  // Declared before the parsers, so members destroyed in reverse order would also release the
  // parsers first.
  std::unique_ptr<OvQMapData> myMap;
  std::unique_ptr<OvQMapInfoBoundary> myBoundary;
  std::unique_ptr<OvQMapInfoSector> mySector;
};

struct LineRectCase
{
  const char *what;
  const char *line;
  const char *type;
  // The three colours as aarrggbb texts separated by blanks, in the form typeColors returns.
  const char *colors;
  int dimension;
  Qt::BrushStyle brush;
  // The shape that is really drawn, which is Plain when the line names a shape its kind does not
  // know.
  const char *shape;
  const char *realClass;
  bool isNameRequired;
  // "New " and the type name when a name is required, otherwise empty.
  const char *defaultName;
  // The complete expected line. It is compared as one string, so the order of the parameters and
  // the omission of defaults are checked too.
  const char *written;
};

// Color0 colours all three entries of a boundary: 0x102030 gives ff102030 three times for Fence.
// On a sector it sets the first and third only, so Room gets ff000001 ffbea4ce ff000001, while
// Color1 changes just the middle one, as Lane shows. Lane also keeps dimension 1 despite "Size=9",
// and that parameter is missing from its written line.
const LineRectCase CASES[] = {
    {"boundary defaults", "BoundaryType \"Name=Wall\"", "Wall", "ffad34d0 ffad34d0 ffad34d0", 2,
     Qt::SolidPattern, "Plain", "OvQMapLine", false, "", "BoundaryType \"Name=Wall\" \"Label=Wall\""},
    {"boundary with names, a width and the measuring shape",
     "BoundaryType \"Name=Fence\" \"NameRequired=1\" \"Size=5\" \"Shape=Measure\" "
     "\"Color0=0x102030\" \"Desc=Keep out\"",
     "Fence", "ff102030 ff102030 ff102030", 5, Qt::SolidPattern, "Measure", "OvQMapLineMeasure",
     true, "New Fence",
     "BoundaryType \"Name=Fence\" \"Label=Fence\" \"Desc=Keep out\" \"NameRequired=1\" "
     "\"Color0=0x102030\" \"Size=5\" \"Shape=Measure\""},
    {"a width equal to the default is not written; a rect shape draws a plain line",
     "BoundaryType \"Name=Edge\" \"Size=2\" \"Shape=Arrow\" \"Vis=AlwaysOn\"", "Edge",
     "ffad34d0 ffad34d0 ffad34d0", 2, Qt::SolidPattern, "Plain", "OvQMapLine", false, "",
     "BoundaryType \"Name=Edge\" \"Label=Edge\" \"Vis=AlwaysOn\""},
    {"boundary font", "BoundaryType \"Name=Text\" \"FtFix=1\" \"FtSize=20\"", "Text",
     "ffad34d0 ffad34d0 ffad34d0", 2, Qt::SolidPattern, "Plain", "OvQMapLine", false, "",
     "BoundaryType \"Name=Text\" \"Label=Text\" \"FtFix=1\" \"FtSize=20\""},
    {"sector defaults draw with the dense brush", "SectorType \"Name=Zone\"", "Zone",
     "ff9881a7 ffbea4ce ff9881a7", 1, Qt::Dense4Pattern, "Plain", "OvQMapRect", false, "",
     "SectorType \"Name=Zone\" \"Label=Zone\""},
    {"arrow sector keeps its brush; size and font are no sector parameters",
     "SectorType \"Name=Lane\" \"Shape=Arrow\" \"Color1=0xff0000\" \"Size=9\" \"FtFix=1\" "
     "\"FtSize=9\" \"IsData=true\"",
     "Lane", "ff9881a7 ffff0000 ff9881a7", 1, Qt::SolidPattern, "Arrow", "OvQMapRectArrow", false,
     "", "SectorType \"Name=Lane\" \"Label=Lane\" \"IsData=1\" \"Color1=0xff0000\" \"Shape=Arrow\""},
    {"sector with names writes NameRequired once",
     "SectorType \"Name=Room\" \"NameRequired=1\" \"Color0=0x000001\" \"Label=Big room\"", "Room",
     "ff000001 ffbea4ce ff000001", 1, Qt::Dense4Pattern, "Plain", "OvQMapRect", true, "New Room",
     "SectorType \"Name=Room\" \"Label=Big room\" \"NameRequired=1\" \"Color0=0x000001\""},
    {"a line shape on a sector draws a plain rect, brush included",
     "SectorType \"Name=Odd\" \"Shape=Measure\"", "Odd", "ff9881a7 ffbea4ce ff9881a7", 1,
     Qt::Dense4Pattern, "Plain", "OvQMapRect", false, "", "SectorType \"Name=Odd\" \"Label=Odd\""},
};

// A separate class keeps the parameters away from the plain TEST_F tests below, which use the base
// fixture and could not run on a parameterized one.
class MapInfoLineRectCaseTest : public MapInfoLineRectTest,
                                public ::testing::WithParamInterface<LineRectCase>
{
};

TEST_P(MapInfoLineRectCaseTest, LineRegistersItsTypeAndIsWrittenBackByTheRules)
{
  const LineRectCase &c = GetParam();
  const QString line = QLatin1String(c.line);
  const QString type = QLatin1String(c.type);
  const bool isSector = line.startsWith(QLatin1String("SectorType"));
  ASSERT_EQ(1, read(line)) << c.what;

  EXPECT_EQ(isSector ? QStringLiteral("Sector") : QStringLiteral("Boundary"),
            mgr()->parentType(type));
  OvQMapCoordItem *item = mgr()->itemPrototype(type);
  // The cast gives null for a missing prototype as well as for another class, so this must stop
  // the test before the item is dereferenced.
  ASSERT_NE(nullptr, qobject_cast<OvQMapItemProxy *>(item));
  EXPECT_EQ(isSector ? -90 : -10, item->layer());
  // Both sides are wrapped in QLatin1String because EXPECT_EQ on two plain char pointers would
  // compare addresses, not texts.
  EXPECT_EQ(QLatin1String(c.realClass), QLatin1String(item->realItem()->metaObject()->className()));
  EXPECT_EQ(QLatin1String(c.shape), drawnShape(mgr(), type));
  EXPECT_EQ(QLatin1String(c.colors), typeColors(mgr(), type));
  EXPECT_EQ(c.dimension, typePrefs(mgr(), type)->getDimension());
  EXPECT_EQ(c.brush, typePrefs(mgr(), type)->getBrushStyle());
  // Compares pointers: the item behind the proxy must use the very preferences object of the type,
  // not an equal copy.
  EXPECT_EQ(typePrefs(mgr(), type), item->realItem()->userPrefs());

  OvQCoordDataSubject *subject = mgr()->subjectPrototype(type);
  ASSERT_NE(nullptr, subject);
  if (isSector)
    EXPECT_NE(nullptr, qobject_cast<OvQRectData *>(subject));
  else
    EXPECT_NE(nullptr, qobject_cast<OvQLineData *>(subject));
  // The NameRequired parameter arrives in the subject as its object flag.
  EXPECT_EQ(c.isNameRequired, subject->objectFlag());
  EXPECT_EQ(QLatin1String(c.defaultName), subject->name());

  const QString text = written(line, type);
  EXPECT_EQ(QLatin1String(c.written), text);

  // Read back into a fresh map, the type is the same and writes the same.
  const QString before = describeType(mgr(), type);
  // Destroys the map, so item and subject dangle from here on and must not be used again. The
  // strings before and text are copies that survive, and mgr() looks up the manager of the new map
  // on each call.
  TearDown();
  SetUp();
  ASSERT_EQ(1, read(text));
  EXPECT_EQ(before, describeType(mgr(), type));
  EXPECT_EQ(text, written(line, type));
}

// Each table entry becomes a test of its own, numbered by position, so a case inserted in the
// middle renumbers those after it.
INSTANTIATE_TEST_SUITE_P(Kinds, MapInfoLineRectCaseTest, ::testing::ValuesIn(CASES));

TEST_F(MapInfoLineRectTest, UnknownShapesAreLoggedWithTheTypeName)
{
  // The capture has to exist before the lines are read. An unknown shape is only logged and the
  // line still returns 1.
  QtMessageCapture messages;
  ASSERT_EQ(1, read(QStringLiteral("BoundaryType \"Name=Wall\" \"Shape=Zigzag\"")));
  ASSERT_EQ(1, read(QStringLiteral("SectorType \"Name=Zone\" \"Shape=Zigzag\"")));
  EXPECT_TRUE(messages.contains(QStringLiteral(
      "OvQMapInfoLine::processParams() unrecognized shape = Zigzag, using default for Wall")));
  EXPECT_TRUE(messages.contains(QStringLiteral(
      "OvQMapInfoRect::processParams() unrecognized shape = Zigzag, using default for Zone")));
}

TEST_F(MapInfoLineRectTest, LinesWithoutNameFailAloneAndRegisterNothing)
{
  QtMessageCapture messages;
  EXPECT_EQ(1, read(QStringLiteral("BoundaryType \"Name=Wall\"")));
  // A label does not stand in for a missing name, and the sector line below shows that an empty
  // name counts as missing.
  EXPECT_EQ(2, read(QStringLiteral("BoundaryType \"Label=Nameless\"")));
  EXPECT_EQ(2, read(QStringLiteral("SectorType \"Name=\" \"Label=Nameless\"")));
  EXPECT_EQ(0, read(QStringLiteral("SectorType")));
  EXPECT_EQ(1, read(QStringLiteral("SectorType \"Name=Zone\"")));

  EXPECT_TRUE(messages.contains(
      QStringLiteral("OvQMapInfoLine::processParams() cannot create line type with no name")));
  EXPECT_TRUE(messages.contains(
      QStringLiteral("OvQMapInfoRect::processParams() cannot create rect type with no name")));
  // Comparing the whole list proves both that the good line was kept and that the nameless one
  // left no entry.
  EXPECT_EQ(QStringList({QStringLiteral("Wall")}), mgr()->subTypes(QStringLiteral("Boundary")));
  EXPECT_EQ(QStringList({QStringLiteral("Zone")}), mgr()->subTypes(QStringLiteral("Sector")));
}

TEST_F(MapInfoLineRectTest, BothKindsTakeAllTaskListSettings)
{
  // Starts with a blank because it is appended directly to a line that ends in a quote. One id and
  // one label match the count of 1, so the settings are accepted.
  const QString lists = QStringLiteral(
      " \"TaskListCount=1\" \"TaskListIds=patrol\" \"TaskListLabels=On patrol\" "
      "\"TaskClasses=say|wait\"");
  ASSERT_EQ(1, read(QStringLiteral("BoundaryType \"Name=Wall\"") + lists));
  ASSERT_EQ(1, read(QStringLiteral("SectorType \"Name=Zone\"") + lists));
  for (const QString &type : {QStringLiteral("Wall"), QStringLiteral("Zone")})
  {
    OvQCoordDataSubject *subject = mgr()->subjectPrototype(type);
    EXPECT_EQ(QStringList({QStringLiteral("patrol")}), subject->taskListIds());
    EXPECT_EQ(QStringList({QStringLiteral("On patrol")}), subject->taskListNames());
    EXPECT_EQ(QStringList({QStringLiteral("say"), QStringLiteral("wait")}),
              subject->taskClasses());
  }
  EXPECT_EQ(QStringLiteral("SectorType \"Name=Zone\" \"Label=Zone\" \"TaskListCount=1\" "
                           "\"TaskListIds=patrol\" \"TaskListLabels=On patrol\" "
                           "\"TaskClasses=say|wait\""),
            written(QStringLiteral("SectorType"), QStringLiteral("Zone")));
}

// The failed precondition is reported as a message and the line returns 2, so the process goes on.
// The count of 2 at the end is one message from each parser.
TEST_F(MapInfoLineRectTest, ParsersWithoutMapDataFailTheirLines)
{
  QtMessageCapture messages;
  OvQMapInfoBoundary boundary(nullptr, QStringLiteral("BoundaryType"), QStringLiteral("MapInfo"));
  OvQMapInfoSector sector(nullptr, QStringLiteral("SectorType"), QStringLiteral("MapInfo"));
  EXPECT_EQ(2, processInfoLine(boundary, QStringLiteral("BoundaryType \"Name=Wall\"")));
  EXPECT_EQ(2, processInfoLine(sector, QStringLiteral("SectorType \"Name=Zone\"")));
  EXPECT_EQ(2, messages.count(QStringLiteral("ASSERT: \"myMapData != NULL\"")));
}

} // namespace
