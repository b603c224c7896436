// The main window's Robot, Camera and Map menus: which entries a robot's
// offers give, in which order and grouping, what a robot switch rebuilds,
// and how the menus report missing collaborators.

#include "CorvanActionsRobotServer.h"
#include "CorvanMenuCamera.h"
#include "CorvanMenuMap.h"
#include "CorvanMenuRobot.h"
#include "CorvanPaneAudioVideo.h"
#include "OvQAction.h"
#include "OvQActionsCamera.h"
#include "OvQActionsMap.h"
#include "OvQActionsRobot.h"
#include "OvQAudioData.h"
#include "OvQCameraCollectionData.h"
#include "OvQCameraData.h"
#include "OvQCameraParamDialog.h"
#include "OvConfigArg.h"
#include "OvQEnv.h"
#include "OvQLineData.h"
#include "OvQMap.h"
#include "OvQMapData.h"
#include "OvQMapLine.h"
#include "OvQMapItemUserPrefs.h"
#include "OvQMapRobotPrototypeMgr.h"
#include "OvQMapView.h"
#include "OvQMapViewUserPrefs.h"
#include "OvQMiniToolBarVideo.h"
#include "OvQPoseData.h"
#include "OvQRobotAuxPolyData.h"
#include "OvQRobotCommands.h"
#include "OvQVideoControls.h"
#include "OvQVideoData.h"

#include "QtMessageCapture.h"
#include "QtWaitFor.h"
#include "TestCommandedRobot.h"
#include "TestJoystick.h"
#include "TestMapWindow.h"
#include "VideoTestSupport.h"
#include "window/MainWindowTestSupport.h"

#include <gtest/gtest.h>

#include <QMenu>
#include <QMenuBar>

#include <memory>
#include <vector>

namespace
{

using C = OvQRobotCommands;

// The tests build a menu against robots and action sets of their own and compare its entries as a
// list of strings. A MenuRobot joins the environment's registry when it is constructed, and its
// commander, cameras, layers and audio decide what the menus find there. The Robot menu gets its
// sets through MenuTestWindow, while the Camera and Map menus are handed theirs directly. Offers
// have to be in place before a menu is built for the robot, because it does not pick up later ones
// by itself. Teardown goes from menus to sets to robots.
constexpr int ROBOT_A = 731;
constexpr int ROBOT_B = 732;
// Also stands for a robot that is not registered: the Camera menu test moves to this id to make
// the toolkit lookup fail.
constexpr int SERVER_ID = 733;

/// The menu as the operator reads it: each entry's text, "-" for a
/// separator, ">" and the title for a submenu.
QStringList entries(QMenu *menu)
{
  // Texts keep their mnemonic ampersands, so expected lists spell "&Stop", and a literal ampersand
  // in a name appears as "&&".
  QStringList texts;
  for (QAction *action : menu->actions())
  {
    // A submenu's action has a text too, so the menu check has to come before the plain text or
    // the ">" mark would be lost.
    if (action->isSeparator())
      texts << QStringLiteral("-");
    else if (action->menu() != nullptr)
      texts << QStringLiteral(">") + action->menu()->title();
    else
      texts << action->text();
  }
  return texts;
}

/// The submenu of the title; null when the menu has none.
QMenu *subMenu(QMenu *menu, const QString &title)
{
  // Looks at one level and compares the title with its mnemonic, so callers pass "R&otate" and
  // leave out the ">" that entries() adds.
  for (QAction *action : menu->actions())
    if (action->menu() != nullptr && action->menu()->title() == title)
      return action->menu();
  return nullptr;
}

/// Audio data of a server that serves its audio to a client that can play
/// it.
class ListenableAudioData : public OvQAudioData
{
public:
  explicit ListenableAudioData(int robotId) : OvQAudioData(robotId) {}
  bool canListen() override { return true; }
  bool isListeningSupported() override { return true; }
};

/// A robot in the environment's registry whose commander offers what the
/// test chooses, with cameras (each with camera and video data), robot
/// layers and listenable audio on request.
class MenuRobot : public TestRobotToolkit
{
public:
  explicit MenuRobot(int robotId) : TestRobotToolkit(robotId, QStringLiteral("Robot %1").arg(robotId)), myCommander(robotId)
  {
    // From here on menu code can find the robot by its id. The registry gets a plain pointer, so
    // the destructor has to take it out again.
    OvQEnv::getIt()->addToolkit(this);
  }
  ~MenuRobot() override
  {
    // The id is given up only while it still leads to this object; a robot registered later under
    // the same id stays registered.
    if (OvQEnv::getIt()->getToolkit(robotId()) == this)
      OvQEnv::getIt()->removeToolkit(robotId());
  }

  OvQRobotCommander *getRobotCommander() override { return &myCommander; }
  // Null until offerListening() is called, and the Robot menu then has no "&Listen" entry.
  OvQAudioData *getAudioData() override { return myAudio.get(); }
  TestCommander &commander() { return myCommander; }

  // Only switches commands on, so calls add up and a test can offer its commands one at a time.
  void offer(std::initializer_list<int> commands)
  {
    for (int command : commands)
      myCommander.setState(command, true);
  }
  void offerListening() { myAudio = std::make_unique<ListenableAudioData>(robotId()); }

  /// A camera collection of the names (display names given, or the upper
  /// case of the names), each camera with camera and video data.
  OvQCameraCollectionData *addCameras(const QStringList &names, const QStringList &displayNames = {})
  {
    // Called with no names, this still stocks an empty collection. That differs from a robot for
    // which it was never called, which has no collection at all; the Camera menu tests cover both.
    auto *collection = new OvQCameraCollectionData(robotId(), nullptr);
    for (int i = 0; i < names.size(); ++i)
    {
      const QString &name = names[i];
      // Names beyond the end of displayNames fall back to upper case: "ptz" alone becomes "PTZ",
      // which is why the tests expect "&Reset PTZ".
      collection->addCamera(name, QStringLiteral("VCC4"), i < displayNames.size() ? displayNames[i] : name.toUpper(),
                            QStringLiteral("PTZ"));
      // The vectors hold the objects through unique_ptr, so the plain pointers handed out below
      // stay valid when a further camera makes a vector grow.
      myVideoProducers.push_back(std::make_unique<TestVideoProducer>());
      myVideoData.push_back(std::make_unique<OvQVideoData>(robotId(), name, myVideoProducers.back().get()));
      setVideoData(name, myVideoData.back().get());
      myCameraData.push_back(std::make_unique<OvQCameraData>(robotId(), name));
      setCameraData(name, myCameraData.back().get());
    }
    stockCameraCollectionData(collection);
    return collection;
  }

