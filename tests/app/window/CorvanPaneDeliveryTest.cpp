// The delivery pane: the station's pickup location and the destination list,
// Call, Change and Cancel with what they send, the status text of every
// delivery state, the server's answers, the notices and the sound, the robot
// switch, and the sound heard on the sound device when a robot arrives.

#include "CorvanPaneDelivery.h"

#include "CorvanDeviceSoundPlayer.h"
#include "CorvanFixedHeightLabel.h"
#include "CorvanMainWindowUserPrefs.h"
#include "OvQCheckBox.h"
#include "OvQDockingStatusData.h"
#include "OvQDockingStatusProducer.h"
#include "OvQEnv.h"
#include "OvQGoalListBox.h"
#include "OvQLabel.h"
#include "OvQListBox.h"
#include "OvQListBoxRefreshablePixmap.h"
#include "OvQMapData.h"
#include "OvQMapId.h"
#include "OvQMessageBox.h"
#include "OvQPushButton.h"
#include "OvQRobotCommands.h"
#include "OvQRobotStatusData.h"
#include "OvQRobotStatusProducer.h"
#include "OvSoundFile.h"

#include "FakeAudioHost.h"
#include "FakeProducer.h"
#include "LogCapture.h"
#include "MessageBoxAnswers.h"
#include "PrefsTestStore.h"
#include "QtMessageCapture.h"
#include "QtWaitFor.h"
#include "RecordingSoundPlayer.h"
#include "RobotToolkitTestSupport.h"
#include "TestCommandedRobot.h"
#include "TestIconFolders.h"
#include "mapinfo/MapProducerTestSupport.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QListWidgetItem>
#include <QTest>
#include <QTextDocument>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace
{
using C = OvQRobotCommands;

/// A map with the goals "Kitchen", "Lab", "Office" and one whose name
/// looks like markup; without the first when asked.
std::string stationMapText(bool hasKitchen = true)
{
  return std::string("2D-Map-Ex2\n"
                     "Sources: SickLaser\n"
                     "MinPos: -3000 -3000\n"
                     "MaxPos: 3000 3000\n"
                     "NumPoints: 0\n"
                     "PointsAreSorted: false\n"
                     "Resolution: 100\n"
                     "MapInfo: GoalType \"Name=Goal\"\n") +
         (hasKitchen ? "Vivaz: Goal -1500 0 0.000000 \"\" ICON \"Kitchen\"\n" : "") +
         "Vivaz: Goal 1500 0 0.000000 \"\" ICON \"Lab\"\n"
         "Vivaz: Goal 0 1500 0.000000 \"\" ICON \"Office\"\n"
         "Vivaz: Goal 0 -1500 0.000000 \"\" ICON \"<b>Bay</b>\"\n"
         "DATA\n";
}

/// A robot in the registry with a recording commander that offers and
/// enables the three delivery commands, status and docking data the test
/// drives (idle and available at first), and the map.
class DeliveryRobot : public TestRobotToolkit
{
public:
  DeliveryRobot(int robotId, const QString &name, OvQMapData *mapData)
    : TestRobotToolkit(robotId, name), myCommander(robotId),
      myStatus(new OvQRobotStatusData(robotId, &myStatusProducer)),
      myDocking(new OvQDockingStatusData(robotId, &myDockingProducer))
  {
    for (int command : {C::CALL_TO_DELIVER, C::CHANGE_DELIVERY, C::CANCEL_DELIVERY})
      myCommander.setState(command, true);
    // Idle and available for pickups.
    myStatus->setDeliveryState(true, 0, "", "");
    setDataTypes({QStringLiteral("mapData")});
    if (mapData != nullptr)
    {
      setMapData(mapData);
      mapData->addRobotId(robotId);
    }
    OvQEnv::getIt()->addToolkit(this);
    setInit(true);
    setConnected(true);
    processPostedEvents();
  }
  ~DeliveryRobot() override
  {
    if (OvQEnv::getIt()->getToolkit(robotId()) == this)
      OvQEnv::getIt()->removeToolkit(robotId());
    myStatus->destroy();
    myDocking->destroy();
  }

  OvQRobotCommander *getRobotCommander() override { return &myCommander; }
  OvQRobotStatusData *getRobotStatusData() override { return myStatus; }
  OvQDockingStatusData *getDockingStatusData() override { return myDocking; }

  TestCommander &commander() { return myCommander; }
  OvQRobotStatusData &status() { return *myStatus; }
  OvQDockingStatusData &docking() { return *myDocking; }

  /// What the server reports, delivered on the GUI thread.
  void report(int state, const char *pickup = "", const char *destination = "", bool isAvailable = false)
  {
    myStatus->setDeliveryState(isAvailable, state, pickup, destination);
    processPostedEvents();
  }
  void answer(int command, int status)
  {
    myStatus->notifyDeliveryRequestStatus(command, status);
    processPostedEvents();
  }
  void complete()
  {
    myStatus->notifyDeliveryComplete(true);
    processPostedEvents();
  }
  void dock(int state, bool isForced)
  {
    myDocking->setDockInfo(state, isForced, 0);
    processPostedEvents();
  }

  /// The delivery commands received: "<id> <pickup> > <destination>".
  QStringList deliveries() const
  {
    QStringList result;
    for (const TestCommander::SentCommand &sent : myCommander.sent())
    {
      if (sent.texts.size() == 2)
        result << QStringLiteral("%1 %2 > %3").arg(sent.commandId).arg(sent.texts[0], sent.texts[1]);
    }
    return result;
  }

private:
  TestCommander myCommander;
  CountingProducer<OvQRobotStatusProducer> myStatusProducer;
  CountingProducer<OvQDockingStatusProducer> myDockingProducer;
  OvQRobotStatusData *myStatus;   // released with destroy()
  OvQDockingStatusData *myDocking; // released with destroy()
};

/// Settings of the test's own (the pane's questions remember "do not ask
/// again" there), the station map, the robot "Rover" on it, the
/// preferences with the station at "Kitchen", icons with the delivery sound,
/// and a recording sound player.
class DeliveryPaneTest : public PrefsStoreTest
{
protected:
  DeliveryPaneTest() : prefs(false) {}

  void SetUp() override
  {
    PrefsStoreTest::SetUp();
    icons.addIcon(QStringLiteral("delivery/"), QStringLiteral("destination.png"));
    icons.addIcon(QStringLiteral("delivery/"), QStringLiteral("blank.png"));
    const QString soundPath = icons.path(TestIconFolders::FIRST) + QStringLiteral("sounds/delivery_available.wav");
    QDir().mkpath(QFileInfo(soundPath).path());
    QFile sound(soundPath);
    ASSERT_TRUE(sound.open(QIODevice::WriteOnly));
    sound.write("RIFF");
    sound.close();
    icons.use(TestIconFolders::FIRST);

    mapData = addMap(QStringLiteral("station.map"));
    prefs.setLocation(QStringLiteral("Kitchen"));
    rover = addRobot(QStringLiteral("Rover"));
  }

  void TearDown() override
  {
    OvQMessageBox::setAnswerHook(nullptr);
    pane.reset();
    OvQEnv::getIt()->setCurrentRobotId(0);
    processPostedEvents();
    robots.clear();
    producers.clear();
    for (const OvQMapId &mapId : mapIds)
      OvQEnv::getIt()->deleteMapData(mapId);
    processPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    processPostedEvents();
    PrefsStoreTest::TearDown();
  }

  /// A map read from the station map's text, with or without the kitchen;
  /// one that is not read yet stays uninitialized, as a map does while it
  /// is still coming from the robot.
  OvQMapData *addMap(const QString &name, bool hasKitchen = true, bool isRead = true)
  {
    OvQMapId mapId(name);
    OvQMapData *map = OvQEnv::getIt()->createMapData(mapId, nullptr);
    mapIds.push_back(mapId);
    producers.push_back(std::make_unique<TestMapProducer>());
    producers.back()->bind(map, false);
    if (isRead)
      readMap(producers.size() - 1, hasKitchen);
    return map;
  }

  /// The map of the producer (in the order the maps were added) is read
  /// again from the station map's text.
  void readMap(size_t producer, bool hasKitchen)
  {
    QString error;
    EXPECT_TRUE(producers.at(producer)->processMapText(stationMapText(hasKitchen), &error)) << qPrintable(error);
    processPostedEvents();
  }

  /// A robot on the map, by default the station map.
  DeliveryRobot *addRobot(const QString &name, OvQMapData *robotMap = nullptr)
  {
    robots.push_back(std::make_unique<DeliveryRobot>(OvQEnv::getIt()->getNextRobotId(), name,
                                                     robotMap != nullptr ? robotMap : mapData));
    return robots.back().get();
  }

  /// The pane made for the robot, shown, bound to it as the current robot
  /// and told the preferences, as the main window does once the map is in.
  CorvanPaneDelivery &makePane(DeliveryRobot *robot)
  {
    pane = std::make_unique<CorvanPaneDelivery>(robot->robotId(), &prefs);
    pane->resize(300, 500);
    pane->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(pane.get()));
    makeCurrent(robot);
    pane->handleMainWindowPrefsChanged();
    processPostedEvents();
    return *pane;
  }

  static void makeCurrent(DeliveryRobot *robot)
  {
    OvQEnv::getIt()->setCurrentRobotId(robot != nullptr ? robot->robotId() : 0);
    processPostedEvents();
  }

  OvQListBox *list() { return pane->goalListBox()->listBox(); }

  QStringList entries()
  {
    QStringList names;
    for (int i = 0; i < list()->count(); ++i)
      names << list()->item(i)->text();
    return names;
  }

  /// The entries that carry the destination marker.
  QStringList markedEntries()
  {
    QStringList names;
    for (int i = 0; i < list()->count(); ++i)
    {
      auto *item = dynamic_cast<OvQListBoxRefreshablePixmap *>(list()->item(i));
      if (item != nullptr && item->getFileName() == QStringLiteral("destination.png"))
        names << item->text();
    }
    return names;
  }

  void choose(const QString &goalName)
  {
    const QList<QListWidgetItem *> found = list()->findItems(goalName, Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1) << qPrintable(goalName);
    list()->setCurrentItem(found.first());
    processPostedEvents();
  }

  /// Calls the robot to deliver to the goal, and lets the server accept.
  void callAccepted(const QString &goalName)
  {
    choose(goalName);
    pane->callButton()->click();
    rover->answer(C::CALL_TO_DELIVER, 0);
  }

  bool isCallEnabled() { return pane->callButton()->isEnabled(); }

  TestIconFolders icons;
  RecordingSoundPlayer sounds;
  CorvanMainWindowUserPrefs prefs;
  std::vector<std::unique_ptr<TestMapProducer>> producers;
  std::vector<OvQMapId> mapIds;
  OvQMapData *mapData = nullptr;
  std::vector<std::unique_ptr<DeliveryRobot>> robots;
  DeliveryRobot *rover = nullptr;
  std::unique_ptr<CorvanPaneDelivery> pane;
};

