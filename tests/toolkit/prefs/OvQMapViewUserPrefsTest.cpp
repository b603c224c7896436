// Map view preferences: defaults, the visibility rules of layers, scan types
// and item types (with the prototype manager's visibility), the setters'
// checks and signals, every key saved and read back, and copying.
#include <gtest/gtest.h>

#include "OvQMapPolyPoints.h"
#include "OvQMapPrototypeMgr.h"
#include "OvQMapUserPrefs.h"
#include "OvQMapViewUserPrefs.h"
#include "OvQPoseData.h"
#include "PrefsTestStore.h"

#include "QtMessageCapture.h"
#include "TempDir.h"

#include <QCoreApplication>
#include <QSettings>
#include <QSignalSpy>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

/// Records prefsChanged() and dataChanged() in the order they come.
struct SignalOrder
{
  // The lambdas capture this without a context object, so the connections last as long as prefs
  // does. This object must stay where it is, uncopied, and prefs must not emit either signal after
  // it is gone.
  explicit SignalOrder(OvQMapViewUserPrefs *prefs)
  {
    QObject::connect(prefs, &OvQUserPrefs::prefsChanged, [this] { names += 'p'; });
    QObject::connect(prefs, &OvQMapViewUserPrefs::dataChanged, [this] { names += 'd'; });
  }
  // One letter for each signal: "pd" is a single change announced by prefsChanged() and then
  // dataChanged().
  std::string names;
};

/// Settings over INI files of the test's own, opened in "/MapViewPrefs".
class MapViewPrefsTest : public ::testing::Test
{
protected:
  void SetUp() override { ASSERT_TRUE(myDir.ok()); }

  /// Each call writes a file of its own: Qt caches what it read of a file.
  std::unique_ptr<QSettings> openWith(const std::string &text)
  {
    // The counter goes up before it is used, so the names run view1.ini, view2.ini and so on.
    // myFileName keeps the latest one, which saved() relies on.
    myFileName = QString::fromStdString(myDir.file("view" + std::to_string(++myFileCount) + ".ini"));
    writeFileText(myFileName.toStdString(), text);
    auto settings = std::make_unique<QSettings>(myFileName, QSettings::IniFormat);
    // The group is left open because doSaveState() and doReadState() work with keys relative to
    // it.
    settings->beginGroup(QStringLiteral("/MapViewPrefs"));
    return settings;
  }

  /// The prefs saved to a file of their own, opened again at the group.
  std::unique_ptr<QSettings> saved(OvQMapViewUserPrefs &prefs)
  {
    {
      // The inner scope destroys this QSettings, which writes its changes to the file before the
      // same file is opened again below.
      auto settings = openWith("");
      prefs.doSaveState(settings.get());
    }
    auto settings = std::make_unique<QSettings>(myFileName, QSettings::IniFormat);
    settings->beginGroup(QStringLiteral("/MapViewPrefs"));
    return settings;
  }

  /// A type with an item prototype, or with a subject prototype only.
  void registerType(const QString &type, int visibility, OvQMapCoordItem *item = nullptr)
  {
    // Without an item a pose data subject is made instead, so such a type is registered but has no
    // item prototype.
    OvQPoseData *subject =
        (item != nullptr) ? nullptr : new OvQPoseData(0, OvQPoseData::HEADING_OPTIONAL);
    myMgr.registerType(type, item, subject, type, QString(), QString(), visibility, false, true);
  }

  TempDir myDir{"viewprefs"};
  QString myFileName;
  int myFileCount = 0;
  OvQMapPrototypeMgr myMgr;
};

// Shared by the test of a new object and the test of createDefault(), so both are held to the same
// values. The doubles are compared exactly.
void expectDefaults(const OvQMapViewUserPrefs &prefs)
{
  EXPECT_FALSE(prefs.isCenterRobot());
  EXPECT_FALSE(prefs.isShowGrid());
  EXPECT_FALSE(prefs.isShowOrigin());
  EXPECT_TRUE(prefs.isShowPoints());
  EXPECT_TRUE(prefs.isShowLines());
  EXPECT_EQ(0.0, prefs.getUserDegreesRotated());
  EXPECT_EQ(0.0, prefs.getDirectionalDegreesRotated());
  EXPECT_FALSE(prefs.isDirectional());
  EXPECT_EQ(0.0001, prefs.getMinZoom());
  EXPECT_EQ(10.0, prefs.getMaxZoom());
  EXPECT_EQ(1000, prefs.getGridSize());
}