  /// Registers a layer in the robot's prototype manager; with data the
  /// robot serves drawings of it.
  void addLayer(const QString &type, bool hasData = true, const QString &display = QString())
  {
    auto *subject = new OvQPoseData(0, OvQPoseData::HEADING_OPTIONAL, true);
    // A null display name means that the type is shown; an empty string that is not null would be
    // taken as it is.
    getPrototypeMgr()->registerType(type, nullptr, subject, display.isNull() ? type : display, QString(), QString(),
                                    OvQMapPrototypeMgr::DEFAULT_ON, false, true);
    // Without this the type is registered but the robot serves nothing for it, and the Map menu is
    // expected to leave it out.
    if (hasData)
      stockAuxData(type, new OvQRobotAuxPolyData(robotId(), nullptr));
  }

private:
  TestCommander myCommander;
  std::unique_ptr<OvQAudioData> myAudio;
  // Declared before the video data because members are destroyed in reverse order: the video data
  // goes first, while the producers it was given still exist.
  std::vector<std::unique_ptr<TestVideoProducer>> myVideoProducers;
  std::vector<std::unique_ptr<OvQVideoData>> myVideoData;
  std::vector<std::unique_ptr<OvQCameraData>> myCameraData;
};

/// A main window whose action sets and audio/video pane are the test's
/// (each falls back to the window's own while the test sets none); its
/// close is only recorded.
class MenuTestWindow : public CloseRecordingWindow
{
public:
  using CloseRecordingWindow::CloseRecordingWindow;

  OvQActionSet *getActionSet(int index) const override
  {
    // An index stored with a null pointer counts as found and returns null instead of falling
    // back. The test for missing sets relies on this to take one set away.
    auto found = actionSets.find(index);
    return found != actionSets.end() ? found->second : CorvanMainWindow::getActionSet(index);
  }
  CorvanMainSplitterPane *getPane(int paneId) const override
  {
    // Unlike the action sets, a null pane means "not set" here and leads back to the window's own
    // pane.
    if (paneId == AUDIO_VIDEO_PANE && audioVideoPane != nullptr)
      return audioVideoPane;
    return CorvanMainWindow::getPane(paneId);
  }

  // Borrowed pointers; the fixture's sets vector owns the objects.
  std::map<int, OvQActionSet *> actionSets;
  CorvanMainSplitterPane *audioVideoPane = nullptr;
};

/// The main window (built for a fleet robot, stand-in panes) and the
/// robots the menus are built for.
class RobotMenusTest : public MainWindowFixture
{
protected:
  void SetUp() override
  {
    MainWindowFixture::SetUp();
    useStandInPanes();
    TestFleetRobot &windowRobot = addRobot(QStringLiteral("alpha"));
    // The base fixture keeps the window; this is the same object under its test type, giving
    // access to actionSets and audioVideoPane.
    mainWindow = &makeWindow<MenuTestWindow>(windowRobot.robotId());
  }

  void TearDown() override
  {
    // The menus show actions that belong to the sets, and both work on the registered robots, so
    // they are destroyed in this order while the main window still exists.
    menus.clear();
    sets.clear();
    audioVideoPane.reset();
    menuRobots.clear();
    processPostedEvents();
    // Carries out pending deleteLater() requests, which ordinary event processing leaves waiting
    // when no event loop is running.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    MainWindowFixture::TearDown();
  }

  // The reference stays valid when more robots are added, since the vector moves the unique_ptr
  // and not the robot.
  MenuRobot &addMenuRobot(int robotId)
  {
    menuRobots.push_back(std::make_unique<MenuRobot>(robotId));
    return *menuRobots.back();
  }

  // Hands the object to the vector but returns the pointer in its own type, so a test can go on
  // using the methods of the concrete set.
  template <class Set> Set *keepSet(Set *set)
  {
    sets.push_back(std::unique_ptr<OvQActionSet>(set));
    return set;
  }
  template <class Menu> Menu *keepMenu(Menu *menu)
  {
    // The menu may also be a child of the main window. Deleting it here first removes it from its
    // parent, so it is not deleted twice as long as the menus go before the window.
    menus.push_back(std::unique_ptr<QMenu>(menu));
    return menu;
  }

  /// The window's joystick, robot and server sets, made for the robot.
  void giveRobotSets(int robotId)
  {
    // Overwrites the entries of an earlier call, whose sets may already have been destroyed. A
    // loop that clears the sets therefore has to call this again before it builds the next menu.
    mainWindow->actionSets[CorvanMainWindow::JOYSTICK_ACTIONS] =
        keepSet(new TestJoystickActions(robotId, mainWindow, nullptr));
    mainWindow->actionSets[CorvanMainWindow::ROBOT_ACTIONS] =
        keepSet(new OvQActionsRobot(robotId, mainWindow, mainWindow, false));
    mainWindow->actionSets[CorvanMainWindow::ROBOT_SERVER_ACTIONS] = keepSet(new CorvanActionsRobotServer(mainWindow));
  }