/// What a text shows when it is read as a tool tip is.
QString shownText(const QString &toolTip)
{
  QTextDocument document;
  if (Qt::mightBeRichText(toolTip))
    document.setHtml(toolTip);
  else
    document.setPlainText(toolTip);
  return document.toPlainText();
}
} // namespace

// ---- the pane and its station ------------------------------------------------------

TEST_F(DeliveryPaneTest, IsPaneFourWithItsButtonsAndIsEnabledOnlyForARobot)
{
  CorvanPaneDelivery &deliveryPane = makePane(rover);

  EXPECT_EQ(deliveryPane.paneId(), 4);
  EXPECT_EQ(deliveryPane.caption(), QStringLiteral("&Deliveries"));
  EXPECT_EQ(deliveryPane.iconDir(), QStringLiteral("delivery/"));
  EXPECT_EQ(deliveryPane.iconFile(), QStringLiteral("delivery.png"));
  EXPECT_EQ(deliveryPane.objectName(), QStringLiteral("Delivery Pane"));
  EXPECT_EQ(deliveryPane.callButton()->text(), QStringLiteral("&Call"));
  EXPECT_EQ(deliveryPane.changeButton()->text(), QStringLiteral("Chan&ge"));
  EXPECT_EQ(deliveryPane.cancelButton()->text(), QStringLiteral("Cance&l"));
  EXPECT_EQ(deliveryPane.changeButton()->toolTip(), QStringLiteral("Select a new destination"));
  EXPECT_EQ(deliveryPane.cancelButton()->toolTip(), QStringLiteral("Cancel the pickup request"));
  EXPECT_TRUE(deliveryPane.whatsThis().startsWith(QStringLiteral("<p align=center><b>Delivery</b></p>")));
  EXPECT_TRUE(deliveryPane.isEnabled());
  EXPECT_EQ(deliveryPane.robotId(), rover->robotId());
  // The list took the focus when it filled; the window's first focus goes
  // to Call.
  EXPECT_EQ(deliveryPane.focusWidget(), list());
  deliveryPane.setInitialFocus();
  EXPECT_EQ(deliveryPane.focusWidget(), deliveryPane.callButton());

  makeCurrent(nullptr);
  EXPECT_FALSE(deliveryPane.isEnabled());
  EXPECT_EQ(deliveryPane.mapData(), nullptr);
  EXPECT_TRUE(deliveryPane.statusLabel()->text().isEmpty());
}

// In a main window too small for it (420 x 300 leaves the pane about 150
// pixels) the pane's column scrolls: Call, Change and Cancel keep their
// height and stay clear of the goal list, the status text and each other.
TEST_F(DeliveryPaneTest, InAPaneTooSmallForItTheButtonsKeepTheirSizeAndStayClearOfTheList)
{
  CorvanPaneDelivery &deliveryPane = makePane(rover);
  ASSERT_GT(list()->count(), 0);
  QWidget holder;
  holder.resize(220, 150);
  deliveryPane.setParent(&holder);
  // Shown as a window first, the pane kept the minimum size its layout gave
  // the window; in the main window's splitter it never has one.
  deliveryPane.setMinimumSize(0, 0);
  deliveryPane.setGeometry(0, 0, 220, 150);
  deliveryPane.show();
  holder.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&holder));
  processPostedEvents();
  ASSERT_EQ(deliveryPane.height(), 150);

  const auto onPane = [&](QWidget *widget) { return QRect(widget->mapTo(&deliveryPane, QPoint(0, 0)), widget->size()); };
  const QRect listRect = onPane(deliveryPane.goalListBox());
  const QRect statusRect = onPane(deliveryPane.statusLabel());
  QList<QRect> buttonRects;
  for (OvQPushButton *button : {deliveryPane.callButton(), deliveryPane.changeButton(), deliveryPane.cancelButton()})
  {
    SCOPED_TRACE(button->text().toStdString());
    EXPECT_TRUE(button->isVisible());
    EXPECT_GE(button->height(), button->sizeHint().height());
    const QRect rect = onPane(button);
    EXPECT_FALSE(rect.intersects(listRect)) << rect.y() << " against the list's " << listRect.y() << "+"
                                            << listRect.height();
    EXPECT_FALSE(rect.intersects(statusRect));
    for (const QRect &other : buttonRects)
      EXPECT_FALSE(rect.intersects(other));
    buttonRects << rect;
  }
  deliveryPane.hide();
  deliveryPane.setParent(nullptr);
}

TEST_F(DeliveryPaneTest, TheStationsOwnGoalIsNeverADestination)
{
  // The location matches its goal in any letter case.
  prefs.setLocation(QStringLiteral("kitchen"));
  CorvanPaneDelivery &deliveryPane = makePane(rover);

  EXPECT_EQ(entries(), (QStringList{QStringLiteral("<b>Bay</b>"), QStringLiteral("Lab"), QStringLiteral("Office")}));
  EXPECT_EQ(list()->currentRow(), 0);
  EXPECT_TRUE(deliveryPane.isLocationValid());
  EXPECT_EQ(deliveryPane.destinationLabel()->text(), QStringLiteral("Pickup at kitchen for delivery to:"));
  EXPECT_EQ(deliveryPane.callButton()->toolTip(), QStringLiteral("Pickup at kitchen and deliver to destination"));
  EXPECT_TRUE(isCallEnabled());
}

TEST_F(DeliveryPaneTest, WithoutALocationCallStaysDisabledAndTheTextSaysWhy)
{
  prefs.setLocation(QString());
  CorvanPaneDelivery &deliveryPane = makePane(rover);
  rover->report(0, "", "", true);

  EXPECT_FALSE(deliveryPane.isLocationValid());
  EXPECT_FALSE(isCallEnabled());
  EXPECT_EQ(deliveryPane.statusLabel()->text(),
            QStringLiteral("Robot Rover is available, but pickups cannot be made here because Tolvane does not "
                           "know the location."));
  EXPECT_EQ(deliveryPane.destinationLabel()->text(), QStringLiteral("Pickup here for delivery to:"));
  EXPECT_EQ(deliveryPane.callButton()->toolTip(), QStringLiteral("Pickup and deliver to destination"));

  // A double click on a destination then beeps and sends nothing.
  choose(QStringLiteral("Lab"));
  QListWidgetItem *lab = list()->currentItem();
  emit list()->itemDoubleClicked(lab);
  EXPECT_TRUE(rover->deliveries().isEmpty());
}