TEST_F(MapViewPrefsTest, FreshObjectShowsPointsAndLinesOnly)
{
  OvQMapViewUserPrefs prefs(QString(), false);
  EXPECT_EQ(QStringLiteral("/MapViewPrefs"), prefs.getGroupName());
  expectDefaults(prefs);
  EXPECT_EQ(QStringLiteral("/Other"), OvQMapViewUserPrefs(QStringLiteral("/Other"), false).getGroupName());

  // Nothing stored: layers, scan types and item types are shown.
  EXPECT_TRUE(prefs.isShowMapLayer(7));
  EXPECT_TRUE(prefs.isShowScanType(QStringLiteral("Laser")));
  // With no manager and no stored choice, an item type counts as shown.
  EXPECT_TRUE(prefs.isShowMapItem(QStringLiteral("Goal"), nullptr));
}

TEST_F(MapViewPrefsTest, ItemVisibilityFollowsThePrototypeManager)
{
  registerType(QStringLiteral("On"), OvQMapPrototypeMgr::ALWAYS_ON);
  registerType(QStringLiteral("Default"), OvQMapPrototypeMgr::DEFAULT_ON);
  registerType(QStringLiteral("Hidden"), OvQMapPrototypeMgr::DEFAULT_OFF);
  registerType(QStringLiteral("Off"), OvQMapPrototypeMgr::ALWAYS_OFF);

  // The three results expected in turn: before any choice is stored, after choosing shown, and
  // after choosing hidden.
  struct Case
  {
    const char *type;
    bool isShownUnset;
    bool isShownAfterOn;
    bool isShownAfterOff;
  };
  // ALWAYS_ON and ALWAYS_OFF override the user's choice, while the DEFAULT values hold only until
  // there is one. "Hidden" goes false, true, false, but "Off" stays false throughout. A type the
  // manager doesn't know behaves like DEFAULT_ON.
  const Case cases[] = {
      {"On", true, true, true},          {"Default", true, true, false},
      {"Hidden", false, true, false},    {"Off", false, false, false},
      {"Unregistered", true, true, false},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.type);
    const QString type = QLatin1String(c.type);
    // A new object for each type, so the first check sees no stored choice.
    OvQMapViewUserPrefs prefs(QString(), false);
    EXPECT_EQ(c.isShownUnset, prefs.isShowMapItem(type, &myMgr));
    prefs.setShowMapItem(type, true, &myMgr);
    EXPECT_EQ(c.isShownAfterOn, prefs.isShowMapItem(type, &myMgr));
    prefs.setShowMapItem(type, false, &myMgr);
    // For "On" this is still true, yet the next check without the manager is false: the choice is
    // stored even while the manager overrides it.
    EXPECT_EQ(c.isShownAfterOff, prefs.isShowMapItem(type, &myMgr));
    // Without a manager the stored choice decides.
    EXPECT_FALSE(prefs.isShowMapItem(type, nullptr));
  }
}

TEST_F(MapViewPrefsTest, ShowingAnItemTypeSignalsChangesAndSetsThePrototypeActive)
{
  auto *item = new OvQMapPolyPoints(nullptr, nullptr, nullptr, 35);
  registerType(QStringLiteral("Goal"), OvQMapPrototypeMgr::DEFAULT_OFF, item);
  registerType(QStringLiteral("Plain"), OvQMapPrototypeMgr::DEFAULT_ON);
  OvQMapViewUserPrefs prefs(QString(), false);
  QSignalSpy spy(&prefs, &OvQUserPrefs::prefsChanged);
  QSignalSpy data(&prefs, &OvQMapViewUserPrefs::dataChanged);

  // The prototype is set active whether or not the shown state changes.
  item->setActive(true);
  // Goal is DEFAULT_OFF with nothing stored, so hiding it changes nothing and gives no signal. The
  // active flag still drops from the true set just before.
  prefs.setShowMapItem(QStringLiteral("Goal"), false, &myMgr); // already hidden
  EXPECT_EQ(0, spy.count());
  EXPECT_FALSE(item->isActive());
  prefs.setShowMapItem(QStringLiteral("Goal"), true, &myMgr);
  EXPECT_EQ(1, spy.count());
  EXPECT_TRUE(item->isActive());

  // A type without an item prototype has no active flag to set.
  QtMessageCapture qt;
  // Plain has only a subject prototype. Hiding it is a real change, so the count reaches 2, and
  // the missing item must not cause a Qt message.
  prefs.setShowMapItem(QStringLiteral("Plain"), false, &myMgr);
  EXPECT_EQ(2, spy.count());
  EXPECT_TRUE(qt.messages().isEmpty()) << qPrintable(qt.messages().join('\n'));
  // Item types raise prefsChanged() alone, unlike most of the scalar setters, which raise
  // dataChanged() too.
  EXPECT_EQ(0, data.count());

  // An empty type is refused. The failed assertion arrives as a captured message, the run goes on,
  // and the signal count stays at 2.
  prefs.setShowMapItem(QString(), true, &myMgr);
  EXPECT_TRUE(qt.contains(QStringLiteral("ASSERT: \"!OvQ::isStringEmpty(type)\"")));
  EXPECT_EQ(2, spy.count());

  // Without a manager the call still works, and it logs the type with the chosen value as 0 or 1.
  prefs.setShowMapItem(QStringLiteral("Reflector"), false, nullptr);
  EXPECT_TRUE(qt.contains(QStringLiteral("OvQMapViewUserPrefs::setShowMapItem(Reflector) = 0")));
}