  MenuTestWindow *mainWindow = nullptr;
  std::vector<std::unique_ptr<MenuRobot>> menuRobots;
  std::unique_ptr<CorvanPaneAudioVideo> audioVideoPane;
  // Menus go before the sets whose actions they show.
  std::vector<std::unique_ptr<OvQActionSet>> sets;
  std::vector<std::unique_ptr<QMenu>> menus;
};

// --- Robot menu -------------------------------------------------------------

TEST_F(RobotMenusTest, RobotMenuShowsTheOfferedCommandsInOrderWithSeparatorsOnlyAroundPresentGroups)
{
  struct Case
  {
    const char *name;
    std::vector<int> commands;
    bool isListening;
    QStringList expected;
  };
  // Stop, listening and the command group each bring a closing separator when present, and Quit
  // has one before it in every row. "&Continue" and "&Wander" are thus followed by two separators
  // in the fourth row, while the drive group adds none of its own. Either drive command gives both
  // "&Joystick Robot" and "D&rive".
  const Case cases[] = {
      {"everything",
       {C::STOP, C::CANCEL_WAIT, C::GO_TO_GOAL, C::SET_HERE_GOAL, C::DOCK, C::UNDOCK, C::HOME, C::FOLLOW,
        C::TOUR_GOALS, C::WANDER, C::RATIO_DRIVE},
       true,
       {"&Stop", "-", "&Listen", "-", "&Continue", "C&ome Here", "&Dock", "&Undock", "&Home", "&Follow",
        "&Tour Goals", "&Wander", "-", "&Joystick Robot", "D&rive", "-", "&Quit"}},
      {"stop and drive only: no separator for the empty command group",
       {C::STOP, C::DRIVE},
       false,
       {"&Stop", "-", "&Joystick Robot", "D&rive", "-", "&Quit"}},
      {"listening and drive only",
       {C::RATIO_DRIVE},
       true,
       {"&Listen", "-", "&Joystick Robot", "D&rive", "-", "&Quit"}},
      {"a pause to cancel; going to a goal without the here goal is no come-here",
       {C::CANCEL_PAUSE, C::GO_TO_GOAL, C::WANDER},
       false,
       {"&Continue", "&Wander", "-", "-", "&Quit"}},
      {"nothing offered", {}, false, {"-", "&Quit"}},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.name);
    // All rows use ROBOT_A, so the previous menu, its sets and its robot go first; otherwise
    // offers of the last row could still be found under that id.
    menus.clear();
    sets.clear();
    menuRobots.clear();
    MenuRobot &robot = addMenuRobot(ROBOT_A);
    // offer() takes an initializer list, which a vector cannot be turned into, so the commands go
    // in singly.
    for (int command : c.commands)
      robot.offer({command});
    if (c.isListening)
      robot.offerListening();
    // Comes after the offers, because the Robot menu is built in its constructor and never again.
    giveRobotSets(ROBOT_A);

    auto *menu = keepMenu(new CorvanMenuRobot(ROBOT_A, mainWindow, "robotMenu"));
    EXPECT_EQ(entries(menu), c.expected);
    EXPECT_EQ(menu->robotId(), ROBOT_A);
    EXPECT_EQ(menu->parent(), mainWindow);
    EXPECT_EQ(menu->quitAction(), menu->actions().last());
  }
}

TEST_F(RobotMenusTest, RobotMenuIsBuiltOnceAndItsQuitClosesTheWindow)
{
  MenuRobot &robot = addMenuRobot(ROBOT_A);
  // ROBOT_B offers HOME, which ROBOT_A does not, so a rebuild on the robot switch below would show
  // up as an additional entry.
  addMenuRobot(ROBOT_B).offer({C::STOP, C::HOME});
  robot.offer({C::STOP});
  giveRobotSets(ROBOT_A);
  auto *menu = keepMenu(new CorvanMenuRobot(ROBOT_A, mainWindow));
  const QStringList built = entries(menu);
  // The first separator closes the stop group and the second precedes Quit.
  ASSERT_EQ(built, (QStringList{"&Stop", "-", "-", "&Quit"}));

  // Offered later, or by the next robot: no entry.
  robot.commander().report(C::WANDER, true);
  menu->setRobotId(ROBOT_B);
  EXPECT_EQ(menu->robotId(), ROBOT_B);
  EXPECT_EQ(entries(menu), built);

  // The entries are the action set's own actions: they follow its state.
  auto *robotActions = static_cast<OvQActionsRobot *>(mainWindow->actionSets[CorvanMainWindow::ROBOT_ACTIONS]);
  // Compares pointers: the menu holds the very action of the set, so enabling or disabling it
  // there shows in the menu without a rebuild.
  EXPECT_EQ(menu->actions().first(), robotActions->getStopRobotAction());

  menu->quitAction()->trigger();
  // The test window only counts the request, so it is still there for the teardown.
  EXPECT_EQ(mainWindow->closeCount, 1);
}

TEST_F(RobotMenusTest, RobotMenuWithoutTheWindowOrOneOfItsSetsOffersOnlyQuit)
{
  // Offers from several groups make sure that a menu with nothing but Quit is due to the missing
  // collaborator and not to a robot without offers.
  addMenuRobot(ROBOT_A).offer({C::STOP, C::WANDER, C::DRIVE});
  // One condition checks all three sets, so the three rows share its text, which has to match the
  // reported expression character for character.
  const QString missingSet =
      QStringLiteral("\"(robotActions != NULL) && (serverActions != NULL) && (joystickActions != NULL)\"");
  struct Case
  {
    const char *name;
    int missingIndex; // -1: no window at all
    QString assertion;
  };
  const Case cases[] = {
      {"no window", -1, QStringLiteral("\"mainWindow != NULL\"")},
      {"no joystick set", CorvanMainWindow::JOYSTICK_ACTIONS, missingSet},
      {"no robot set", CorvanMainWindow::ROBOT_ACTIONS, missingSet},
      {"no server set", CorvanMainWindow::ROBOT_SERVER_ACTIONS, missingSet},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.name);
    menus.clear();
    sets.clear();
    giveRobotSets(ROBOT_A);
    CorvanMainWindow *window = mainWindow;
    // Without a window the menu cannot ask for any set. In the other rows the null stored in the
    // map reaches the menu, since getActionSet() does not fall back for an index it finds.
    if (c.missingIndex < 0)
      window = nullptr;
    else
      mainWindow->actionSets[c.missingIndex] = nullptr;
    // Capturing starts after the sets are made, so the messages examined come from building the
    // menu.
    QtMessageCapture messages;
    auto *menu = keepMenu(new CorvanMenuRobot(ROBOT_A, window));
    // There is no separator before Quit here, unlike the robot that offers nothing, whose menu
    // reads "-", "&Quit".
    EXPECT_EQ(entries(menu), QStringList{"&Quit"});
    EXPECT_TRUE(messages.contains(QStringLiteral("ASSERT: ") + c.assertion)) << messages.messages().join('\n').toStdString();
  }
}