TEST_F(DeliveryPaneTest, ALocationThatIsNoGoalOfTheMapDisablesPickups)
{
  // The stored location is held against the map the pane is given.
  prefs.setLocation(QStringLiteral("Attic"));
  CorvanPaneDelivery &deliveryPane = makePane(rover);
  rover->report(0, "", "", true);

  EXPECT_FALSE(deliveryPane.isLocationValid());
  EXPECT_FALSE(isCallEnabled());
  EXPECT_EQ(deliveryPane.statusLabel()->text(),
            QStringLiteral("Robot Rover is available, but pickups cannot be made at Attic because the current map "
                           "does not contain a goal named Attic."));
  EXPECT_EQ(deliveryPane.destinationLabel()->text(), QStringLiteral("Pickup here for delivery to:"));

  // Another location the map lacks.
  prefs.setLocation(QStringLiteral("Loft"));
  deliveryPane.handleMainWindowPrefsChanged();
  EXPECT_FALSE(deliveryPane.isLocationValid());
  EXPECT_FALSE(isCallEnabled());
  EXPECT_EQ(deliveryPane.statusLabel()->text(),
            QStringLiteral("Robot Rover is available, but pickups cannot be made at Loft because the current map "
                           "does not contain a goal named Loft."));

  // Back at a goal of the map, pickups can be made again.
  prefs.setLocation(QStringLiteral("Office"));
  deliveryPane.handleMainWindowPrefsChanged();
  EXPECT_TRUE(deliveryPane.isLocationValid());
  EXPECT_TRUE(isCallEnabled());
  EXPECT_FALSE(entries().contains(QStringLiteral("Office")));
  EXPECT_EQ(deliveryPane.statusLabel()->text(), QStringLiteral("Robot Rover is available for pickups."));
}

TEST_F(DeliveryPaneTest, TheLocationIsHeldAgainstEveryMapTheRobotsServeAsItComes)
{
  OvQMapData *annexMap = addMap(QStringLiteral("annex.map"), false);
  DeliveryRobot *annex = addRobot(QStringLiteral("Annex"), annexMap);
  annex->report(0, "", "", true);
  rover->report(0, "", "", true);
  CorvanPaneDelivery &deliveryPane = makePane(rover);
  ASSERT_TRUE(deliveryPane.isLocationValid());
  const QString availableHere = QStringLiteral("Robot Rover is available for pickups.");
  const QString notOnTheMap = QStringLiteral("Robot %1 is available, but pickups cannot be made at Kitchen because "
                                             "the current map does not contain a goal named Kitchen.");

  // A robot on a map without the station.
  makeCurrent(annex);
  EXPECT_FALSE(deliveryPane.isLocationValid());
  EXPECT_FALSE(isCallEnabled());
  EXPECT_EQ(deliveryPane.statusLabel()->text(), notOnTheMap.arg(QStringLiteral("Annex")));
  // Back on the station's map.
  makeCurrent(rover);
  EXPECT_TRUE(deliveryPane.isLocationValid());
  EXPECT_TRUE(isCallEnabled());
  EXPECT_EQ(deliveryPane.statusLabel()->text(), availableHere);

  // The robot's map updated on the server: the robot leaves the map it was
  // on, and the map comes in anew, once without the station and once with it.
  OvQMapData *onMap = mapData;
  const auto mapUpdated = [&](const QString &name, bool hasKitchen) {
    OvQMapData *updated = addMap(name, hasKitchen);
    rover->setMapData(updated);
    updated->addRobotId(rover->robotId());
    onMap->removeRobotId(rover->robotId());
    onMap = updated;
    processPostedEvents();
    emit rover->mapDataLoaded(name, true);
    processPostedEvents();
  };
  mapUpdated(QStringLiteral("station-2.map"), false);
  EXPECT_FALSE(deliveryPane.isLocationValid());
  EXPECT_FALSE(isCallEnabled());
  EXPECT_EQ(deliveryPane.statusLabel()->text(), notOnTheMap.arg(QStringLiteral("Rover")));
  EXPECT_FALSE(entries().contains(QStringLiteral("Kitchen")));
  mapUpdated(QStringLiteral("station-3.map"), true);
  EXPECT_TRUE(deliveryPane.isLocationValid());
  EXPECT_TRUE(isCallEnabled());
  EXPECT_EQ(deliveryPane.statusLabel()->text(), availableHere);
}

TEST_F(DeliveryPaneTest, AMapStillComingIsNotJudgedBeforeItIsIn)
{
  OvQMapData *comingMap = addMap(QStringLiteral("coming.map"), false, false);
  DeliveryRobot *newcomer = addRobot(QStringLiteral("Newcomer"), comingMap);
  newcomer->report(0, "", "", true);
  CorvanPaneDelivery &deliveryPane = makePane(newcomer);

  // No goals yet: nothing to call to, but no verdict on the location.
  EXPECT_TRUE(deliveryPane.isLocationValid());
  EXPECT_FALSE(isCallEnabled());

  readMap(producers.size() - 1, false);
  EXPECT_FALSE(deliveryPane.isLocationValid());
  EXPECT_FALSE(isCallEnabled());
  EXPECT_EQ(deliveryPane.statusLabel()->text(),
            QStringLiteral("Robot Newcomer is available, but pickups cannot be made at Kitchen because the current "
                           "map does not contain a goal named Kitchen."));
}

// The main window tells a pane the preferences as soon as it has made it,
// before the pane has its robot or the robot's map: the location waits for
// the map.
TEST_F(DeliveryPaneTest, PreferencesToldBeforeTheMapIsInWaitForIt)
{
  prefs.setLocation(QStringLiteral("Attic"));
  QtMessageCapture messages;
  pane = std::make_unique<CorvanPaneDelivery>(rover->robotId(), &prefs);
  pane->handleMainWindowPrefsChanged();
  EXPECT_FALSE(messages.contains(QStringLiteral("ASSERT:")));
  EXPECT_TRUE(pane->isLocationValid()) << "no verdict without a map";

  makeCurrent(rover);
  pane->handleMainWindowPrefsChanged();
  EXPECT_FALSE(pane->isLocationValid());
  EXPECT_FALSE(messages.contains(QStringLiteral("ASSERT:")));
}

TEST_F(DeliveryPaneTest, NamesThatLookLikeMarkupAreShownAsWritten)
{
  prefs.setLocation(QStringLiteral("<b>Bay</b>"));
  CorvanPaneDelivery &deliveryPane = makePane(rover);
  prefs.setLocation(QStringLiteral("Kitchen"));
  deliveryPane.handleMainWindowPrefsChanged();
  prefs.setLocation(QStringLiteral("<b>Bay</b>"));
  deliveryPane.handleMainWindowPrefsChanged();
  rover->report(2, "<b>Bay</b>", "<i>Lab</i>");

  ASSERT_TRUE(deliveryPane.isLocationValid());
  EXPECT_EQ(shownText(deliveryPane.callButton()->toolTip()),
            QStringLiteral("Pickup at <b>Bay</b> and deliver to destination"));
  EXPECT_EQ(deliveryPane.destinationLabel()->textFormat(), Qt::PlainText);
  EXPECT_EQ(deliveryPane.destinationLabel()->text(), QStringLiteral("Pickup at <b>Bay</b> for delivery to:"));
  EXPECT_EQ(deliveryPane.statusLabel()->textFormat(), Qt::PlainText);
  EXPECT_TRUE(deliveryPane.statusLabel()->text().contains(QStringLiteral("<i>Lab</i>")));
}

// ---- status texts ----------------------------------------------------------------

TEST_F(DeliveryPaneTest, EveryDeliveryStateHasItsStatusText)
{
  CorvanPaneDelivery &deliveryPane = makePane(rover);
  struct Case
  {
    int state;
    const char *pickup;
    const char *destination;
    const char *text;
  };
  const std::vector<Case> cases = {
      {1, "Kitchen", "Lab", "Robot Rover is preparing to pickup at\n        Kitchen\nto deliver to\n        Lab."},
      {2, "Kitchen", "Lab", "Robot Rover is en route for a pickup at\n        Kitchen\nto deliver to\n        Lab."},
      {3, "Kitchen", "Lab", "Robot Rover is waiting to be loaded at\n        Kitchen\nfor a delivery to\n        Lab."},
      {4, "Kitchen", "Lab", "Robot Rover is making a delivery from\n        Kitchen\nto\n        Lab."},
      {5, "Kitchen", "Lab", "Robot Rover is waiting to be unloaded at\n        Lab."},
      {6, "Kitchen", "Lab", "Robot Rover needs attention.\n\nAn unexpected mask has been detected."},
      {7, "Kitchen", "Lab", "Robot Rover needs attention.\n\nThe expected mask is missing."},
      {8, "Kitchen", "Lab", "Robot Rover needs attention.\n\nThe mask has been bumped."},
      {1, "", "", "Robot Rover is preparing to pickup at\n        \"unknown pickup location\"\nto deliver to\n"
                  "        \"unknown destination\"."},
  };
  for (const Case &c : cases)
  {
    rover->report(c.state, c.pickup, c.destination);
    EXPECT_EQ(deliveryPane.statusLabel()->text(), QString::fromUtf8(c.text)) << "state " << c.state;
  }
  // A state the pane does not know shows no text.
  for (int state : {9, -1})
  {
    deliveryPane.handleDeliveryStateChanged(state);
    EXPECT_TRUE(deliveryPane.statusLabel()->text().isEmpty()) << state;
  }
}