TEST_F(MapViewPrefsTest, LayersAndScanTypesSignalAsTheyShould)
{
  OvQMapViewUserPrefs prefs(QString(), false);
  SignalOrder order(&prefs);
  prefs.setShowMapLayer(3, true); // already shown: still a change
  EXPECT_EQ("p", order.names);
  // Layers signal on each call, changed or not, so this adds a second "p".
  prefs.setShowMapLayer(3, false);
  EXPECT_FALSE(prefs.isShowMapLayer(3));
  EXPECT_EQ("pp", order.names);

  order.names.clear();
  // Scan types compare first. An unset type already counts as shown, so this is silent, and of the
  // two calls hiding it only the first signals.
  prefs.setShowScanType(QStringLiteral("Sonar"), true);
  EXPECT_EQ("", order.names);
  prefs.setShowScanType(QStringLiteral("Sonar"), false);
  prefs.setShowScanType(QStringLiteral("Sonar"), false);
  EXPECT_EQ("p", order.names);
  EXPECT_FALSE(prefs.isShowScanType(QStringLiteral("Sonar")));
}

TEST_F(MapViewPrefsTest, ScalarSettersSignalOnChangeOnly)
{
  struct Case
  {
    const char *name;
    // A std::function lets one table drive setters that take different argument types.
    std::function<void(OvQMapViewUserPrefs &)> change;
    const char *expected;
  };
  // The "same" rows pass the default value and expect silence. Grid size raises only
  // prefsChanged(), and the zoom limits raise nothing even when they change.
  const Case cases[] = {
      {"centre", [](OvQMapViewUserPrefs &p) { p.setCenterRobot(true); }, "pd"},
      {"same centre", [](OvQMapViewUserPrefs &p) { p.setCenterRobot(false); }, ""},
      {"grid", [](OvQMapViewUserPrefs &p) { p.setShowGrid(true); }, "pd"},
      {"origin", [](OvQMapViewUserPrefs &p) { p.setShowOrigin(true); }, "pd"},
      {"points", [](OvQMapViewUserPrefs &p) { p.setShowPoints(false); }, "pd"},
      {"same lines", [](OvQMapViewUserPrefs &p) { p.setShowLines(true); }, ""},
      {"lines", [](OvQMapViewUserPrefs &p) { p.setShowLines(false); }, "pd"},
      {"directional", [](OvQMapViewUserPrefs &p) { p.setDirectional(true); }, "pd"},
      {"rotation", [](OvQMapViewUserPrefs &p) { p.setUserDegreesRotated(90); }, "pd"},
      {"same rotation", [](OvQMapViewUserPrefs &p) { p.setUserDegreesRotated(0); }, ""},
      {"dir rotation", [](OvQMapViewUserPrefs &p) { p.setDirectionalDegreesRotated(45.5); }, "pd"},
      {"grid size", [](OvQMapViewUserPrefs &p) { p.setGridSize(500); }, "p"},
      {"same grid size", [](OvQMapViewUserPrefs &p) { p.setGridSize(1000); }, ""},
      {"min zoom", [](OvQMapViewUserPrefs &p) { p.setMinZoom(0.01); }, ""},
      {"max zoom", [](OvQMapViewUserPrefs &p) { p.setMaxZoom(20); }, ""},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.name);
    // Each row needs a new object, because whether a call is a change is judged against the
    // defaults.
    OvQMapViewUserPrefs prefs(QString(), false);
    SignalOrder order(&prefs);
    c.change(prefs);
    EXPECT_EQ(c.expected, order.names);
  }
}