TEST_F(RobotMenusTest, RobotMenuTestSlotOnlyReportsARobotWithoutToolkit)
{
  addMenuRobot(ROBOT_A);
  giveRobotSets(ROBOT_A);
  auto *menu = keepMenu(new CorvanMenuRobot(ROBOT_A, mainWindow));
  const QStringList built = entries(menu);
  {
    // This capture ends with its scope, before the second one starts, so the two results cannot
    // mix.
    QtMessageCapture messages;
    menu->handleTest();
    EXPECT_FALSE(messages.contains(QStringLiteral("toolkit != NULL")));
  }
  // Nothing is registered under ROBOT_B in this test, so the slot's toolkit lookup fails.
  menu->setRobotId(ROBOT_B);
  QtMessageCapture messages;
  menu->handleTest();
  EXPECT_TRUE(messages.contains(QStringLiteral("ASSERT: \"toolkit != NULL\"")));
  EXPECT_EQ(entries(menu), built);
}

// --- Camera menu ------------------------------------------------------------

class CameraMenuTest : public RobotMenusTest
{
protected:
  void SetUp() override
  {
    RobotMenusTest::SetUp();
    // Both sets are made for ROBOT_A before a robot of that id is registered; the tests add it
    // afterwards. They go straight to the menu's constructor and not through the window's
    // actionSets.
    cameraActions = keepSet(new OvQActionsCamera(ROBOT_A, mainWindow, false));
    joystickActions = keepSet(new TestJoystickActions(ROBOT_A, mainWindow, nullptr));
  }

  /// A Camera menu for no robot yet, in a menu bar of its own.
  CorvanMenuCamera *makeMenu()
  {
    // Starting with id 0 makes the next switchTo() a change of robot, which is what fills the
    // menu.
    auto *menu = keepMenu(new CorvanMenuCamera(0, cameraActions, joystickActions, mainWindow, "cameraMenu"));
    // addMenu() returns the menu's own action. The menu is given it back through setMenuBarItem()
    // so that it can disable the item while it has no entries.
    menuBarItem = menuBar.addMenu(menu);
    menuBarItem->setText(QStringLiteral("&Camera"));
    menu->setMenuBarItem(&menuBar, menuBarItem);
    return menu;
  }

  /// Moves the sets and the menu to the robot, as a robot switch does.
  void switchTo(CorvanMenuCamera *menu, int robotId)
  {
    // The menu goes last: it fills itself from the sets at once, so they already have to be on the
    // new robot.
    cameraActions->setRobotId(robotId);
    joystickActions->setRobotId(robotId);
    menu->setRobotId(robotId);
  }

  OvQActionsCamera *cameraActions = nullptr;
  OvQActionsJoystick *joystickActions = nullptr;
  QMenuBar menuBar;
  // Belongs to the menu made last; another makeMenu() adds a further menu to the same bar and
  // replaces this pointer.
  QAction *menuBarItem = nullptr;
};

TEST_F(CameraMenuTest, CamerasGetFlatEntriesOrNumberedSubmenusByHowManyOfferSomething)
{
  // The values are bits, so RESET | JOYSTICK is 3 and each offer is tested separately with "&".
  enum Offer
  {
    NONE = 0,
    RESET = 1,
    JOYSTICK = 2
  };
  struct Case
  {
    const char *name;
    QStringList cameras;
    std::vector<int> offers;
    QStringList expected;
    // Keyed by the submenu's title as subMenu() expects it, without the ">" that appears in the
    // expected list.
    std::map<QString, QStringList> subMenus;
  };
  // What counts is how many cameras offer something, not how many exist: one gives flat entries,
  // two give submenus. Numbers run over the offering cameras, so SIDE, the third camera, is number
  // 2 in the last row. A camera with reset brings a separator, after its flat entries or before
  // its submenu; joystick alone brings none.
  const Case cases[] = {
      {"one camera offering only reset", {"ptz"}, {RESET}, {"&Reset PTZ", "-"}, {}},
      {"no cameras", {}, {}, {}, {}},
      {"one camera offering nothing", {"ptz"}, {NONE}, {}, {}},
      {"two cameras offering both",
       {"front", "rear"},
       {RESET | JOYSTICK, RESET | JOYSTICK},
       {"-", ">&1: FRONT", "-", ">&2: REAR"},
       {{"&1: FRONT", {"&Joystick Camera", "&Reset FRONT"}}, {"&2: REAR", {"&Joystick Camera", "&Reset REAR"}}}},
      {"three cameras, only the second offers", {"front", "rear", "side"}, {NONE, RESET | JOYSTICK, NONE},
       {"&Joystick Camera", "&Reset REAR", "-"}, {}},
      {"joystick only: no separator",
       {"front", "rear", "side"},
       {JOYSTICK, NONE, JOYSTICK},
       {">&1: FRONT", ">&2: SIDE"},
       {{"&1: FRONT", {"&Joystick Camera"}}, {"&2: SIDE", {"&Joystick Camera"}}}},
  };
  int robotId = ROBOT_A;
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.name);
    // The two action sets live on from row to row, so each row takes a new id, starting above the
    // ROBOT_A they were made for. That makes every switch a real change for them.
    MenuRobot &robot = addMenuRobot(++robotId);
    robot.addCameras(c.cameras);
    // Offers are matched to cameras by position, so a row needs as many offers as cameras.
    for (int i = 0; i < c.cameras.size(); ++i)
    {
      if (c.offers[i] & RESET)
        robot.commander().setCameraCommand(C::RESET_CAMERA, c.cameras[i]);
      if (c.offers[i] & JOYSTICK)
        robot.commander().setCameraCommand(C::DRIVE_CAMERA, c.cameras[i]);
    }
    CorvanMenuCamera *menu = makeMenu();
    switchTo(menu, robotId);
    EXPECT_EQ(entries(menu), c.expected);
    for (const auto &sub : c.subMenus)
    {
      QMenu *found = subMenu(menu, sub.first);
      ASSERT_NE(found, nullptr) << sub.first.toStdString();
      EXPECT_EQ(entries(found), sub.second);
    }
    // The item in the menu bar has to be enabled exactly when the menu has entries.
    EXPECT_EQ(menuBarItem->isEnabled(), !c.expected.isEmpty());
  }
}