TEST_F(DeliveryPaneTest, AnIdleRobotsTextTellsWhetherItTakesPickupsOrIsCharging)
{
  CorvanPaneDelivery &deliveryPane = makePane(rover);
  struct Case
  {
    bool isAvailable;
    int dockingState;
    bool isForced;
    const char *text;
  };
  const std::vector<Case> cases = {
      {true, 2, true, "Robot Rover is available for pickups."},
      {false, 0, false, "Robot Rover is idle but not available for pickups."},
      {false, 1, false, "Robot Rover is idle but not available for pickups."},
      {false, 1, true, "Robot Rover needs to recharge its batteries and is returning to dock."},
      {false, 2, true, "Robot Rover is docked and recharging its batteries."},
      {false, 3, true, "Robot Rover is idle but not available for pickups."},
  };
  for (const Case &c : cases)
  {
    rover->report(0, "", "", c.isAvailable);
    // A change of the docking data alone updates the text.
    rover->dock(c.dockingState, c.isForced);
    EXPECT_EQ(deliveryPane.statusLabel()->text(), QString::fromUtf8(c.text))
        << "available " << c.isAvailable << " docking " << c.dockingState << " forced " << c.isForced;
  }
}

TEST_F(DeliveryPaneTest, TheStatusLabelKeepsTheTallestHeightItWasGiven)
{
  CorvanFixedHeightLabel label;
  label.show();
  label.resize(100, 40);
  label.resize(100, 120);
  EXPECT_EQ(label.minimumHeight(), 120);
  label.resize(100, 60);
  EXPECT_EQ(label.minimumHeight(), 120);
  EXPECT_EQ(label.height(), 120);

  // In a narrow pane a long text wraps beyond the label's four lines; a
  // short text later leaves the label as tall, so nothing below it moves.
  CorvanPaneDelivery &deliveryPane = makePane(rover);
  deliveryPane.resize(160, 600);
  CorvanFixedHeightLabel *status = deliveryPane.statusLabel();
  const int fourLines = 4 * status->fontMetrics().height();
  rover->report(3, "Kitchen", "the loading dock behind the second warehouse");
  EXPECT_TRUE(processEventsUntil([&] { return status->height() > fourLines; }));
  const int tallHeight = status->height();
  const int listTop = deliveryPane.goalListBox()->y();
  rover->report(0, "", "", true);
  processPostedEvents();
  EXPECT_EQ(status->height(), tallHeight);
  EXPECT_EQ(deliveryPane.goalListBox()->y(), listTop);
}

// ---- a delivery from here ------------------------------------------------------------

TEST_F(DeliveryPaneTest, CallSendsThePickupAndTheDestinationAndASecondCallWaits)
{
  CorvanPaneDelivery &deliveryPane = makePane(rover);
  choose(QStringLiteral("Lab"));
  deliveryPane.callButton()->click();

  EXPECT_EQ(rover->deliveries(), QStringList{QStringLiteral("17 Kitchen > Lab")});
  EXPECT_TRUE(deliveryPane.isRequestPending());
  EXPECT_FALSE(isCallEnabled());

  // Neither a click nor a double click nor Return calls again meanwhile.
  choose(QStringLiteral("Office"));
  EXPECT_FALSE(isCallEnabled());
  deliveryPane.callButton()->click();
  emit list()->itemDoubleClicked(list()->currentItem());
  QKeyEvent returnKey(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  QCoreApplication::sendEvent(list(), &returnKey);
  rover->answer(C::CALL_TO_DELIVER, 0);
  rover->report(2, "Kitchen", "Lab");
  EXPECT_EQ(rover->deliveries().size(), 1);
  EXPECT_TRUE(deliveryPane.isRequestAccepted());

  // Completed, the next call may go.
  rover->complete();
  rover->report(0, "", "", true);
  EXPECT_FALSE(deliveryPane.isRequestPending());
  EXPECT_TRUE(isCallEnabled());
  QCoreApplication::sendEvent(list(), &returnKey);
  EXPECT_EQ(rover->deliveries(),
            (QStringList{QStringLiteral("17 Kitchen > Lab"), QStringLiteral("17 Kitchen > Office")}));
}

TEST_F(DeliveryPaneTest, ADoubleClickOnADestinationCalls)
{
  makePane(rover);
  choose(QStringLiteral("Office"));
  emit list()->itemDoubleClicked(list()->currentItem());
  EXPECT_EQ(rover->deliveries(), QStringList{QStringLiteral("17 Kitchen > Office")});
}

TEST_F(DeliveryPaneTest, ChangeAndCancelFollowTheStateOfThePanesOwnRequest)
{
  CorvanPaneDelivery &deliveryPane = makePane(rover);
  // Without a request of this pane neither is possible in any state.
  for (int state = 0; state <= 8; ++state)
  {
    rover->report(state, "Kitchen", "Lab");
    EXPECT_FALSE(deliveryPane.changeButton()->isEnabled()) << state;
    EXPECT_FALSE(deliveryPane.cancelButton()->isEnabled()) << state;
  }
  rover->report(0, "", "", true);
  callAccepted(QStringLiteral("Lab"));
  struct Case
  {
    int state;
    bool isChange;
    bool isCancel;
  };
  for (const Case &c : std::vector<Case>{
           {1, true, true}, {2, true, true}, {3, true, false}, {4, true, false}, {5, false, false},
           {6, false, false}, {7, false, false}, {8, false, false}, {2, true, true}})
  {
    rover->report(c.state, "Kitchen", "Lab");
    EXPECT_EQ(deliveryPane.changeButton()->isEnabled(), c.isChange) << c.state;
    EXPECT_EQ(deliveryPane.cancelButton()->isEnabled(), c.isCancel) << c.state;
  }
  // The server's own command state still has the last word.
  rover->commander().report(C::CANCEL_DELIVERY, false);
  EXPECT_FALSE(deliveryPane.cancelButton()->isEnabled());
}

TEST_F(DeliveryPaneTest, TheDestinationMarkerFollowsTheAcceptedDelivery)
{
  CorvanPaneDelivery &deliveryPane = makePane(rover);
  // Another station's delivery marks nothing.
  rover->report(2, "Lab", "Office");
  EXPECT_TRUE(markedEntries().isEmpty());

  rover->report(0, "", "", true);
  callAccepted(QStringLiteral("Lab"));
  choose(QStringLiteral("Office"));
  rover->report(1, "Kitchen", "Lab");
  EXPECT_EQ(markedEntries(), QStringList{QStringLiteral("Lab")});
  // Marking keeps the person's choice current.
  EXPECT_EQ(list()->currentItem()->text(), QStringLiteral("Office"));

  // The server reports the destination in another letter case.
  rover->report(4, "Kitchen", "OFFICE");
  EXPECT_EQ(markedEntries(), QStringList{QStringLiteral("Office")});

  // The list reloads when the station moves: the marker stays on its goal.
  prefs.setLocation(QStringLiteral("Lab"));
  deliveryPane.handleMainWindowPrefsChanged();
  EXPECT_FALSE(entries().contains(QStringLiteral("Lab")));
  EXPECT_EQ(markedEntries(), QStringList{QStringLiteral("Office")});

  rover->report(0, "", "", true);
  EXPECT_TRUE(markedEntries().isEmpty());
}

TEST_F(DeliveryPaneTest, ChangeAsksAndSendsTheNewDestination)
{
  CorvanPaneDelivery &deliveryPane = makePane(rover);
  callAccepted(QStringLiteral("Lab"));
  rover->report(2, "Kitchen", "Lab");
  MessageBoxAnswers answers(1);

  // The same destination: only the instruction.
  deliveryPane.changeButton()->click();
  EXPECT_EQ(answers.lastText(),
            QStringLiteral("In order to change the delivery, select a different destination in the list and then "
                           "click the Change button again."));
  EXPECT_EQ(answers.lastButtons(), QStringList{QStringLiteral("&OK")});

  // No: nothing is sent.
  choose(QStringLiteral("Office"));
  deliveryPane.changeButton()->click();
  EXPECT_EQ(answers.lastText(), QStringLiteral("Are you sure you want to change the destination from Lab to Office?"));
  EXPECT_EQ(answers.lastCaption(), QStringLiteral("Tolvane"));
  EXPECT_EQ(answers.lastButtons(), (QStringList{QStringLiteral("&Yes"), QStringLiteral("&No")}));
  EXPECT_EQ(rover->deliveries().size(), 1);

  // Yes, and not to be asked again.
  OvQMessageBox::setAnswerHook([](OvQMessageBox *box) {
    if (box->doNotShowCheckBox() != nullptr)
      box->doNotShowCheckBox()->setChecked(true);
    box->button(0)->click();
  });
  deliveryPane.changeButton()->click();
  EXPECT_EQ(rover->deliveries().last(), QStringLiteral("18 Kitchen > Office"));
  EXPECT_EQ(deliveryPane.destination(), QStringLiteral("Office"));

  // The next change goes without a question.
  MessageBoxAnswers silent(1);
  choose(QStringLiteral("<b>Bay</b>"));
  deliveryPane.changeButton()->click();
  EXPECT_EQ(silent.count(), 0);
  EXPECT_EQ(rover->deliveries().last(), QStringLiteral("18 Kitchen > <b>Bay</b>"));
}

TEST_F(DeliveryPaneTest, CancelAsksAndSendsOnlyOnYes)
{
  CorvanPaneDelivery &deliveryPane = makePane(rover);
  callAccepted(QStringLiteral("Lab"));
  rover->report(1, "Kitchen", "Lab");

  MessageBoxAnswers answers(1);
  deliveryPane.cancelButton()->click();
  EXPECT_EQ(answers.lastText(), QStringLiteral("Are you sure you want to cancel the delivery to Lab?"));
  EXPECT_EQ(rover->deliveries().size(), 1);

  answers.setAnswer(0);
  deliveryPane.cancelButton()->click();
  EXPECT_EQ(rover->deliveries().last(), QStringLiteral("19 Kitchen > Lab"));
}

// While Change's or Cancel's question is open the pane moves on to another
// robot: the answer goes to the robot the question was asked on while it is
// there, and nowhere once it is gone; never to the robot now current.
TEST_F(DeliveryPaneTest, ChangeAndCancelGoToTheRobotAskedOnOrNowhereOnceItIsGone)
{
  struct Case
  {
    const char *name;
    bool isChange;
    bool isAskedRobotGone;
    const char *sent; // what the robot asked on receives
  };
  const Case cases[] = {
      {"change, robot stays", true, false, "18 Kitchen > Office"},
      {"change, robot gone", true, true, nullptr},
      {"cancel, robot stays", false, false, "19 Kitchen > Lab"},
      {"cancel, robot gone", false, true, nullptr},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.name);
    DeliveryRobot *asked = addRobot(QStringLiteral("Rover %1").arg(robots.size()));
    DeliveryRobot *other = addRobot(QStringLiteral("Scout %1").arg(robots.size()));
    CorvanPaneDelivery &deliveryPane = makePane(asked);
    choose(QStringLiteral("Lab"));
    deliveryPane.callButton()->click();
    asked->answer(C::CALL_TO_DELIVER, 0);
    asked->report(2, "Kitchen", "Lab");
    const int sentBefore = asked->deliveries().size();
    OvQMessageBox::setAnswerHook([asked, other, &c](OvQMessageBox *box) {
      if (c.isAskedRobotGone)
        OvQEnv::getIt()->removeToolkit(asked->robotId());
      makeCurrent(other);
      box->button(0)->click();
    });

    if (c.isChange)
    {
      choose(QStringLiteral("Office"));
      deliveryPane.changeButton()->click();
    }
    else
    {
      deliveryPane.cancelButton()->click();
    }
    OvQMessageBox::setAnswerHook(nullptr);

    const QStringList sent = asked->deliveries().mid(sentBefore);
    EXPECT_EQ(sent, c.sent != nullptr ? QStringList{QString::fromLatin1(c.sent)} : QStringList());
    EXPECT_TRUE(other->deliveries().isEmpty());
    // The robot shown by then has no request of its own; a change confirmed
    // is the asked robot's, shown as its own when it is shown again.
    EXPECT_TRUE(deliveryPane.destination().isEmpty());
    EXPECT_FALSE(deliveryPane.isRequestPending());
    if (c.isChange && !c.isAskedRobotGone)
    {
      makeCurrent(asked);
      EXPECT_EQ(deliveryPane.destination(), QStringLiteral("Office"));
    }
    // A Yes that went nowhere is told, naming the robot asked on.
    const QStringList notices = MessageBoxAnswers::takeShownNotices(QStringLiteral("commandNotSentBox"));
    if (!c.isAskedRobotGone)
    {
      EXPECT_TRUE(notices.isEmpty());
    }
    else
    {
      ASSERT_EQ(notices.size(), 1);
      EXPECT_TRUE(notices.first().startsWith(QStringLiteral("Robot %1 ").arg(asked->robotName())))
          << notices.first().toStdString();
      EXPECT_TRUE(notices.first().contains(c.isChange ? QStringLiteral("\"Change Delivery\" was not sent")
                                                      : QStringLiteral("\"Cancel Delivery\" was not sent")))
          << notices.first().toStdString();
    }
  }
}