TEST_F(MapViewPrefsTest, RefusedValuesChangeNothing)
{
  OvQMapViewUserPrefs prefs(QString(), false);
  // Set before the recorder is attached, so its signals are not counted. Starting from 30 shows
  // that a refused angle keeps the old value and does not fall back to 0.
  prefs.setUserDegreesRotated(30);
  SignalOrder order(&prefs);
  QtMessageCapture qt;

  prefs.setGridSize(0);
  prefs.setGridSize(-10);
  // Zero is refused as well as negative sizes, so the two calls give two messages.
  EXPECT_EQ(2, qt.count(QStringLiteral("ASSERT: \"mm > 0\"")));
  prefs.setUserDegreesRotated(-5);
  prefs.setDirectionalDegreesRotated(-0.5);
  // One message from each rotation setter. Zero itself is allowed for angles.
  EXPECT_EQ(2, qt.count(QStringLiteral("ASSERT: \"degrees >= 0\"")));
  EXPECT_EQ(1000, prefs.getGridSize());
  EXPECT_EQ(30.0, prefs.getUserDegreesRotated());
  EXPECT_EQ(0.0, prefs.getDirectionalDegreesRotated());
  EXPECT_EQ("", order.names);
}

TEST_F(MapViewPrefsTest, ZoomLimitsAreRefusedOutsideTheirRanges)
{
  struct Case
  {
    bool isMax;
    double zoom;
    bool isAccepted;
  };
  // The rows sit on both sides of each limit: the minimum takes 1e-7 to 0.1 and the maximum 0.1 to
  // 1000, ends included. NaN compares false with both limits, so a check written as "below or
  // above" would let it through.
  const Case cases[] = {
      {false, 0.2, false},  {false, 0.1, true},  {false, 1e-7, true},  {false, 9e-8, false},
      {false, 0, false},    {false, qQNaN(), false}, {true, 0.1, true},   {true, 1000, true},
      {true, 1000.5, false}, {true, 0.09, false}, {true, qInf(), false},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(testing::Message() << (c.isMax ? "max " : "min ") << c.zoom);
    OvQMapViewUserPrefs prefs(QString(), false);
    SignalOrder order(&prefs);
    QtMessageCapture qt;
    // The setter reports acceptance in its return value, which has to agree with the value read
    // back, the messages and the table.
    const bool isAccepted = c.isMax ? prefs.setMaxZoom(c.zoom) : prefs.setMinZoom(c.zoom);
    EXPECT_EQ(c.isAccepted, isAccepted);
    const double value = c.isMax ? prefs.getMaxZoom() : prefs.getMinZoom();
    if (c.isAccepted)
      EXPECT_EQ(c.zoom, value);
    else
      EXPECT_EQ(c.isMax ? 10.0 : 0.0001, value);
    // A refusal logs exactly one message and an accepted value none. The setter's name and the
    // closing words are matched separately, so the test does not depend on how the number is
    // printed.
    EXPECT_EQ(c.isAccepted ? 0 : 1,
              qt.count(QLatin1String(c.isMax ? "OvQMapViewUserPrefs::setMaxZoom("
                                             : "OvQMapViewUserPrefs::setMinZoom(")));
    EXPECT_EQ(c.isAccepted ? 0 : 1, qt.count(QStringLiteral(") not valid")));
    // Empty for accepted values too, since the zoom setters do not signal.
    EXPECT_EQ("", order.names);
  }
}