TEST_F(CameraMenuTest, CameraNamesReadLiterallyInSubmenuLabels)
{
  MenuRobot &robot = addMenuRobot(ROBOT_A);
  // A single "&" would be read as a mnemonic and has to be doubled. "%2" and "%1" look like
  // QString::arg() place markers and would be replaced if the name were inserted before another
  // argument was filled in.
  robot.addCameras({"a", "b"}, {"Front & Back %2", "100%1"});
  for (const char *camera : {"a", "b"})
    robot.commander().setCameraCommand(C::RESET_CAMERA, QString::fromLatin1(camera));
  CorvanMenuCamera *menu = makeMenu();
  switchTo(menu, ROBOT_A);
  EXPECT_EQ(entries(menu), (QStringList{"-", ">&1: Front && Back %2", "-", ">&2: 100%1"}));
}

TEST_F(CameraMenuTest, RebuildsOnlyForAnotherRobotAndDropsTheOldSubmenus)
{
  MenuRobot &first = addMenuRobot(ROBOT_A);
  first.addCameras({"front", "rear"});
  for (const char *camera : {"front", "rear"})
    first.commander().setCameraCommand(C::RESET_CAMERA, QString::fromLatin1(camera));
  addMenuRobot(ROBOT_B);
  CorvanMenuCamera *menu = makeMenu();
  switchTo(menu, ROBOT_A);
  const QStringList built = entries(menu);
  ASSERT_EQ(built, (QStringList{"-", ">&1: FRONT", "-", ">&2: REAR"}));
  // Kept to compare with the count after two rebuilds, which would be higher if old submenus were
  // merely taken out of the menu and not deleted.
  const int subMenuCount = menu->findChildren<QMenu *>().size();

  // The same robot again: nothing is rebuilt, whatever it offers now.
  first.commander().setCameraCommand(C::DRIVE_CAMERA, QStringLiteral("front"));
  switchTo(menu, ROBOT_A);
  EXPECT_EQ(entries(menu), built);

  // A robot without cameras, and back.
  switchTo(menu, ROBOT_B);
  EXPECT_EQ(entries(menu), QStringList());
  EXPECT_FALSE(menuBarItem->isEnabled());
  switchTo(menu, ROBOT_A);
  EXPECT_EQ(entries(subMenu(menu, QStringLiteral("&1: FRONT"))), (QStringList{"&Joystick Camera", "&Reset FRONT"}));
  EXPECT_TRUE(menuBarItem->isEnabled());
  EXPECT_EQ(menu->findChildren<QMenu *>().size(), subMenuCount);
}

TEST_F(CameraMenuTest, MissingCollaboratorsAreReportedAndLeaveTheMenuAsItStands)
{
  MenuRobot &robot = addMenuRobot(ROBOT_A);
  robot.addCameras({"ptz"});
  robot.commander().setCameraCommand(C::RESET_CAMERA, QStringLiteral("ptz"));
  // Registered, but addCameras() is never called for it, so it has a toolkit and no camera
  // collection.
  MenuRobot &withoutCollection = addMenuRobot(ROBOT_B);
  Q_UNUSED(withoutCollection);
  CorvanMenuCamera *menu = makeMenu();
  switchTo(menu, ROBOT_A);
  ASSERT_EQ(entries(menu), (QStringList{"&Reset PTZ", "-"}));

  {
    // A robot that serves no camera list: what it leaves out is no fault
    // of the program's, and is not reported as one.
    SCOPED_TRACE("no camera collection");
    QtMessageCapture messages;
    switchTo(menu, ROBOT_B);
    EXPECT_FALSE(messages.contains(QStringLiteral("ASSERT:"))) << messages.messages().join('\n').toStdString();
    EXPECT_EQ(entries(menu), QStringList());
    EXPECT_FALSE(menuBarItem->isEnabled());
  }
  {
    SCOPED_TRACE("no toolkit");
    // Back on ROBOT_A the menu has entries again, so the empty list below proves that they were
    // removed.
    switchTo(menu, ROBOT_A);
    QtMessageCapture messages;
    // Moves the menu alone, so that the message captured comes from the menu and not from the
    // action sets looking for the same toolkit.
    menu->setRobotId(SERVER_ID);
    EXPECT_TRUE(messages.contains(QStringLiteral("ASSERT: \"toolkit != NULL\"")));
    EXPECT_EQ(entries(menu), QStringList());
    EXPECT_FALSE(menuBarItem->isEnabled());
  }
  {
    SCOPED_TRACE("an action set gone");
    switchTo(menu, ROBOT_A);
    ASSERT_EQ(entries(menu), (QStringList{"&Reset PTZ", "-"}));
    // Destroys the joystick set while the camera set stays. The menu's pointer to it is expected
    // to become null by itself, which the asserted condition then reports.
    sets.erase(std::find_if(sets.begin(), sets.end(), [this](const auto &set) { return set.get() == joystickActions; }));
    QtMessageCapture messages;
    // Set on the menu directly, because switchTo() would call the set just destroyed.
    menu->setRobotId(ROBOT_B);
    EXPECT_TRUE(messages.contains(QStringLiteral("ASSERT: \"myCameraActionsPtr && myJoystickActionsPtr\"")));
    EXPECT_EQ(menu->robotId(), ROBOT_B);
    // With a set missing the id still moves on but the old entries stay, whereas a missing toolkit
    // empties the menu.
    EXPECT_EQ(entries(menu), (QStringList{"&Reset PTZ", "-"}));
  }
}