TEST_F(DeliveryPaneTest, ChangeAndCancelQuestionsClosedFromTheTitleBarSendNothing)
{
  CorvanPaneDelivery &deliveryPane = makePane(rover);
  callAccepted(QStringLiteral("Lab"));
  rover->report(2, "Kitchen", "Lab");
  MessageBoxAnswers answers(MessageBoxAnswers::CLOSE);

  choose(QStringLiteral("Office"));
  deliveryPane.changeButton()->click();
  deliveryPane.cancelButton()->click();
  EXPECT_EQ(answers.texts(), (QStringList{QStringLiteral("Are you sure you want to change the destination from Lab "
                                                         "to Office?"),
                                          QStringLiteral("Are you sure you want to cancel the delivery to Lab?")}));
  EXPECT_EQ(rover->deliveries().size(), 1);
  EXPECT_EQ(deliveryPane.destination(), QStringLiteral("Lab"));
}

TEST_F(DeliveryPaneTest, ACallTheCommanderDoesNotSendEndsAtOnce)
{
  CorvanPaneDelivery &deliveryPane = makePane(rover);
  rover->commander().setRefusing(true);
  choose(QStringLiteral("Lab"));
  deliveryPane.callButton()->click();

  EXPECT_FALSE(deliveryPane.isRequestPending());
  EXPECT_TRUE(isCallEnabled());
}

TEST_F(DeliveryPaneTest, SmartDeliveryKeepsCallDisabledWhileTheRobotIsNotAvailable)
{
  prefs.setSmartDelivery(false);
  CorvanPaneDelivery &deliveryPane = makePane(rover);
  rover->report(0, "", "", false);
  EXPECT_TRUE(isCallEnabled());

  prefs.setSmartDelivery(true);
  deliveryPane.handleMainWindowPrefsChanged();
  rover->report(0, "", "", true);
  rover->report(0, "", "", false);
  EXPECT_FALSE(isCallEnabled());
  rover->report(0, "", "", true);
  EXPECT_TRUE(isCallEnabled());
}

// ---- the server's answers ----------------------------------------------------------

TEST_F(DeliveryPaneTest, EveryRefusalHasItsWarningAndOtherAnswersAreOnlyLogged)
{
  CorvanPaneDelivery &deliveryPane = makePane(rover);
  struct Case
  {
    int command;
    int status;
    const char *text; // null: no box, a warning line instead
  };
  const std::vector<Case> cases = {
      {C::CALL_TO_DELIVER, 1, "Robot Rover is busy making another delivery.\n\nPlease try again later."},
      {C::CALL_TO_DELIVER, 5,
       "Robot Rover cannot make the delivery because its battery is too low.\n\nPlease try again later."},
      {C::CALL_TO_DELIVER, 6,
       "Robot Rover cannot make the delivery.\n\nThe pickup location does not appear to be valid.  Please see "
       "your robot administrator for assistance."},
      {C::CALL_TO_DELIVER, 7, "Robot Rover cannot make the delivery.\n\nThe selected destination does not appear "
                              "to be valid."},
      {C::CALL_TO_DELIVER, 2, nullptr},
      {C::CALL_TO_DELIVER, 8, nullptr},
      {C::CHANGE_DELIVERY, 2, "The delivery could not be changed.\n\nIt is not in progress."},
      {C::CHANGE_DELIVERY, 3, "The delivery could not be changed.\n\nOnly the user that initially made the request "
                              "can change it.  An authentication error occurred."},
      {C::CHANGE_DELIVERY, 4,
       "The delivery could not be changed.\n\nThe robot is currently waiting for user interaction."},
      {C::CHANGE_DELIVERY, 7,
       "The delivery could not be changed.\n\nThe selected destination does not appear to be valid."},
      {C::CHANGE_DELIVERY, 1, nullptr},
      {C::CANCEL_DELIVERY, 2, "The delivery could not be cancelled.\n\nIt is not in progress."},
      {C::CANCEL_DELIVERY, 3, "The delivery could not be cancelled.\n\nOnly the user that initially made the "
                              "request can cancel it.  An authentication error occurred."},
      {C::CANCEL_DELIVERY, 4,
       "The delivery could not be cancelled.\n\nThe robot is currently waiting for user interaction."},
      {C::CANCEL_DELIVERY, 7, nullptr},
      {C::STOP, 1, nullptr},
  };
  for (const Case &c : cases)
  {
    MessageBoxAnswers answers(0);
    QtMessageCapture messages;
    // Straight to the pane: the status data passes on only the answers it
    // knows.
    deliveryPane.handleDeliveryRequestStatus(c.command, c.status);
    if (c.text != nullptr)
    {
      ASSERT_EQ(answers.count(), 1) << c.command << " " << c.status;
      EXPECT_EQ(answers.lastText(), QString::fromUtf8(c.text));
      EXPECT_EQ(answers.lastCaption(), QStringLiteral("Tolvane"));
      EXPECT_EQ(answers.lastButtons(), QStringList{QStringLiteral("OK")});
    }
    else
    {
      EXPECT_EQ(answers.count(), 0) << c.command << " " << c.status;
      EXPECT_TRUE(messages.contains(QStringLiteral(
          "CorvanPaneDelivery::handleDeliveryRequestStatus() unexpected command (%1) status (%2) combination")
                                        .arg(c.command)
                                        .arg(c.status)));
    }
  }
  // A success shows nothing.
  MessageBoxAnswers answers(0);
  rover->answer(C::CANCEL_DELIVERY, 0);
  EXPECT_EQ(answers.count(), 0);
  EXPECT_FALSE(deliveryPane.isRequestPending());
}