TEST_F(MapViewPrefsTest, EveryValueAndTableEntryRoundTrips)
{
  // Each scalar gets a value other than its default, so a key that is not saved or not read back
  // shows up as a default below.
  OvQMapViewUserPrefs prefs(QString(), false);
  prefs.setCenterRobot(true);
  prefs.setDirectional(true);
  prefs.setUserDegreesRotated(12.5);
  prefs.setDirectionalDegreesRotated(270);
  prefs.setMinZoom(0.002);
  prefs.setMaxZoom(250);
  prefs.setGridSize(2500);
  prefs.setShowGrid(true);
  prefs.setShowOrigin(true);
  prefs.setShowPoints(false);
  prefs.setShowLines(false);
  // The layers are added as 12, -3, 4 so that the ascending order in the saved list can't come
  // from the order of the calls. The negative number checks that the sign survives.
  prefs.setShowMapLayer(12, false);
  prefs.setShowMapLayer(-3, true);
  prefs.setShowMapLayer(4, false);
  prefs.setShowMapItem(QStringLiteral("Goal"), false, nullptr);
  // An explicit "shown" is stored as an entry, although without a manager it looks the same as no
  // entry.
  prefs.setShowMapItem(QStringLiteral("Dock"), true, nullptr);
  prefs.setShowScanType(QStringLiteral("Sonar"), false);
  prefs.setShowScanType(QStringLiteral("Laser"), true);

  // Captures from here on, so the messages found below don't come from the setters above.
  QtMessageCapture qt;
  auto settings = saved(prefs);
  EXPECT_TRUE(qt.contains(QStringLiteral("OvQMapViewUserPrefs::doSaveState setting /Goal = 0")));
  EXPECT_TRUE(qt.contains(QStringLiteral("OvQMapViewUserPrefs::doSaveState setting /Laser = 1")));

  // Layers ascending; names in byte order.
  EXPECT_EQ(QStringLiteral("-3|4|12"), settings->value(QStringLiteral("layers")).toString());
  // Each entry of a list has its own key in a subgroup, with the layer number after "layer_".
  // Flags are compared as text because that is how the INI file holds them.
  EXPECT_EQ(QStringLiteral("false"), settings->value(QStringLiteral("isShowLayer/layer_12")).toString());
  EXPECT_EQ(QStringLiteral("Dock|Goal"), settings->value(QStringLiteral("types")).toString());
  EXPECT_EQ(QStringLiteral("false"), settings->value(QStringLiteral("isShowItem/Goal")).toString());
  EXPECT_EQ(QStringLiteral("Laser|Sonar"), settings->value(QStringLiteral("scanTypes")).toString());
  EXPECT_EQ(QStringLiteral("false"), settings->value(QStringLiteral("isShowScan/Sonar")).toString());
  EXPECT_EQ(QStringLiteral("true"), settings->value(QStringLiteral("isCenterRobot")).toString());
  EXPECT_EQ(2500, settings->value(QStringLiteral("gridSize")).toInt());
  EXPECT_EQ(270.0, settings->value(QStringLiteral("dirDegreesRotated")).toDouble());

  // The settings object is still positioned in the group, so it can be read from directly.
  OvQMapViewUserPrefs read(QString(), false);
  read.doReadState(settings.get());
  EXPECT_TRUE(read.isCenterRobot());
  EXPECT_TRUE(read.isDirectional());
  EXPECT_EQ(12.5, read.getUserDegreesRotated());
  EXPECT_EQ(270.0, read.getDirectionalDegreesRotated());
  EXPECT_EQ(0.002, read.getMinZoom());
  EXPECT_EQ(250.0, read.getMaxZoom());
  EXPECT_EQ(2500, read.getGridSize());
  EXPECT_TRUE(read.isShowGrid());
  EXPECT_TRUE(read.isShowOrigin());
  EXPECT_FALSE(read.isShowPoints());
  EXPECT_FALSE(read.isShowLines());
  EXPECT_FALSE(read.isShowMapLayer(12));
  EXPECT_TRUE(read.isShowMapLayer(-3));
  EXPECT_FALSE(read.isShowMapLayer(4));
  EXPECT_FALSE(read.isShowMapItem(QStringLiteral("Goal"), nullptr));
  // DEFAULT_OFF would hide Dock if it had no stored choice, so seeing it shown proves that the
  // entry with true was read back.
  registerType(QStringLiteral("Dock"), OvQMapPrototypeMgr::DEFAULT_OFF);
  EXPECT_TRUE(read.isShowMapItem(QStringLiteral("Dock"), &myMgr));
  EXPECT_FALSE(read.isShowScanType(QStringLiteral("Sonar")));
  EXPECT_TRUE(read.isShowScanType(QStringLiteral("Laser")));

  // What was read saves the same again.
  auto again = saved(read);
  // The second save went to a file of its own, so two separate files are compared. Equal key lists
  // come first, as the loop would miss extra keys in the second one.
  EXPECT_EQ(settings->allKeys(), again->allKeys());
  for (const QString &key : settings->allKeys())
    EXPECT_EQ(settings->value(key), again->value(key)) << qPrintable(key);
}