TEST_F(CameraMenuTest, SettingsOpenTheCameraBarsParameterDialogWhenTheVideoPaneShowsTheCamera)
{
  MenuRobot &robot = addMenuRobot(ROBOT_A);
  OvQCameraCollectionData *collection = robot.addCameras({"ptz"});
  ASSERT_TRUE(collection->addParam(QStringLiteral("ptz"), OvConfigArg("Brightness", 5, "level", 0, 10)));
  robot.commander().setCameraCommand(C::RESET_CAMERA, QStringLiteral("ptz"));
  // The robot is brought up and its events are delivered before the pane is made, as the pane's
  // controls for "ptz" are looked up right after its construction.
  robot.setInit(true);
  robot.setConnected(true);
  processPostedEvents();
  audioVideoPane = std::make_unique<CorvanPaneAudioVideo>(ROBOT_A, prefs.get());
  OvQVideoControls *controls = audioVideoPane->findVideoControls(QStringLiteral("ptz"));
  ASSERT_NE(controls, nullptr);
  ASSERT_NE(controls->getToolBar(), nullptr);

  {
    SCOPED_TRACE("the window's own pane is no audio/video pane");
    // audioVideoPane is still null, so getPane() falls back to the window's own pane and no
    // "&Settings..." entry is offered for the same camera.
    CorvanMenuCamera *menu = makeMenu();
    switchTo(menu, ROBOT_A);
    EXPECT_EQ(entries(menu), (QStringList{"&Reset PTZ", "-"}));
  }
  {
    SCOPED_TRACE("the audio/video pane shows the camera");
    // The pane has to be in place before the menu is built, since that is when the entry is added
    // or left out.
    mainWindow->audioVideoPane = audioVideoPane.get();
    CorvanMenuCamera *menu = makeMenu();
    switchTo(menu, ROBOT_A);
    ASSERT_EQ(entries(menu), (QStringList{"&Reset PTZ", "-", "&Settings..."}));
    // The dialog does not exist until the entry is triggered, so finding one afterwards shows that
    // the action reached this tool bar.
    EXPECT_EQ(controls->getToolBar()->paramDialog(), nullptr);
    menu->actions().last()->trigger();
    ASSERT_NE(controls->getToolBar()->paramDialog(), nullptr);
    EXPECT_TRUE(controls->getToolBar()->paramDialog()->isVisible());
    controls->getToolBar()->paramDialog()->hide();
    // Takes the pane back out of the window, because TearDown() destroys it while the window still
    // exists.
    mainWindow->audioVideoPane = nullptr;
  }
}

// --- Map menu ---------------------------------------------------------------

/// A map view over map data of the test, in a window that owns it, for the
/// map action set.
class MapMenuTest : public RobotMenusTest
{
protected:
  void SetUp() override
  {
    RobotMenusTest::SetUp();
    // Built from the bottom up: the map draws the data, the view shows the map with its
    // preferences, and the window stands in for the one the map action set works on.
    mapData = new OvQMapData();
    map = new OvQMap(mapData, nullptr, "testMap");
    viewPrefs = new OvQMapViewUserPrefs(QString(), false);
    view = new OvQMapView(map, viewPrefs);
    view->resize(400, 300);
    viewOwner = std::make_unique<TestMapWindow>(view);
  }

  void TearDown() override
  {
    // Goes from user to used: menus and sets, window, view, then the map and preferences the view
    // was built on, and the data last of these.
    menus.clear();
    sets.clear();
    viewOwner.reset();
    delete view;
    delete map;
    delete viewPrefs;
    for (OvQCoordDataSubject *subject : subjects)
      delete subject;
    // Goes before the item preferences, because the prototypes registered with its manager were
    // built with pointers to them.
    delete mapData;
    for (OvQMapItemUserPrefs *itemPrefs : itemPrefsList)
      delete itemPrefs;
    // Clears the menus and sets again, which are empty by now, and then destroys the robots.
    RobotMenusTest::TearDown();
  }

  /// A map set following the robot, and a Map menu built for it.
  CorvanMenuMap *makeMenu(int robotId)
  {
    // The menu is built in its constructor, so the robot needs its layers and data before this is
    // called. mapActions points to the latest set; earlier ones stay alive in the vector.
    mapActions = keepSet(new OvQActionsMap(robotId, viewOwner.get(), mainWindow, false, false));
    return keepMenu(new CorvanMenuMap(robotId, mapActions, mainWindow, "mapMenu"));
  }

  /// The Map menu's entries before and after the robot's data entries.
  static QStringList layout(const QStringList &robotData)
  {
    // The caller supplies the separator that ends the robot data. layout({"-"}) is therefore a
    // robot without data entries, and layout({}) is the menu for robot 0.
    QStringList texts{"Center on &Robot", "Fit in &Window", "-", "&Grid", "Or&igin", "-"};
    texts << robotData;
    texts << QStringList{">Map &Data", ">R&otate", "-", "Legend..."};
    return texts;
  }

  /// Registers a drawing type of the map data.
  void registerItemType(const QString &type, int visibility, bool isMapDataItem)
  {
    auto *subject = new OvQLineData(QPoint(), QPoint());
    // The prototype below keeps using these preferences, so the list holds them until the map data
    // is gone.
    itemPrefsList.push_back(new OvQMapItemUserPrefs(type, Qt::red, Qt::blue, 2, false));
    auto *prototype = new OvQMapLine(subject, itemPrefsList.back(), nullptr, 20);
    // The " Kind" suffix makes the display name differ from the type, so "Wall Kind Items" shows
    // which of the two the menu uses.
    mapData->getPrototypeMgr()->registerType(type, prototype, subject, type + QStringLiteral(" Kind"), QString(),
                                             QString(), visibility, isMapDataItem, true);
  }