TEST_F(DeliveryPaneTest, ARefusedCallEndsTheRequestAndABusyRobotIsAnnouncedWhenFree)
{
  CorvanPaneDelivery &deliveryPane = makePane(rover);
  MessageBoxAnswers answers(0);
  rover->report(0, "", "", true);
  EXPECT_TRUE(sounds.played.isEmpty());

  choose(QStringLiteral("Lab"));
  deliveryPane.callButton()->click();
  rover->answer(C::CALL_TO_DELIVER, 1);
  EXPECT_FALSE(deliveryPane.isRequestPending());
  EXPECT_FALSE(deliveryPane.isRequestAccepted());
  EXPECT_TRUE(deliveryPane.isNotifyAvailable());
  // Refused, the next call may go at once.
  EXPECT_TRUE(isCallEnabled());

  rover->report(2, "Lab", "Office");
  EXPECT_TRUE(sounds.played.isEmpty());
  rover->report(0, "", "", true);
  EXPECT_EQ(sounds.played, QStringList{deliveryPane.soundFile()});
  EXPECT_TRUE(deliveryPane.soundFile().endsWith(QStringLiteral("sounds/delivery_available.wav")));
}

// ---- notices and sounds ------------------------------------------------------------

TEST_F(DeliveryPaneTest, TheRobotWaitingHereToBeLoadedRaisesTheNoticeUntilItLeaves)
{
  CorvanPaneDelivery &deliveryPane = makePane(rover);
  callAccepted(QStringLiteral("Lab"));
  rover->report(3, "Kitchen", "Lab");

  ASSERT_NE(deliveryPane.pickupBox(), nullptr);
  EXPECT_TRUE(deliveryPane.pickupBox()->isVisible());
  EXPECT_EQ(deliveryPane.pickupBox()->text(),
            QStringLiteral("Waiting for pickup.\n\nPlace the mask on the robot and press the green Ready button."));
  EXPECT_EQ(deliveryPane.pickupBox()->icon(), 1);
  EXPECT_EQ(deliveryPane.pickupBox()->buttonText(0), QStringLiteral("OK"));
  EXPECT_EQ(sounds.played.size(), 1);

  rover->report(4, "Kitchen", "Lab");
  EXPECT_EQ(deliveryPane.pickupBox()->text(), QStringLiteral("Pickup is complete."));
  EXPECT_TRUE(processEventsUntil([&] { return !deliveryPane.pickupBox()->isVisible(); }, 10000));
}

TEST_F(DeliveryPaneTest, ADeliveryToThisStationRaisesTheNoticeWhoeverAskedForIt)
{
  CorvanPaneDelivery &deliveryPane = makePane(rover);
  // Another station's call, to here.
  rover->report(5, "Lab", "Kitchen");

  ASSERT_NE(deliveryPane.deliveryBox(), nullptr);
  EXPECT_TRUE(deliveryPane.deliveryBox()->isVisible());
  EXPECT_EQ(deliveryPane.deliveryBox()->text(),
            QStringLiteral("Waiting for delivery.\n\nRemove the mask from the robot and press the green Ready "
                           "button."));
  EXPECT_EQ(sounds.played.size(), 1);
  EXPECT_EQ(deliveryPane.pickupBox(), nullptr);

  rover->report(0, "", "", false);
  EXPECT_EQ(deliveryPane.deliveryBox()->text(), QStringLiteral("Delivery is complete."));
  EXPECT_TRUE(processEventsUntil([&] { return !deliveryPane.deliveryBox()->isVisible(); }, 10000));
  // An idle robot is announced only after a busy answer.
  EXPECT_EQ(sounds.played.size(), 1);
}

TEST_F(DeliveryPaneTest, WithoutAPlayerOrWithoutTheFileThereIsNoSound)
{
  {
    RecordingSoundPlayer mute(false);
    CorvanPaneDelivery silentPane(rover->robotId(), &prefs);
    EXPECT_TRUE(silentPane.soundFile().isEmpty());
  }
  QFile::remove(icons.path(TestIconFolders::FIRST) + QStringLiteral("sounds/delivery_available.wav"));
  CorvanPaneDelivery &deliveryPane = makePane(rover);
  EXPECT_TRUE(deliveryPane.soundFile().isEmpty());
  rover->report(5, "Lab", "Kitchen");
  EXPECT_TRUE(deliveryPane.deliveryBox()->isVisible());
  EXPECT_TRUE(sounds.played.isEmpty());
}

// ---- robot switches ----------------------------------------------------------------

TEST_F(DeliveryPaneTest, ARobotLeftBehindNoLongerReachesThePane)
{
  DeliveryRobot *other = addRobot(QStringLiteral("Other"));
  CorvanPaneDelivery &deliveryPane = makePane(rover);
  makeCurrent(other);
  other->report(0, "", "", true);
  ASSERT_EQ(deliveryPane.statusLabel()->text(), QStringLiteral("Robot Other is available for pickups."));

  // Everything the first robot reports now stays with it.
  MessageBoxAnswers answers(0);
  rover->report(2, "Lab", "Office");
  rover->dock(2, true);
  rover->answer(C::CALL_TO_DELIVER, 1);
  emit mapData->robotRemoved(QStringLiteral("station.map"), rover->robotId());
  processPostedEvents();
  EXPECT_EQ(deliveryPane.statusLabel()->text(), QStringLiteral("Robot Other is available for pickups."));
  EXPECT_EQ(answers.count(), 0);
  EXPECT_FALSE(deliveryPane.isNotifyAvailable());
  EXPECT_EQ(entries().size(), 3);

  // Back and forth: each notice is handled once.
  makeCurrent(rover);
  makeCurrent(other);
  makeCurrent(rover);
  answers.clear();
  rover->answer(C::CALL_TO_DELIVER, 7);
  EXPECT_EQ(answers.count(), 1);
  other->answer(C::CALL_TO_DELIVER, 7);
  EXPECT_EQ(answers.count(), 1);
}

TEST_F(DeliveryPaneTest, ARobotLeavingTheMapEmptiesTheListUntilItHasAMapAgain)
{
  CorvanPaneDelivery &deliveryPane = makePane(rover);
  ASSERT_EQ(entries().size(), 3);
  rover->setMapData(nullptr);
  rover->setDataTypes({});
  emit mapData->robotRemoved(QStringLiteral("station.map"), rover->robotId());
  processPostedEvents();
  EXPECT_TRUE(entries().isEmpty());
  EXPECT_FALSE(isCallEnabled());
  EXPECT_EQ(deliveryPane.mapData(), nullptr);

  // Its next map comes through the toolkit's notice.
  rover->setDataTypes({QStringLiteral("mapData")});
  rover->setMapData(mapData);
  emit rover->mapDataLoaded(QStringLiteral("station.map"), false);
  processPostedEvents();
  EXPECT_EQ(deliveryPane.mapData(), mapData);
  EXPECT_EQ(entries().size(), 3);
}

// A notice is raised for the robot that waits here: another robot shown, or
// reporting, leaves it as it is; the robot's own progress closes it, shown
// or not.
TEST_F(DeliveryPaneTest, ANoticeIsClosedOnlyByTheRobotThatRaisedIt)
{
  struct Case
  {
    const char *name;
    /// The robot comes to be loaded here after this station's call, else
    /// to be unloaded here after another station's.
    bool isPickup;
    /// The state, with its places, that ends the wait.
    int doneState;
    const char *donePickup;
    const char *doneDestination;
    const char *waitingText;
    const char *doneText;
  };
  const Case cases[] = {
      {"pickup", true, 4, "Kitchen", "Lab",
       "Waiting for pickup.\n\nPlace the mask on the robot and press the green Ready button.",
       "Pickup is complete."},
      {"delivery", false, 0, "", "",
       "Waiting for delivery.\n\nRemove the mask from the robot and press the green Ready button.",
       "Delivery is complete."},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.name);
    rover = addRobot(QStringLiteral("Rover %1").arg(robots.size()));
    DeliveryRobot *other = addRobot(QStringLiteral("Other %1").arg(robots.size()));
    CorvanPaneDelivery &deliveryPane = makePane(rover);
    if (c.isPickup)
    {
      callAccepted(QStringLiteral("Lab"));
      rover->report(3, "Kitchen", "Lab");
    }
    else
    {
      rover->report(5, "Lab", "Kitchen");
    }
    OvQMessageBox *box = c.isPickup ? deliveryPane.pickupBox() : deliveryPane.deliveryBox();
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(box->isVisible());

    // Another robot shown, idle, then reporting the state that would end
    // the wait: the notice stays.
    makeCurrent(other);
    other->report(c.doneState, c.donePickup, c.doneDestination, c.doneState == 0);
    EXPECT_TRUE(box->isVisible());
    EXPECT_EQ(box->text(), QString::fromUtf8(c.waitingText));

    // The robot waiting here goes on while the other is shown.
    rover->report(c.doneState, c.donePickup, c.doneDestination, c.doneState == 0);
    EXPECT_EQ(box->text(), QString::fromUtf8(c.doneText));
    EXPECT_TRUE(processEventsUntil([box] { return !box->isVisible(); }, 10000));
  }
}