TEST_F(MapViewPrefsTest, NamesFromOutsideStayInsideTheirKeysAndApart)
{
  // Holds both the separator of settings keys, "/", and the separator of the saved lists, "|".
  const QString slashed = QStringLiteral("a/b|c");
  const QString percent = QStringLiteral("50%");
  const QString first = QString::fromUtf8("\xe5\x9c\xb0\xe5\x9b\xb3"); // two CJK characters
  const QString second = QString::fromUtf8("\xe8\xb7\xaf\xe7\xb7\x9a");
  OvQMapViewUserPrefs prefs(QString(), false);
  // The two names outside ASCII get opposite values, so if both ended up under one key, one of the
  // checks would fail.
  prefs.setShowMapItem(slashed, false, nullptr);
  prefs.setShowMapItem(first, false, nullptr);
  prefs.setShowMapItem(second, true, nullptr);
  prefs.setShowScanType(percent, false);
  prefs.setShowScanType(QStringLiteral("x\\y"), false);
  EXPECT_FALSE(prefs.isShowMapItem(first, nullptr));
  EXPECT_TRUE(prefs.isShowMapItem(second, nullptr));

  auto settings = saved(prefs);
  // The slash becomes %2F and the bar %7C, which keeps the name inside one key and one list entry.
  EXPECT_EQ(QStringLiteral("false"), settings->value(QStringLiteral("isShowItem/a%2Fb%7Cc")).toString());
  // The percent sign is escaped too, as %25, so a name containing one can't be taken for an escape
  // sequence.
  EXPECT_EQ(QStringLiteral("false"), settings->value(QStringLiteral("isShowScan/50%25")).toString());
  EXPECT_FALSE(settings->childGroups().contains(QStringLiteral("a")));
  // The three item names must give three keys and no subgroup. A raw slash would have opened a
  // group "a" here.
  settings->beginGroup(QStringLiteral("isShowItem"));
  EXPECT_EQ(3, settings->childKeys().size());
  EXPECT_TRUE(settings->childGroups().isEmpty());
  // Returns to the preferences group, which doReadState() below needs for its relative keys.
  settings->endGroup();

  OvQMapViewUserPrefs read(QString(), false);
  read.doReadState(settings.get());
  EXPECT_FALSE(read.isShowMapItem(slashed, nullptr));
  EXPECT_FALSE(read.isShowMapItem(first, nullptr));
  EXPECT_TRUE(read.isShowMapItem(second, nullptr));
  EXPECT_FALSE(read.isShowScanType(percent));
  EXPECT_FALSE(read.isShowScanType(QStringLiteral("x\\y")));
  // Nothing was stored for "a", so it is still shown. It would be hidden if reading had cut the
  // first name at its slash and kept the value.
  EXPECT_TRUE(read.isShowMapItem(QStringLiteral("a"), nullptr));
}

TEST_F(MapViewPrefsTest, ReadingGoesThroughTheSetters)
{
  // A backslash in an INI key stands for the slash of a settings key. The zoom limits, the grid
  // size and the user rotation are out of range, while the directional rotation and the centre
  // flag are valid.
  auto settings = openWith("[MapViewPrefs]\nminZoom=0.5\nmaxZoom=5000\ngridSize=0\n"
                           "userDegreesRotated=-90\ndirDegreesRotated=45\nisCenterRobot=true\n"
                           "layers=2|x\nisShowLayer\\layer_2=false\nisShowLayer\\layer_x=false\n");
  OvQMapViewUserPrefs prefs(QString(), false);
  SignalOrder order(&prefs);
  QtMessageCapture qt;
  prefs.doReadState(settings.get());
  // Refused values leave what the object held, here the defaults, and don't stop the keys that
  // follow from being read.
  EXPECT_EQ(0.0001, prefs.getMinZoom());
  EXPECT_EQ(10.0, prefs.getMaxZoom());
  EXPECT_EQ(1000, prefs.getGridSize());
  EXPECT_EQ(0.0, prefs.getUserDegreesRotated());
  EXPECT_EQ(45.0, prefs.getDirectionalDegreesRotated());
  EXPECT_TRUE(prefs.isCenterRobot());
  // The message prints the number with six decimals, so 0.5 appears as 0.500000.
  EXPECT_TRUE(qt.contains(QStringLiteral("OvQMapViewUserPrefs::setMinZoom(0.500000) not valid")));
  EXPECT_TRUE(qt.contains(QStringLiteral("OvQMapViewUserPrefs::setMaxZoom(5000.000000) not valid")));
  EXPECT_TRUE(qt.contains(QStringLiteral("ASSERT: \"mm > 0\"")));
  EXPECT_TRUE(qt.contains(QStringLiteral("ASSERT: \"degrees >= 0\"")));
  // A layer text that is no number is layer 0.
  EXPECT_FALSE(prefs.isShowMapLayer(2));
  // The list "2|x" gives two entries, and "x" ends up as layer 0, hidden as its own key says.
  EXPECT_FALSE(prefs.isShowMapLayer(0));
  // Centre, directional rotation and the two layers.
  EXPECT_EQ("pdpdpp", order.names);
}