  /// Opens "Map &Data" as the operator would, and closes it again.
  QStringList openDataMenu(CorvanMenuMap *menu)
  {
    QMenu *data = menu->dataPopupMenu();
    // The marker equals no expected list, so a missing submenu fails the comparison instead of
    // passing for an empty one.
    if (data == nullptr)
      return {QStringLiteral("(no data menu)")};
    // popup() announces the opening, upon which the submenu is refilled, and returns at once, so
    // the entries can be read while it is open.
    data->popup(QPoint(0, 0));
    const QStringList texts = entries(data);
    data->hide();
    return texts;
  }

  OvQMapData *mapData = nullptr;
  OvQMap *map = nullptr;
  OvQMapViewUserPrefs *viewPrefs = nullptr;
  OvQMapView *view = nullptr;
  std::unique_ptr<TestMapWindow> viewOwner;
  OvQActionsMap *mapActions = nullptr;
  std::vector<OvQCoordDataSubject *> subjects;
  std::vector<OvQMapItemUserPrefs *> itemPrefsList;
};

TEST_F(MapMenuTest, PreferredLayersComeFirstAndTenOthersMoveIntoASubmenu)
{
  struct Case
  {
    const char *name;
    int otherCount; // besides the robot's own "robot" layer, which it serves no data of
    QStringList expected;
    QStringList otherRobotData;
  };
  const QStringList preferred{"&Sonar", "&Laser", "&Path", "Locali&zation"};
  // The names count the robot's own "robot" layer, which takes part in the limit but has no entry.
  // Eight added layers make nine others and stay in the menu; nine make ten and move out.
  QStringList nineInMenu = preferred;
  for (int i = 1; i <= 8; ++i)
    nineInMenu << QStringLiteral("&%1: layer%1").arg(i);
  // In the submenu the layers have no number or mnemonic: "layer1" instead of "&1: layer1".
  QStringList tenPlain;
  for (int i = 1; i <= 9; ++i)
    tenPlain << QStringLiteral("layer%1").arg(i);
  const Case cases[] = {
      {"nine others stay in the menu", 8, layout(nineInMenu + QStringList{"-"}), {}},
      {"ten others move into the submenu", 9, layout(preferred + QStringList{">O&ther Robot Data", "-"}), tenPlain},
  };
  int robotId = ROBOT_A;
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.name);
    MenuRobot &robot = addMenuRobot(++robotId);
    // Registered in an unsorted order: the others are sorted by text.
    for (int i = c.otherCount; i >= 1; --i)
      robot.addLayer(QStringLiteral("layer%1").arg(i));
    // These five types make three entries, as sonar and laser each fold two layers into one. The
    // fourth, "&Path", comes with the path data stocked below, for which no layer is added here.
    for (const char *type : {"localization", "sonarCurrent", "sonarCumulative", "laserCurrent", "laserCumulative"})
      robot.addLayer(QString::fromLatin1(type));
    robot.stockPathData(new OvQRobotAuxPolyData(robotId, nullptr));
    robot.stockLocalizationData(new OvQRobotAuxPolyData(robotId, nullptr));

    CorvanMenuMap *menu = makeMenu(robotId);
    EXPECT_EQ(entries(menu), c.expected);
    QMenu *other = subMenu(menu, QStringLiteral("O&ther Robot Data"));
    // Without the submenu the empty list stands in, matching the first row's empty otherRobotData.
    EXPECT_EQ(other != nullptr ? entries(other) : QStringList(), c.otherRobotData);
  }
}

TEST_F(MapMenuTest, LayersWithoutDataAreLeftOutAndACurrentLayerStandsForItsCumulativeTwin)
{
  MenuRobot &robot = addMenuRobot(ROBOT_A);
  robot.addLayer(QStringLiteral("laserCurrent"));
  robot.addLayer(QStringLiteral("laserCumulative"));
  robot.addLayer(QStringLiteral("sonarCurrent"), false);
  robot.addLayer(QStringLiteral("beacons"), true, QStringLiteral("Beacons & Tags"));
  robot.addCameras({"ptz"});
  CorvanMenuMap *menu = makeMenu(ROBOT_A);
  // The two laser layers share one entry and sonarCurrent has none, because it was added without
  // data. "&Camera" comes from the camera collection, and the name's "&" is doubled so that it is
  // not taken for a mnemonic.
  EXPECT_EQ(entries(menu), layout({"&Laser", "&Camera", "&1: Beacons && Tags", "-"}));
  // The robot has no parent robot id, so there is no server whose layers could be listed.
  EXPECT_EQ(subMenu(menu, QStringLiteral("Central Ser&ver Data")), nullptr);
  EXPECT_EQ(entries(subMenu(menu, QStringLiteral("R&otate"))),
            (QStringList{"Rotate &Right", "Rotate &Left", QStringLiteral("Rotate &Full 180%1").arg(QChar(0x00B0)),
                         "Reset to &None", "-", "&Around Centered Robot"}));
}

TEST_F(MapMenuTest, ARobotBehindACentralServerGetsTheServersLayers)
{
  MenuRobot &server = addMenuRobot(SERVER_ID);
  server.setCentralServer(true);
  server.addLayer(QStringLiteral("fleetCurrent"));
  server.addLayer(QStringLiteral("fleetCumulative"));
  server.addLayer(QStringLiteral("zones"));
  server.addLayer(QStringLiteral("unserved"), false);
  MenuRobot &robot = addMenuRobot(ROBOT_A);
  // This link is how the menu gets from the robot to the server's layers, so it is set before the
  // menu is built.
  robot.setParentRobotId(SERVER_ID);

  CorvanMenuMap *menu = makeMenu(ROBOT_A);
  // The robot has no data of its own, which leaves just the separator; the server's submenu is
  // expected right before "Map &Data".
  QStringList expected = layout({"-"});
  expected.insert(expected.indexOf(">Map &Data"), ">Central Ser&ver Data");
  EXPECT_EQ(entries(menu), expected);
  // The cumulative layer is covered by "fleetCurrent" and "unserved" is left out, so the numbers
  // run on to "zones" as 2.
  EXPECT_EQ(entries(subMenu(menu, QStringLiteral("Central Ser&ver Data"))),
            (QStringList{"&1: fleetCurrent", "&2: zones"}));
}