// A call refused as busy arms the availability sound for the robot that
// refused it, not for the robot shown next.
TEST_F(DeliveryPaneTest, TheSoundArmedByARefusalIsForTheRobotThatRefused)
{
  DeliveryRobot *other = addRobot(QStringLiteral("Other"));
  other->report(0, "", "", true);
  CorvanPaneDelivery &deliveryPane = makePane(rover);
  MessageBoxAnswers answers(0);
  choose(QStringLiteral("Lab"));
  deliveryPane.callButton()->click();
  rover->answer(C::CALL_TO_DELIVER, 1);
  ASSERT_TRUE(deliveryPane.isNotifyAvailable());
  rover->report(2, "Lab", "Office");

  makeCurrent(other);
  EXPECT_FALSE(deliveryPane.isNotifyAvailable());
  other->report(2, "Lab", "Office");
  other->report(0, "", "", true);
  EXPECT_TRUE(sounds.played.isEmpty());

  // Back on the robot that refused: available again, it is announced.
  rover->report(0, "", "", true);
  EXPECT_TRUE(sounds.played.isEmpty());
  makeCurrent(rover);
  EXPECT_TRUE(deliveryPane.isNotifyAvailable());
  EXPECT_EQ(sounds.played, QStringList{deliveryPane.soundFile()});
}

// The server's answer to a call comes while another robot is shown: a
// refusal is told at once, naming the robot that refused, and ends that
// robot's request, not the robot shown's; a robot with no request of the
// pane still says nothing to it.
TEST_F(DeliveryPaneTest, ARefusalFromARobotNotShownIsToldAndEndsItsOwnRequest)
{
  DeliveryRobot *other = addRobot(QStringLiteral("Other"));
  CorvanPaneDelivery &deliveryPane = makePane(rover);
  choose(QStringLiteral("Lab"));
  deliveryPane.callButton()->click();
  ASSERT_TRUE(deliveryPane.isRequestPending());
  makeCurrent(other);
  other->report(0, "", "", true);
  choose(QStringLiteral("Office"));
  deliveryPane.callButton()->click();
  ASSERT_EQ(other->deliveries(), QStringList{QStringLiteral("17 Kitchen > Office")});

  MessageBoxAnswers answers(0);
  rover->answer(C::CALL_TO_DELIVER, 5);
  EXPECT_EQ(answers.texts(), QStringList{QStringLiteral("Robot Rover cannot make the delivery because its battery "
                                                        "is too low.\n\nPlease try again later.")});
  // The robot shown still waits for its own answer.
  EXPECT_TRUE(deliveryPane.isRequestPending());
  EXPECT_FALSE(isCallEnabled());
  EXPECT_FALSE(deliveryPane.isNotifyAvailable());
  // Its request ended, the robot that refused has nothing more to answer.
  rover->answer(C::CALL_TO_DELIVER, 7);
  EXPECT_EQ(answers.count(), 1);

  makeCurrent(rover);
  EXPECT_FALSE(deliveryPane.isRequestPending());
  EXPECT_TRUE(deliveryPane.isNotifyAvailable());
  EXPECT_TRUE(isCallEnabled());
  EXPECT_TRUE(rover->deliveries().size() == 1 && other->deliveries().size() == 1);
}

// ---- the sound on the sound device -------------------------------------------------

namespace
{
/// Peak of the delivery sound the tests write, in 16-bit units.
const short TONE = 6000;

/// The program's own sound player, made as the main function makes it, over
/// a fake sound library in place of the process's; the delivery sound (a
/// quarter of a second of tone written here) in the icon folder; the station
/// at "Kitchen"; and a robot server that offers deliveries, with a networked
/// toolkit connected to it.
class DeliverySoundTest : public RobotToolkitTest
{
protected:
  DeliverySoundTest() : prefs(false) {}

  void SetUp() override
  {
    const QString soundPath = icons.path(TestIconFolders::FIRST) + QString::fromLatin1(CorvanPaneDelivery::SOUND_FILE);
    ASSERT_TRUE(QDir().mkpath(QFileInfo(soundPath).path()));
    std::vector<short> tone(22050 / 4);
    for (size_t i = 0; i < tone.size(); ++i)
      tone[i] = (i % 2) == 0 ? TONE : static_cast<short>(-TONE);
    OvSoundFile file(QFile::encodeName(soundPath).constData());
    ASSERT_TRUE(file.create(22050, 1));
    ASSERT_TRUE(file.writeSamples(tone.data(), static_cast<unsigned>(tone.size())));
    file.close();
    icons.use(TestIconFolders::FIRST);
    prefs.setLocation(QStringLiteral("Kitchen"));

    ScriptedRobotServer::Profile profile;
    profile.hasEveryFeature = true;
    server.offerRobotProfile(profile);
    ASSERT_TRUE(connectAndWait());
  }

  void TearDown() override
  {
    pane.reset();
    library.release();
    library.stopPumping();
    RobotToolkitTest::TearDown();
  }

  /// The pane for the robot, shown and bound to it as the main window's is,
  /// once it shows the state the server answered with: idle and available.
  CorvanPaneDelivery &makePane()
  {
    pane = std::make_unique<CorvanPaneDelivery>(ROBOT_ID, &prefs);
    pane->resize(300, 500);
    pane->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(pane.get()));
    pane->setRobotId(ROBOT_ID);
    EXPECT_TRUE(waitGui([this] {
      return pane->statusLabel()->text().endsWith(QStringLiteral(" is available for pickups."));
    })) << qPrintable(pane->statusLabel()->text());
    // The status data, silent while nobody watched it, speaks again once it
    // has counted the pane among its observers.
    EXPECT_TRUE(waitGui([this] { return !toolkit->getRobotStatusData()->signalsBlocked(); }));
    return *pane;
  }

  /// The robot reports itself here, with a delivery from the lab to this
  /// station, and the pane raises its notice.
  void arrive()
  {
    // The robot's state from now on, whenever the client asks for it too.
    const WireWriter arriving = WireWriter().u8(5).str("Lab").str("Kitchen").u8(0);
    server.replyTo("simpleCallState", arriving);
    server.send("simpleCallState", arriving);
    EXPECT_TRUE(waitGui([this] {
      return pane->deliveryBox() != nullptr && pane->deliveryBox()->isVisible() &&
             pane->deliveryBox()->text().startsWith(QStringLiteral("Waiting for delivery."));
    })) << "state " << toolkit->getRobotStatusData()->getDeliveryState() << ", asked "
        << server.onceCount("simpleCallState") << "+" << server.repeatingCount("simpleCallState") << ": "
        << qPrintable(pane->statusLabel()->text()) << " / "
        << qPrintable(pane->deliveryBox() != nullptr ? pane->deliveryBox()->text() : QStringLiteral("no box"));
  }
  /// The robot is unloaded and idle again.
  void leave()
  {
    const WireWriter idle = WireWriter().u8(0).str("").str("").u8(1);
    server.replyTo("simpleCallState", idle);
    server.send("simpleCallState", idle);
    EXPECT_TRUE(waitGui([this] { return pane->deliveryBox()->text() == QStringLiteral("Delivery is complete."); }));
  }

  bool waitSoundsDone() { return waitGui([this] { return sounds.filePlayer().isIdle(); }); }

  FakeAudioHost library;
  FakeAudioHost::Install libraryInstall{library};
  CorvanDeviceSoundPlayer sounds;
  TestIconFolders icons;
  CorvanMainWindowUserPrefs prefs;
  std::unique_ptr<CorvanPaneDelivery> pane;
};
} // namespace

TEST_F(DeliverySoundTest, TheRobotArrivingIsHeardOnTheSoundDevice)
{
  // One wideband frame a callback, as the library asks for.
  library.startPumping(320);
  CorvanPaneDelivery &deliveryPane = makePane();
  EXPECT_EQ(deliveryPane.soundFile(), icons.path(TestIconFolders::FIRST) + "sounds/delivery_available.wav");

  arrive();
  ASSERT_TRUE(waitGui([this] { return sounds.filePlayer().playedCount() == 1; }));
  // The tone at the device's rate, all of it, at its level; the stream is
  // closed after it.
  const std::vector<float> heard = library.sounded();
  EXPECT_NEAR(static_cast<double>(heard.size()), 22050 / 4 * 16000.0 / 22050, 40);
  for (float sample : heard)
    ASSERT_NEAR(std::abs(sample), TONE / 32768.0f, 1e-4f);
  EXPECT_EQ(library.openCount(), 0);
}