TEST_F(MapViewPrefsTest, MissingKeysKeepTheValuesWithTheirMessages)
{
  OvQMapViewUserPrefs prefs(QString(), false);
  // Values other than the defaults, so that keeping them can be told from resetting them.
  prefs.setShowScanType(QStringLiteral("Laser"), false);
  prefs.setGridSize(300);
  // Covers two kinds of failure: the zoom keys are absent, and gridSize is there but is no number.
  // Both log the same kind of error.
  auto settings = openWith("[MapViewPrefs]\nisShowGrid=true\ngridSize=many\n");
  QtMessageCapture qt;
  prefs.doReadState(settings.get());
  EXPECT_TRUE(qt.contains(QStringLiteral("OvQMapViewUserPrefs::doReadState() error reading minZoom")));
  EXPECT_TRUE(qt.contains(QStringLiteral("OvQMapViewUserPrefs::doReadState() error reading maxZoom")));
  EXPECT_TRUE(qt.contains(QStringLiteral("OvQMapViewUserPrefs::doReadState() error reading gridSize")));
  // The file has no list of scan types, so Laser is looked up because the table knows it. Its key
  // is missing, which logs this error and leaves it hidden.
  EXPECT_TRUE(
      qt.contains(QStringLiteral("OvQMapViewUserPrefs::doReadState() error reading bool for /Laser")));
  EXPECT_EQ(300, prefs.getGridSize());
  // The one good key is still applied among the failures.
  EXPECT_TRUE(prefs.isShowGrid());
  EXPECT_FALSE(prefs.isShowScanType(QStringLiteral("Laser")));
  EXPECT_TRUE(prefs.isShowPoints());
}

TEST_F(MapViewPrefsTest, WithoutATypeListTheKnownTypesAreLookedUp)
{
  OvQMapViewUserPrefs prefs(QString(), false);
  // Both types are stored as shown first. That makes them known to the tables, and the later false
  // can only have come from the file.
  prefs.setShowMapItem(QStringLiteral("Goal"), true, nullptr);
  prefs.setShowScanType(QStringLiteral("Sonar"), true);
  auto settings = openWith("[MapViewPrefs]\nisShowItem\\Goal=false\nisShowItem\\Dock=false\n"
                           "isShowScan\\Sonar=false\n");
  prefs.doReadState(settings.get());
  EXPECT_FALSE(prefs.isShowMapItem(QStringLiteral("Goal"), nullptr));
  EXPECT_FALSE(prefs.isShowScanType(QStringLiteral("Sonar")));
  // Dock is in neither the list nor the table.
  EXPECT_TRUE(prefs.isShowMapItem(QStringLiteral("Dock"), nullptr));
}