TEST_F(MapMenuTest, RebuildsOnlyForAnotherRobotAndReportsAMissingSet)
{
  MenuRobot &first = addMenuRobot(ROBOT_A);
  first.addLayer(QStringLiteral("laserCurrent"));
  addMenuRobot(ROBOT_B);
  CorvanMenuMap *menu = makeMenu(ROBOT_A);
  ASSERT_EQ(entries(menu), layout({"&Laser", "-"}));
  QMenu *dataMenu = menu->dataPopupMenu();
  ASSERT_NE(dataMenu, nullptr);

  // Added after the menu was built: it must not show while the id stays the same, but has to
  // appear once the menu has been to ROBOT_B and back.
  first.addLayer(QStringLiteral("path"));
  first.stockPathData(new OvQRobotAuxPolyData(ROBOT_A, nullptr));
  menu->setRobotId(ROBOT_A);
  EXPECT_EQ(entries(menu), layout({"&Laser", "-"}));
  // The same pointer shows that the submenu was kept, where equal texts alone could also come from
  // a rebuild.
  EXPECT_EQ(menu->dataPopupMenu(), dataMenu);

  // The set moves before the menu, which fills itself from the set's actions as soon as its own id
  // changes.
  mapActions->setRobotId(ROBOT_B);
  menu->setRobotId(ROBOT_B);
  EXPECT_EQ(entries(menu), layout({"-"}));
  mapActions->setRobotId(ROBOT_A);
  menu->setRobotId(ROBOT_A);
  EXPECT_EQ(entries(menu), layout({"&Laser", "&Path", "-"}));
  // Several rebuilds have happened by now; submenus left over from them would raise the count.
  EXPECT_EQ(menu->findChildren<QMenu *>().size(), 2) << "Map Data and Rotate only";

  // Robot 0: the view entries without robot data.
  menu->setRobotId(0);
  EXPECT_EQ(entries(menu), layout({}));

  // The menu stands at robot 0 here. A rebuild for ROBOT_B would give layout({"-"}), so finding
  // layout({}) below proves that the entries were left alone.
  sets.erase(std::find_if(sets.begin(), sets.end(), [this](const auto &set) { return set.get() == mapActions; }));
  QtMessageCapture messages;
  menu->setRobotId(ROBOT_B);
  EXPECT_TRUE(messages.contains(QStringLiteral("ASSERT: \"myMapActionsPtr\"")));
  EXPECT_EQ(menu->robotId(), ROBOT_B);
  EXPECT_EQ(entries(menu), layout({}));
}

TEST_F(MapMenuTest, DataSubmenuIsRefilledFromTheMapShownAtEachOpening)
{
  addMenuRobot(ROBOT_A);
  CorvanMenuMap *menu = makeMenu(ROBOT_A);

  // One scan with points, no lines: no scan entries, no lines entry.
  mapData->lock("test");
  mapData->setScanTypes({"Laser"});
  // The number announced matches the points added next, two here and one in the second round.
  mapData->setNumPoints(2, "Laser");
  mapData->addPointToScan(QPoint(0, 0), "Laser");
  mapData->addPointToScan(QPoint(10, 10), "Laser");
  mapData->unlock("test");
  mapData->setInitialized(true);
  EXPECT_EQ(openDataMenu(menu), (QStringList{"&Points", "Points &and Lines"}));

  // Two scans, lines in one, and drawing types of every kind.
  mapData->lock("test");
  mapData->setScanTypes({"Laser", "Sonar"});
  mapData->setNumPoints(1, "Laser");
  mapData->addPointToScan(QPoint(0, 0), "Laser");
  mapData->unlock("test");
  // The line goes in under Sonar's own line type, so one scan has points and the other has lines,
  // and "&Lines" becomes available.
  ASSERT_TRUE(mapData->addObject(mapData->getDataLineType("Sonar"), new OvQLineData(), true, true));
  // Two of the five types get an entry: "Wall" and "Forbidden" are map data that can be switched.
  // ALWAYS_ON and ALWAYS_OFF leave nothing to switch, and "Goal" is not map data.
  registerItemType(QStringLiteral("Wall"), OvQMapPrototypeMgr::DEFAULT_ON, true);
  registerItemType(QStringLiteral("Boundary"), OvQMapPrototypeMgr::ALWAYS_ON, true);
  registerItemType(QStringLiteral("Hidden"), OvQMapPrototypeMgr::ALWAYS_OFF, true);
  registerItemType(QStringLiteral("Goal"), OvQMapPrototypeMgr::DEFAULT_OFF, false);
  registerItemType(QStringLiteral("Forbidden"), OvQMapPrototypeMgr::DEFAULT_OFF, true);
  const QStringList opened = openDataMenu(menu);
  // Guards the mid(2) below, which skips the two leading scan entries.
  ASSERT_GE(opened.size(), 2);
  EXPECT_EQ(opened.mid(2), (QStringList{"-", "&Points", "&Lines", "Points &and Lines", "-", "Wall Kind Items",
                                        "Forbidden Kind Items"}));
  // Two scan entries plus the seven compared above.
  EXPECT_EQ(opened.size(), 9);

  // Without a view there is nothing to show.
  viewOwner.reset();
  // Tells the set that no map window is active any more, after the window itself has gone. The
  // submenu still exists, so the empty list comes from refilling it and not from the helper's
  // marker.
  mapActions->handleWindowActivated(nullptr);
  EXPECT_EQ(openDataMenu(menu), QStringList());
}

} // namespace