TEST_F(DeliverySoundTest, WithoutASoundDeviceNothingPlaysAndOneLineSaysSo)
{
  library.devices = 0;
  LogCapture log;
  makePane();
  arrive();
  EXPECT_TRUE(waitSoundsDone());
  leave();
  arrive();
  EXPECT_TRUE(waitSoundsDone());

  EXPECT_TRUE(library.opened.empty());
  EXPECT_EQ(sounds.filePlayer().playedCount(), 0);
  std::vector<std::string> soundLines;
  for (const std::string &line : log.lines())
    if (line.find("OvSoundFilePlayer") != std::string::npos || line.find("OvNetAudio") != std::string::npos ||
        line.find("OvSoundFile") != std::string::npos)
      soundLines.push_back(line);
  EXPECT_EQ(soundLines, std::vector<std::string>{"OvSoundFilePlayer: no audio output device; sounds are not played."});
}

TEST_F(DeliverySoundTest, TheWindowGoesOnWhileTheSoundDeviceHangs)
{
  library.hold();
  library.startPumping();
  CorvanPaneDelivery &deliveryPane = makePane();
  arrive();
  ASSERT_TRUE(waitGui([this] { return library.isHanging(); }));

  // The robot is unloaded and leaves while the device still hangs: the pane
  // follows it.
  leave();
  EXPECT_TRUE(deliveryPane.statusLabel()->text().endsWith(QStringLiteral(" is available for pickups.")))
      << qPrintable(deliveryPane.statusLabel()->text());
  EXPECT_TRUE(library.isHanging());
  EXPECT_TRUE(library.sounded().empty());

  library.release();
  ASSERT_TRUE(waitGui([this] { return sounds.filePlayer().playedCount() == 1; }));
  EXPECT_FALSE(library.sounded().empty());
}

// ---- letter case, against a robot server ----------------------------------------

namespace
{
/// A robot server with the small map (goals "Kitchen", "Office", "Lobby")
/// that offers deliveries and accepts every call, a networked toolkit
/// connected to it, the delivery sound in the icon folder and a recording
/// sound player.
class DeliveryLetterCaseTest : public RobotToolkitTest
{
protected:
  DeliveryLetterCaseTest() : prefs(false) {}

  void SetUp() override
  {
    const QString soundPath = icons.path(TestIconFolders::FIRST) + QString::fromLatin1(CorvanPaneDelivery::SOUND_FILE);
    ASSERT_TRUE(QDir().mkpath(QFileInfo(soundPath).path()));
    QFile sound(soundPath);
    ASSERT_TRUE(sound.open(QIODevice::WriteOnly));
    sound.write("RIFF");
    sound.close();
    icons.use(TestIconFolders::FIRST);

    ScriptedRobotServer::Profile profile;
    profile.hasMap = true;
    profile.hasEveryFeature = true;
    server.offerRobotProfile(profile);
    server.replyTo("simpleCall", WireWriter().u8(0));
    ASSERT_TRUE(connectAndWait());
  }

  void TearDown() override
  {
    pane.reset();
    RobotToolkitTest::TearDown();
    // The map data the robot made goes with the test.
    deleteServedMap();
  }

  /// The pane of a station at the location, bound to the robot as the main
  /// window's is, once the robot's map is in and the robot idle and
  /// available.
  CorvanPaneDelivery &makePane(const QString &location)
  {
    pane.reset();
    report(0);
    prefs.setLocation(location);
    pane = std::make_unique<CorvanPaneDelivery>(ROBOT_ID, &prefs);
    pane->resize(300, 500);
    pane->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(pane.get()));
    pane->setRobotId(ROBOT_ID);
    EXPECT_TRUE(waitGui([this] {
      return pane->goalListBox()->listBox()->count() > 0 &&
             pane->statusLabel()->text().endsWith(QStringLiteral(" is available for pickups.")) &&
             pane->callButton()->isEnabled();
    })) << qPrintable(pane->statusLabel()->text());
    // The status data, silent while nobody watched it, speaks again once it
    // has counted the pane among its observers.
    EXPECT_TRUE(waitGui([this] { return !toolkit->getRobotStatusData()->signalsBlocked(); }));
    sounds.played.clear();
    return *pane;
  }

  /// The robot reports the delivery state (0 idle and available, 2 to 5 on
  /// a delivery), from now on whenever the client asks too, and the pane
  /// shows it.
  void report(int state, const char *pickup = "", const char *destination = "")
  {
    const WireWriter status =
        WireWriter().u8(static_cast<std::uint8_t>(state)).str(pickup).str(destination).u8(state == 0 ? 1 : 0);
    server.replyTo("simpleCallState", status);
    if (pane == nullptr)
      return;
    server.send("simpleCallState", status);
    const char *const shown[] = {" is available for pickups.", "", " is en route for a pickup at",
                                 " is waiting to be loaded at", " is making a delivery from",
                                 " is waiting to be unloaded at"};
    const QString text = QString::fromLatin1(shown[state]);
    EXPECT_TRUE(waitGui([this, &text] { return pane->statusLabel()->text().contains(text); }))
        << state << ": " << qPrintable(pane->statusLabel()->text());
  }

  static bool isShown(OvQMessageBox *box) { return box != nullptr && box->isVisible(); }

  TestIconFolders icons;
  RecordingSoundPlayer sounds;
  CorvanMainWindowUserPrefs prefs;
  std::unique_ptr<CorvanPaneDelivery> pane;
};

/// A station's location and the goal name the robot reports for it, in
/// letters of their own case.
struct LetterCaseCase
{
  const char *location;
  const char *reported;
  bool isHere;
};
const LetterCaseCase LETTER_CASE_CASES[] = {
  {"office", "Office", true},
  {"OFFICE", "office", true},
  {"Office", "oFFICE", true},
  {"Office", "Office", true},
  {"office", "Kitchen", false},
};
} // namespace

TEST_F(DeliveryLetterCaseTest, ADeliveryToThisStationIsAnnouncedWhateverTheLetterCaseOfItsName)
{
  for (const LetterCaseCase &c : LETTER_CASE_CASES)
  {
    SCOPED_TRACE(std::string(c.location) + " / " + c.reported);
    CorvanPaneDelivery &deliveryPane = makePane(QString::fromLatin1(c.location));
    EXPECT_TRUE(deliveryPane.isLocationValid());

    // Another station's call, to the reported goal.
    report(5, "Lobby", c.reported);
    ASSERT_EQ(isShown(deliveryPane.deliveryBox()), c.isHere);
    if (c.isHere)
    {
      EXPECT_EQ(deliveryPane.deliveryBox()->text(),
                QStringLiteral("Waiting for delivery.\n\nRemove the mask from the robot and press the green Ready "
                               "button."));
    }
    EXPECT_EQ(sounds.played.size(), c.isHere ? 1 : 0);

    // Unloaded: the notice says so (and closes a moment later).
    report(0);
    if (c.isHere)
    {
      EXPECT_EQ(deliveryPane.deliveryBox()->text(), QStringLiteral("Delivery is complete."));
    }
  }
}

TEST_F(DeliveryLetterCaseTest, TheRobotWaitingHereToBeLoadedIsAnnouncedWhateverTheLetterCaseOfItsName)
{
  size_t calls = 0;
  for (const LetterCaseCase &c : LETTER_CASE_CASES)
  {
    SCOPED_TRACE(std::string(c.location) + " / " + c.reported);
    CorvanPaneDelivery &deliveryPane = makePane(QString::fromLatin1(c.location));

    // This station calls the robot to the lobby; the server accepts.
    const QList<QListWidgetItem *> lobby =
        deliveryPane.goalListBox()->listBox()->findItems(QStringLiteral("Lobby"), Qt::MatchExactly);
    ASSERT_EQ(lobby.size(), 1);
    deliveryPane.goalListBox()->listBox()->setCurrentItem(lobby.first());
    deliveryPane.callButton()->click();
    ASSERT_TRUE(server.waitForOnce("simpleCall", ++calls));
    WireReader sent(server.requestsFor("simpleCall").back().data);
    EXPECT_EQ(sent.str(), c.location); // the location as the station wrote it
    EXPECT_EQ(sent.str(), "Lobby");
    ASSERT_TRUE(waitGui([&] { return deliveryPane.isRequestAccepted(); }));

    report(2, c.reported, "Lobby");
    report(3, c.reported, "Lobby");
    ASSERT_EQ(isShown(deliveryPane.pickupBox()), c.isHere);
    if (c.isHere)
    {
      EXPECT_EQ(deliveryPane.pickupBox()->text(),
                QStringLiteral("Waiting for pickup.\n\nPlace the mask on the robot and press the green Ready "
                               "button."));
    }
    EXPECT_EQ(sounds.played.size(), c.isHere ? 1 : 0);

    // Loaded and on its way: the notice says so (and closes a moment later).
    report(4, c.reported, "Lobby");
    if (c.isHere)
    {
      EXPECT_EQ(deliveryPane.pickupBox()->text(), QStringLiteral("Pickup is complete."));
    }
    report(0);
  }
}