TEST_F(MapViewPrefsTest, CopiesTakeEveryValueAndReplaceTheTables)
{
  OvQMapViewUserPrefs source(QStringLiteral("/Source"), false);
  source.setShowGrid(true);
  source.setMinZoom(0.05);
  source.setGridSize(250);
  source.setUserDegreesRotated(10);
  source.setShowMapLayer(1, false);
  source.setShowMapItem(QStringLiteral("Goal"), false, nullptr);
  source.setShowMapItem(QStringLiteral("Dock"), true, nullptr);
  source.setShowScanType(QStringLiteral("Laser"), false);

  OvQMapViewUserPrefs target(QString(), false);
  // These three entries have no counterpart in the source. After the copy they must be shown
  // again, which proves that the tables are replaced and not merged.
  target.setShowMapItem(QStringLiteral("Forbidden"), false, nullptr);
  target.setShowMapLayer(2, false);
  target.setShowScanType(QStringLiteral("Sonar"), false);
  SignalOrder order(&target);
  ASSERT_TRUE(target.setPrefs(&source));
  // The whole copy is announced once, not once for each value. The map colour preferences, in
  // contrast, copy silently.
  EXPECT_EQ("pd", order.names);
  EXPECT_EQ(QStringLiteral("/Source"), target.getGroupName());
  EXPECT_TRUE(target.isShowGrid());
  EXPECT_EQ(0.05, target.getMinZoom());
  EXPECT_EQ(250, target.getGridSize());
  EXPECT_EQ(10.0, target.getUserDegreesRotated());
  EXPECT_FALSE(target.isShowMapLayer(1));
  EXPECT_TRUE(target.isShowMapLayer(2));
  EXPECT_FALSE(target.isShowMapItem(QStringLiteral("Goal"), nullptr));
  EXPECT_TRUE(target.isShowMapItem(QStringLiteral("Dock"), nullptr));
  EXPECT_TRUE(target.isShowMapItem(QStringLiteral("Forbidden"), nullptr));
  EXPECT_FALSE(target.isShowScanType(QStringLiteral("Laser")));
  EXPECT_TRUE(target.isShowScanType(QStringLiteral("Sonar")));

  OvQMapUserPrefs other(QString(), false);
  EXPECT_FALSE(target.setPrefs(nullptr));
  EXPECT_FALSE(target.setPrefs(&other));
  // Copying from itself succeeds and must not empty the tables, so layer 1 has to be still hidden
  // afterwards.
  EXPECT_TRUE(target.setPrefs(&target));
  EXPECT_FALSE(target.isShowMapLayer(1));

  std::unique_ptr<OvQUserPrefs> cloned(source.clone());
  auto *clone = qobject_cast<OvQMapViewUserPrefs *>(cloned.get());
  ASSERT_NE(nullptr, clone);
  EXPECT_EQ(QStringLiteral("/Source"), clone->getGroupName());
  EXPECT_FALSE(clone->isShowMapItem(QStringLiteral("Goal"), nullptr));
  // The unique_ptr is to be the sole owner, so the clone must come without a parent.
  EXPECT_EQ(nullptr, clone->parent());
  // The copy's tables are its own.
  clone->setShowMapLayer(1, true);
  EXPECT_FALSE(source.isShowMapLayer(1));

  // Only the group is taken over: the scalars are back at their defaults and layer 1, hidden in
  // the source, is shown because the new table is empty.
  std::unique_ptr<OvQUserPrefs> defaults(source.createDefault());
  auto *fresh = qobject_cast<OvQMapViewUserPrefs *>(defaults.get());
  ASSERT_NE(nullptr, fresh);
  EXPECT_EQ(QStringLiteral("/Source"), fresh->getGroupName());
  expectDefaults(*fresh);
  EXPECT_TRUE(fresh->isShowMapLayer(1));
}

// Adds nothing to the base fixture; it gives these tests a suite name of their own.
class MapViewPrefsStoreTest : public PrefsStoreTest
{
};

TEST_F(MapViewPrefsStoreTest, TheGroupRoundTripsThroughTheStore)
{
  {
    // Saved untouched, so the store should receive the plain defaults.
    OvQMapViewUserPrefs prefs(QString(), false);
    prefs.saveState();
  }
  auto fresh = openNative();
  fresh->beginGroup(QStringLiteral("MapViewPrefs"));
  EXPECT_EQ(QStringLiteral("false"), fresh->value(QStringLiteral("isCenterRobot")).toString());
  EXPECT_EQ(0.0001, fresh->value(QStringLiteral("minZoom")).toDouble());
  EXPECT_EQ(10.0, fresh->value(QStringLiteral("maxZoom")).toDouble());
  EXPECT_EQ(1000, fresh->value(QStringLiteral("gridSize")).toInt());
  EXPECT_EQ(QStringLiteral("true"), fresh->value(QStringLiteral("isShowPoints")).toString());
  // This alone would also pass if the key were absent. The key count below shows that the empty
  // lists are written.
  EXPECT_EQ(QString(), fresh->value(QStringLiteral("layers")).toString());
  // Eleven scalar values plus the three lists for layers, item types and scan types make 14. Empty
  // tables add no keys for single entries.
  EXPECT_EQ(14, fresh->allKeys().size()) << qPrintable(fresh->allKeys().join(' '));

  {
    OvQMapViewUserPrefs prefs(QString(), false);
    // Added as 3 and then 1, but saved as "1|3".
    prefs.setShowMapLayer(3, false);
    prefs.setShowMapLayer(1, true);
    prefs.setShowGrid(true);
    prefs.saveState();
  }
  EXPECT_EQ(QStringLiteral("1|3"), openNative()->value(QStringLiteral("/MapViewPrefs/layers")).toString());

  // The true flag reads the store in the constructor: the values saved above are there without any
  // explicit read.
  OvQMapViewUserPrefs live(QString(), true);
  EXPECT_TRUE(live.isShowGrid());
  EXPECT_FALSE(live.isShowMapLayer(3));
  EXPECT_TRUE(live.isShowMapLayer(1));
  // Undoes the save on quitting that came with the flag. The result is true only if that
  // connection had been made.
  EXPECT_TRUE(QObject::disconnect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit,
                                  &live, &OvQUserPrefs::saveState));
}

} // namespace
