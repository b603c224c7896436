/*
 * Checks a toolkit that answers on behalf of a group of member robots while they start up. A test
 * builds members that register themselves in OvQEnv, sets what they will answer, adds their ids
 * with addRobot() and compares the toolkit's answers with theirs. Most checks turn on
 * setInit(true): before it, answers are gathered from the members; after it, availability stays
 * fixed while enabled state and handed-out objects still follow the members present. Members leave
 * either through the environment's notice or by being deleted unannounced. The fixture owns
 * members and toolkit and takes them down in a fixed order.
 */
#include "OvQRobotUnionStartupToolkit.h"

#include "OvConfig.h"
#include "OvQAudioData.h"
#include "OvQCameraCollectionData.h"
#include "OvQCameraData.h"
#include "InertConfigData.h"
#include "OvQEnv.h"
#include "OvQLineData.h"
#include "OvQMapPolyLine.h"
#include "OvQMapRobotPrototypeMgr.h"
#include "OvQRobotAuxTextData.h"
#include "OvQRobotAuxTextProducer.h"
#include "OvQRobotCommander.h"
#include "OvQRobotData.h"
#include "OvQRobotStatusData.h"
#include "OvQRobotUnionStartupCameraCollectionData.h"
#include "OvQRobotUnionStartupCommander.h"
#include "OvQTaskListData.h"

#include "FakeProducer.h"
#include "QtMessageCapture.h"
#include "QtWaitFor.h"
#include "ToolkitTestSupport.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>

#include <map>
#include <memory>
#include <set>
#include <vector>

namespace {

/// A member robot's commander: the commands it offers and enables are set
/// by the test, and every send is counted.
class MemberCommander : public OvQRobotCommander
{
public:
  using OvQRobotCommander::OvQRobotCommander;
  // Availability and enabled state come from two independent sets, so a test can enable a command
  // the member does not offer, as is done with command 4 below.
  bool isCommandAvailable(int id) override { return myAvailable.count(id) != 0; }
  bool isCommandEnabled(int id) override { return myEnabled.count(id) != 0; }
  bool isCameraCommandAvailable(int id, const QString &camera) override
  {
    // Id and camera must match as a pair: with {9, "front"} in the set, command 9 on another
    // camera is refused.
    return myCameraCommands.count(std::make_pair(id, camera)) != 0;
  }
  // The increment counts the call and its result is above zero, so a send that reached a member
  // would raise the count and also report success.
  bool sendCommand(int) override { return ++mySends > 0; }
  bool sendCommand(int, int) override { return ++mySends > 0; }
  bool sendCommand(int, const QString &) override { return ++mySends > 0; }
  bool sendCameraCommand(int, const QString &) override { return ++mySends > 0; }
  bool sendCameraCommand(int, const QString &, int) override { return ++mySends > 0; }

  std::set<int> myAvailable;
  std::set<int> myEnabled;
  std::set<std::pair<int, QString>> myCameraCommands;
  int mySends = 0;
};

// Both flags are read at the moment of the call. Clearing one after the toolkit is initialized
// therefore shows whether the toolkit kept the earlier answer or asks again.
class MemberAudio : public OvQAudioData
{
public:
  using OvQAudioData::OvQAudioData;
  bool canListen() override { return myListen; }
  bool canTalk() override { return myTalk; }
  bool myListen = false;
  bool myTalk = false;
};

// A configuration source whose isEmpty() answer and content are settled together in the
// constructor, so an empty one holds no OvConfig.
class MemberConfig : public InertConfigData
{
public:
  MemberConfig(int robotId, bool isEmpty) : InertConfigData(robotId), myIsEmpty(isEmpty)
  {
    // Without this object getConfig() returns null for whatever is asked, which the test of an
    // empty snapshot relies on.
    if (!isEmpty)
      myConfig = std::make_unique<OvConfig>();
  }
  bool isEmpty() override { return myIsEmpty; }
  // The argument is ignored: each kind of configuration yields the same object, so comparing with
  // getConfig(0) covers the server configuration too.
  OvConfig *getConfig(int) override { return myConfig.get(); }
  // Just one action is available, so a copy can be checked on both sides of it: 0 and 2 must be
  // refused, 1 accepted.
  bool isActionAvailable(int action) override { return action == 1; }
  bool isSectionEditable() override { return true; }

  bool myIsEmpty;
  std::unique_ptr<OvConfig> myConfig;
};

/// A member robot's cameras: those named with camera data have it, made
/// at once and owned here.
class MemberCameras : public OvQCameraCollectionData
{
public:
  explicit MemberCameras(int robotId) : OvQCameraCollectionData(robotId, nullptr) {}
  using OvQCameraCollectionData::addCamera;

  // Lists the camera in the base collection and adds its commands there, then creates camera data
  // if asked to. Returns that data, still owned here, or null for a camera without data. Declaring
  // this overload would hide the base's addCamera(), hence the using-declaration above.
  OvQCameraData *addCamera(const QString &name, bool hasData,
                           const QStringList &commands = QStringList())
  {
    // The upper-case name serves as display name, so a test can tell the two apart: camera "d"
    // must be shown as "D".
    OvQCameraCollectionData::addCamera(name, QString(), name.toUpper(), QString());
    for (const QString &command : commands)
      addCommand(name, command, command, 0);
    if (!hasData)
      return nullptr;
    // Adding the same name with data again destroys the earlier data object, and pointers handed
    // out for it become invalid.
    myCameraData[name] = std::make_unique<OvQCameraData>(robotId(), name);
    return myCameraData[name].get();
  }
  OvQCameraData *getCameraData(const QString &name) override
  {
    // Uses find() because operator[] would insert a null entry for each unknown camera that is
    // asked for.
    auto found = myCameraData.find(name);
    return found != myCameraData.end() ? found->second.get() : nullptr;
  }

  std::map<QString, std::unique_ptr<OvQCameraData>> myCameraData;
};

/// A member robot: an initialized toolkit in the environment's registry
/// whose data types, drawings, commander and data objects the test sets.
/// The toolkit owns its data objects and commander, as a networked toolkit
/// does.
class Member : public TestRobotToolkit
{
public:
  // Takes the next id from the environment and builds the commander and data objects with it.
  // Registration comes last, so whoever looks the member up by id finds it complete and
  // initialized.
  Member(const QString &name, OvQRobotAuxTextProducer *textProducer)
    : TestRobotToolkit(OvQEnv::getIt()->getNextRobotId(), name)
  {
    // The same object is kept under two pointer types: the base pointer is what the toolkit hands
    // out, the typed one lets tests reach the sets without a cast. The audio data below is held
    // the same way.
    myCommanderOf = new MemberCommander(robotId());
    myRobotCommander = myCommanderOf;
    myRobotData = new OvQRobotData(robotId(), nullptr);
    myRobotStatusData = new OvQRobotStatusData(robotId(), nullptr);
    myAudioOf = new MemberAudio(robotId());
    myAudioData = myAudioOf;
    myTaskListData = new OvQTaskListData(robotId(), nullptr);
    myAuxTextData = new OvQRobotAuxTextData(robotId(), textProducer);
    setInit(true);
    OvQRobotToolkit::setIt(this);
  }
  ~Member() override
  {
    // shutDown() may already have taken this member out of the registry, so it is removed only if
    // its id still leads to this object.
    if (OvQEnv::getIt()->getToolkit(robotId()) == this)
      OvQEnv::getIt()->removeToolkit(robotId());
  }

  bool dataExists(const QString &name) override { return myDataTypes.contains(name); }
  QStringList getAuxDataNames() override { return myAuxNames; }
  OvQAudioData *getAudioData() override { return myAudioData; }
  OvQRobotCommander *getRobotCommander() override { return myRobotCommander; }
  OvQConfigData *getConfigData() override { return myConfigData; }

  void setConfig(bool isEmpty) { myConfigData = new MemberConfig(robotId(), isEmpty); }
  // Creates the collection on first use, so a bare call gives the member a collection without
  // cameras. The cast is valid only as long as the collection is created here and nowhere else;
  // one of another type in that field would break it.
  MemberCameras *cameras()
  {
    if (myCameraCollectionData == nullptr)
      myCameraCollectionData = new MemberCameras(robotId());
    return static_cast<MemberCameras *>(myCameraCollectionData);
  }
  // Gives the member this many custom texts. The labels are all alike because the tests compare
  // only how many texts a member has; a count of 0 sets no label.
  void setTexts(int count)
  {
    myAuxTextData->setCount(count);
    for (int i = 0; i < count; ++i)
      myAuxTextData->setLabel(i, "label");
  }

  QStringList myDataTypes;
  QStringList myAuxNames;
  MemberCommander *myCommanderOf;
  MemberAudio *myAudioOf;
};

// Owns the members and the toolkit under test. Both are created on request, so a test can prepare
// its members before the toolkit exists.
class StartupToolkitTest : public ::testing::Test
{
protected:
  void TearDown() override
  {
    // The toolkit goes first, so that it does not outlive the members it refers to. Events are
    // processed last, so that work posted by these destructors does not run into the next test.
    myStartup.reset();
    myMembers.clear();
    processPostedEvents();
  }

  // Creates and registers a member but does not add it to the toolkit under test; that takes an
  // explicit addRobot(). The returned pointer stays valid when the vector grows, since the vector
  // holds owning pointers and not the members themselves.
  Member *addMember(const QString &name)
  {
    myMembers.push_back(std::make_unique<Member>(name, &myTextProducer));
    return myMembers.back().get();
  }

  // Builds the toolkit on the first call and returns the same one until myStartup is reset.
  OvQRobotUnionStartupToolkit *startup()
  {
    if (!myStartup)
      myStartup = std::make_unique<OvQRobotUnionStartupToolkit>(OvQEnv::getIt()->getNextRobotId());
    return myStartup.get();
  }

  /// The environment reports the member's toolkit as shut down.
  void shutDown(Member *member) { OvQEnv::getIt()->removeToolkit(member->robotId()); }

  // Declared before the members because they keep its address: fields are destroyed in reverse
  // order, so the producer outlives them.
  CountingProducer<OvQRobotAuxTextProducer> myTextProducer;
  std::vector<std::unique_ptr<Member>> myMembers;
  std::unique_ptr<OvQRobotUnionStartupToolkit> myStartup;
};

} // namespace

TEST_F(StartupToolkitTest, WithoutMembersEverythingIsEmpty)
{
  // Its data objects have no producer by design: nothing to report.
  QtMessageCapture messages;
  // The message capture already runs when startup() constructs the toolkit, so assertions reported
  // during construction are seen too.
  OvQRobotUnionStartupToolkit *toolkit = startup();
  EXPECT_FALSE(messages.contains(QStringLiteral("ASSERT:")));
  EXPECT_EQ(toolkit->robotName(), QStringLiteral("Start-up"));
  EXPECT_FALSE(toolkit->dataExists(QStringLiteral("robotData")));
  EXPECT_FALSE(toolkit->dataExists(QString()));
  // 0 stands for having no central server among the members.
  EXPECT_EQ(toolkit->centralServerRobotId(), 0);
  EXPECT_TRUE(toolkit->getAuxDataNames().isEmpty());
  EXPECT_EQ(toolkit->getAuxTextData(), nullptr);
  EXPECT_FALSE(toolkit->hasAuxTextData());
  EXPECT_EQ(toolkit->getTaskListData(), nullptr);
  EXPECT_EQ(toolkit->getMapData(), nullptr);
  EXPECT_EQ(toolkit->getConfigData(), nullptr);
  EXPECT_EQ(toolkit->getServerConfigData(), nullptr);
  EXPECT_EQ(toolkit->getRobotProducer(), nullptr);
  // Unlike the task list, text and configuration answers above, these objects exist without any
  // member, so callers get a usable object from the start.
  EXPECT_NE(toolkit->getRobotData(), nullptr);
  EXPECT_NE(toolkit->getAudioData(), nullptr);
  EXPECT_NE(toolkit->getRobotStatusData(), nullptr);
  ASSERT_NE(toolkit->getPrototypeMgr(), nullptr);
  EXPECT_EQ(toolkit->getPrototypeMgr()->robotId(), toolkit->robotId());
  EXPECT_TRUE(toolkit->getPrototypeMgr()->registeredTypes().isEmpty());
  // A drawing type that no member knows is answered as ALWAYS_OFF.
  EXPECT_EQ(toolkit->getPrototypeMgr()->visibility(QStringLiteral("laser")),
            OvQMapPrototypeMgr::ALWAYS_OFF);
  ASSERT_NE(toolkit->getRobotCommander(), nullptr);
  for (int id = 0; id < OvQRobotCommander::COMMAND_COUNT; ++id)
  {
    EXPECT_FALSE(toolkit->getRobotCommander()->isCommandAvailable(id));
    EXPECT_FALSE(toolkit->getRobotCommander()->isCommandEnabled(id));
  }
  // With no members, init() leaves the toolkit neither connected nor initialized; the tests below
  // reach the initialized state through setInit(true).
  toolkit->init();
  EXPECT_FALSE(toolkit->isConnected());
  EXPECT_FALSE(toolkit->isInitialized());
}

// Gives each answer a known source among two members, asks some questions early, initializes, and
// then changes or removes every source. What still holds afterwards must have been stored by the
// toolkit.
TEST_F(StartupToolkitTest, AnswersAreTheMembersUnionAndFreezeAtSetInit)
{
  Member *first = addMember(QStringLiteral("One"));
  Member *second = addMember(QStringLiteral("Two"));
  first->myDataTypes << QStringLiteral("robotData") << QStringLiteral("mapData");
  second->myDataTypes << QStringLiteral("cameraData");
  first->myAuxNames << QStringLiteral("Obstacles") << QStringLiteral("Sensors");
  second->myAuxNames << QStringLiteral("Sensors") << QStringLiteral("Laser");
  first->myCommanderOf->myAvailable = {1, 5};
  second->myCommanderOf->myAvailable = {7};
  first->myAudioOf->myListen = true;
  second->myAudioOf->myTalk = true;
  first->getRobotData()->setHasTemperature(true);
  // The final true is what the union later reports as hasLatVelocity().
  second->getRobotData()->setPhysicalInfo("", "", -1, -1, -1, true);
  second->getRobotStatusData()->setStatusAvailable(3, true);

  OvQRobotUnionStartupToolkit *toolkit = startup();
  toolkit->addRobot(first->robotId());
  toolkit->addRobot(second->robotId());
  EXPECT_EQ(toolkit->getMemberIds(), QList<int>({first->robotId(), second->robotId()}));

  // Gathering: asked before initialization.
  EXPECT_TRUE(toolkit->dataExists(QStringLiteral("robotData")));
  EXPECT_TRUE(toolkit->dataExists(QStringLiteral("cameraData")));
  // Names are joined in member order and listed once: {Obstacles, Sensors} and {Sensors, Laser}
  // give {Obstacles, Sensors, Laser}.
  EXPECT_EQ(toolkit->getAuxDataNames(),
            QStringList({QStringLiteral("Obstacles"), QStringLiteral("Sensors"), QStringLiteral("Laser")}));
  EXPECT_TRUE(toolkit->getAudioData()->canListen());
  EXPECT_TRUE(toolkit->getRobotCommander()->isCommandAvailable(7));
  // Asked while no member has texts, so the stored answer is false and must stay false after the
  // first member receives two texts below.
  EXPECT_FALSE(toolkit->hasAuxTextData());

  // The spy must exist before setInit(), and the count is read after event processing so that an
  // emission delivered through the event queue is included.
  QSignalSpy initialized(toolkit, SIGNAL(initialized()));
  toolkit->setInit(true);
  processPostedEvents();
  EXPECT_EQ(initialized.count(), 1);

  // What the members change now, or whoever leaves, changes nothing.
  first->myDataTypes.clear();
  second->myDataTypes.clear();
  first->myAuxNames << QStringLiteral("Late");
  first->myCommanderOf->myAvailable.clear();
  second->myAudioOf->myTalk = false;
  first->setTexts(2);
  // The second member was the only source of cameraData, command 7, talking and status 3, so those
  // answers can no longer come from a live member.
  shutDown(second);
  EXPECT_EQ(toolkit->getMemberIds(), QList<int>({first->robotId()}));

  EXPECT_TRUE(toolkit->dataExists(QStringLiteral("robotData")));
  EXPECT_TRUE(toolkit->dataExists(QStringLiteral("cameraData")));
  // Never asked while gathering.
  EXPECT_FALSE(toolkit->dataExists(QStringLiteral("mapData")));
  EXPECT_EQ(toolkit->getAuxDataNames(),
            QStringList({QStringLiteral("Obstacles"), QStringLiteral("Sensors"), QStringLiteral("Laser")}));
  OvQRobotCommander *commander = toolkit->getRobotCommander();
  // Command 7 was asked while gathering, 1 and 5 were not, yet all three remain although the first
  // member's set is now empty. Command ids are thus collected for the whole range by the time of
  // setInit(), whereas a data type such as mapData is remembered only if it was asked for.
  for (int id = 0; id < OvQRobotCommander::COMMAND_COUNT; ++id)
    EXPECT_EQ(commander->isCommandAvailable(id), id == 1 || id == 5 || id == 7) << "command " << id;
  // The ids just outside the range at both ends must be refused and not looked up.
  EXPECT_FALSE(commander->isCommandAvailable(OvQRobotCommander::COMMAND_COUNT));
  EXPECT_FALSE(commander->isCommandAvailable(-1));
  EXPECT_TRUE(toolkit->getAudioData()->canListen());
  // Talking was not asked about before setInit() either. It still holds after the second member
  // lost it and left, so the audio abilities are collected at initialization as well.
  EXPECT_TRUE(toolkit->getAudioData()->canTalk());
  EXPECT_FALSE(toolkit->getAudioData()->canSetVolume());
  EXPECT_TRUE(toolkit->getRobotData()->hasTemperature());
  EXPECT_TRUE(toolkit->getRobotData()->hasLatVelocity());
  // The union says that a temperature exists somewhere but carries no reading of its own.
  EXPECT_EQ(toolkit->getRobotData()->getTemperature(), OvQRobotData::NO_TEMPERATURE);
  EXPECT_TRUE(toolkit->getRobotStatusData()->isStatusAvailable(3));
  EXPECT_FALSE(toolkit->getRobotStatusData()->isStatusAvailable(4));
  // Whether there is custom text is fixed too; the texts themselves are
  // handed out as the members have them.
  EXPECT_FALSE(toolkit->hasAuxTextData());
  // The object is still looked up among the members. The first one now has two texts, so it is
  // found here although hasAuxTextData() keeps saying false.
  EXPECT_EQ(toolkit->getAuxTextData(), first->getAuxTextData());
}

// The counterpart of the frozen answers: enabled state, camera commands and the task list are
// taken from the members present, even after initialization.
TEST_F(StartupToolkitTest, EnabledStateAndObjectsFollowTheMembersPresent)
{
  Member *first = addMember(QStringLiteral("One"));
  Member *second = addMember(QStringLiteral("Two"));
  // Only the second member enables the command, so a true answer shows that the search goes on
  // past a first member that refuses.
  second->myCommanderOf->myEnabled = {4};
  second->myCommanderOf->myCameraCommands = {{9, QStringLiteral("front")}};
  OvQRobotUnionStartupToolkit *toolkit = startup();
  toolkit->addRobot(first->robotId());
  toolkit->addRobot(second->robotId());
  toolkit->setInit(true);
  EXPECT_EQ(toolkit->getTaskListData(), first->getTaskListData());
  EXPECT_TRUE(toolkit->getRobotCommander()->isCommandEnabled(4));
  EXPECT_TRUE(toolkit->getRobotCommander()->isCameraCommandAvailable(9, QStringLiteral("front")));

  shutDown(first);
  // The first member present supplies the task list, so it passes from the first to the second and
  // becomes null when nobody is left.
  EXPECT_EQ(toolkit->getTaskListData(), second->getTaskListData());
  shutDown(second);
  EXPECT_EQ(toolkit->getTaskListData(), nullptr);
  EXPECT_FALSE(toolkit->getRobotCommander()->isCommandEnabled(4));
  EXPECT_FALSE(toolkit->getRobotCommander()->isCameraCommandAvailable(9, QStringLiteral("front")));
  EXPECT_TRUE(toolkit->getMemberIds().isEmpty());
}

// The stranger is registered in the environment but was not added to the toolkit, so the notice of
// its removal must be matched against the member ids before anything is dropped.
TEST_F(StartupToolkitTest, ShutdownOfANonMemberChangesNothing)
{
  Member *member = addMember(QStringLiteral("One"));
  Member *stranger = addMember(QStringLiteral("Stranger"));
  OvQRobotUnionStartupToolkit *toolkit = startup();
  toolkit->addRobot(member->robotId());
  shutDown(stranger);
  EXPECT_EQ(toolkit->getMemberIds(), QList<int>({member->robotId()}));
}

TEST_F(StartupToolkitTest, MemberDeletedWithoutShutdownNoticeIsSkipped)
{
  Member *first = addMember(QStringLiteral("One"));
  Member *second = addMember(QStringLiteral("Two"));
  // Each member enables a different command, so the checks below can tell a skipped member from
  // one that still answers.
  first->myCommanderOf->myEnabled = {2};
  second->myCommanderOf->myEnabled = {3};
  second->getRobotStatusData()->setStatusAvailable(5, true);
  OvQRobotUnionStartupToolkit *toolkit = startup();
  toolkit->addRobot(first->robotId());
  toolkit->addRobot(second->robotId());

  // As during the environment's shutdown: the member goes, its data and
  // commander with it, and the start-up toolkit is not told.
  QObject::disconnect(OvQEnv::getIt(), nullptr, toolkit, nullptr);
  QtMessageCapture messages;
  // A QPointer turns null when its object is destroyed. The assertion below uses it to make sure
  // that the commander is really gone before the toolkit is asked anything.
  QPointer<OvQRobotCommander> goneCommander = first->myCommanderOf;
  // Only the slot is emptied; the vector keeps its size, and the second member stays where it is.
  myMembers.front().reset();
  // Objects released with deleteLater() die only when their DeferredDelete event is delivered,
  // which is forced here as no event loop is running.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  ASSERT_TRUE(goneCommander.isNull());

  EXPECT_EQ(toolkit->getMemberIds(), QList<int>({second->robotId()}));
  EXPECT_EQ(toolkit->getTaskListData(), second->getTaskListData());
  EXPECT_FALSE(toolkit->getRobotCommander()->isCommandEnabled(2));
  EXPECT_TRUE(toolkit->getRobotCommander()->isCommandEnabled(3));
  EXPECT_TRUE(toolkit->getRobotStatusData()->isStatusAvailable(5));
  EXPECT_EQ(toolkit->centralServerRobotId(), 0);
  // Initialization collects answers from the members again, so it too must pass over the deleted
  // one and keep what the survivor reports.
  toolkit->setInit(true);
  EXPECT_TRUE(toolkit->getRobotStatusData()->isStatusAvailable(5));
}

// The command is both available and enabled at the member, so a refusal cannot be put down to the
// command itself. Each of the five send overloads must return false, reach no member and announce
// no completion.
TEST_F(StartupToolkitTest, CommanderNeverSends)
{
  Member *member = addMember(QStringLiteral("One"));
  member->myCommanderOf->myAvailable = {1};
  member->myCommanderOf->myEnabled = {1};
  OvQRobotUnionStartupToolkit *toolkit = startup();
  toolkit->addRobot(member->robotId());
  OvQRobotCommander *commander = toolkit->getRobotCommander();
  QSignalSpy completed(commander, SIGNAL(commandComplete(int, bool)));
  EXPECT_FALSE(commander->sendCommand(1));
  EXPECT_FALSE(commander->sendCommand(1, 3));
  EXPECT_FALSE(commander->sendCommand(1, QStringLiteral("text")));
  EXPECT_FALSE(commander->sendCameraCommand(1, QStringLiteral("front")));
  EXPECT_FALSE(commander->sendCameraCommand(1, QStringLiteral("front"), 2));
  // Lets queued work run before the counts are read; otherwise a send or completion that was
  // merely posted would go unnoticed.
  processPostedEvents();
  EXPECT_EQ(member->myCommanderOf->mySends, 0);
  EXPECT_EQ(completed.count(), 0);
}

// Both members define "dance" with different texts and parameter needs, and only the second
// defines "sing". The first member added decides for the shared command, so "dance" needs no
// parameter, while "sing" keeps the second member's settings.
TEST_F(StartupToolkitTest, CustomCommandsKeepTheFirstMembersDescription)
{
  Member *first = addMember(QStringLiteral("One"));
  Member *second = addMember(QStringLiteral("Two"));
  first->myCommanderOf->addCustomCommand(QStringLiteral("dance"), QStringLiteral("first"), false);
  second->myCommanderOf->addCustomCommand(QStringLiteral("dance"), QStringLiteral("second"), true);
  second->myCommanderOf->addCustomCommand(QStringLiteral("sing"), QStringLiteral("loud"), true);
  OvQRobotUnionStartupToolkit *toolkit = startup();
  toolkit->addRobot(first->robotId());
  toolkit->addRobot(second->robotId());
  OvQRobotCommander *commander = toolkit->getRobotCommander();
  EXPECT_EQ(commander->customCommands(), QStringList({QStringLiteral("dance"), QStringLiteral("sing")}));
  EXPECT_EQ(commander->commandDescription(QStringLiteral("dance")), QStringLiteral("first"));
  EXPECT_FALSE(commander->isParamRequired(QStringLiteral("dance")));
  EXPECT_TRUE(commander->isParamRequired(QStringLiteral("sing")));
  shutDown(first);
  // The second member also defines "dance", so the command must remain valid after the first one
  // leaves.
  EXPECT_TRUE(commander->isCommandValid(QStringLiteral("dance")));
}

TEST_F(StartupToolkitTest, AddRobotRefusesOwnUnknownAndDuplicateIdsAndIgnoresUninitialized)
{
  Member *member = addMember(QStringLiteral("One"));
  Member *pending = addMember(QStringLiteral("Pending"));
  // Undoes the initialization done by the constructor. The member stays registered, so the toolkit
  // can find it by id and has to notice its state.
  pending->setInit(false);
  OvQRobotUnionStartupToolkit *toolkit = startup();
  QtMessageCapture messages;
  toolkit->addRobot(toolkit->robotId());
  // The toolkit's assertions arrive as messages and the test continues. The expected text repeats
  // the asserted condition literally, so rewording that condition in the toolkit breaks this
  // check.
  EXPECT_TRUE(messages.contains(QStringLiteral("ASSERT: \"aRobotId != robotId()\"")));
  // A freshly drawn id has no toolkit registered under it.
  toolkit->addRobot(OvQEnv::getIt()->getNextRobotId());
  EXPECT_TRUE(messages.contains(QStringLiteral("ASSERT: \"newToolkit != NULL\"")));
  // Drops the two reports above, so that the next check covers the uninitialized member alone: it
  // is passed over without a warning.
  messages.clear();
  toolkit->addRobot(pending->robotId());
  EXPECT_TRUE(messages.messages(QtWarningMsg).isEmpty());
  toolkit->addRobot(member->robotId());
  // The second call with the same id is the duplicate. It is reported and must not list the member
  // twice.
  toolkit->addRobot(member->robotId());
  EXPECT_TRUE(messages.contains(
      QStringLiteral("ASSERT: \"(toolkit != NULL) && (toolkit->robotId() != aRobotId)\"")));
  EXPECT_EQ(toolkit->getMemberIds(), QList<int>({member->robotId()}));
}

// The empty configuration is added first, so choosing the other one shows that emptiness counts
// before member order.
TEST_F(StartupToolkitTest, ConfigDataIsTheMembersUntilInitThenASnapshot)
{
  Member *empty = addMember(QStringLiteral("Empty"));
  Member *full = addMember(QStringLiteral("Full"));
  empty->setConfig(true);
  full->setConfig(false);
  OvQRobotUnionStartupToolkit *toolkit = startup();
  toolkit->addRobot(empty->robotId());
  toolkit->addRobot(full->robotId());
  // The first non-empty one is chosen and handed out as it is.
  EXPECT_EQ(toolkit->getConfigData(), full->getConfigData());
  toolkit->setInit(true);
  OvQConfigData *snapshot = toolkit->getConfigData();
  ASSERT_NE(snapshot, nullptr);
  // After initialization the answer is a separate object, no longer the member's own.
  EXPECT_NE(snapshot, full->getConfigData());
  EXPECT_FALSE(snapshot->isEmpty());
  ASSERT_NE(snapshot->getConfig(OvQConfigData::USER_CONFIG), nullptr);
  // The configuration inside is a copy too: sharing the member's OvConfig would leave the snapshot
  // with a dangling pointer once the member is deleted.
  EXPECT_NE(snapshot->getConfig(OvQConfigData::SERVER_CONFIG), full->getConfigData()->getConfig(0));
  // The actions are copied as the member answered them: 1 is available, its neighbours 0 and 2 are
  // not.
  EXPECT_FALSE(snapshot->isActionAvailable(0));
  EXPECT_TRUE(snapshot->isActionAvailable(1));
  EXPECT_FALSE(snapshot->isActionAvailable(2));
  EXPECT_TRUE(snapshot->isSectionEditable());
  EXPECT_TRUE(snapshot->isSectionEditable(QStringLiteral("Any")));
  // The snapshot refuses to save.
  EXPECT_FALSE(snapshot->save());
  // Never asked before initialization: none.
  EXPECT_EQ(toolkit->getServerConfigData(), nullptr);
}

// With nothing better to choose, the empty configuration is handed out as it is. Its snapshot is a
// real object that reports being empty, so callers must still expect getConfig() to return null.
TEST_F(StartupToolkitTest, SnapshotOfAnEmptyConfigurationHoldsNone)
{
  Member *empty = addMember(QStringLiteral("Empty"));
  empty->setConfig(true);
  OvQRobotUnionStartupToolkit *toolkit = startup();
  toolkit->addRobot(empty->robotId());
  EXPECT_EQ(toolkit->getConfigData(), empty->getConfigData());
  toolkit->setInit(true);
  ASSERT_NE(toolkit->getConfigData(), nullptr);
  EXPECT_EQ(toolkit->getConfigData()->getConfig(0), nullptr);
  EXPECT_TRUE(toolkit->getConfigData()->isEmpty());
}

TEST_F(StartupToolkitTest, CustomTextComesFromTheMemberWithMostTexts)
{
  struct Case
  {
    int firstCount;
    int secondCount;
    int expected; // 0 none, 1 first, 2 second
  };
  // A tie such as 3 and 3 goes to the first member, 2 and 5 to the second. With 0 and 0 there is
  // no text object at all, although both members have one, and 0 and 1 shows that a single text is
  // enough.
  const Case cases[] = {{3, 3, 1}, {2, 5, 2}, {0, 0, 0}, {0, 1, 2}};
  for (const Case &texts : cases)
  {
    SCOPED_TRACE(testing::Message() << texts.firstCount << " and " << texts.secondCount);
    // Each case needs a new toolkit, as startup() would otherwise return the previous one. The
    // order is the same as in TearDown(): toolkit before members.
    myStartup.reset();
    myMembers.clear();
    Member *first = addMember(QStringLiteral("One"));
    Member *second = addMember(QStringLiteral("Two"));
    first->setTexts(texts.firstCount);
    second->setTexts(texts.secondCount);
    OvQRobotUnionStartupToolkit *toolkit = startup();
    toolkit->addRobot(first->robotId());
    toolkit->addRobot(second->robotId());
    OvQRobotAuxTextData *expected = texts.expected == 0 ? nullptr
                                    : texts.expected == 1 ? first->getAuxTextData()
                                                          : second->getAuxTextData();
    EXPECT_EQ(toolkit->getAuxTextData(), expected);
    EXPECT_EQ(toolkit->hasAuxTextData(), expected != nullptr);
  }
}

// The toolkit is not initialized here, so the answer may still change: 0 with the plain member
// alone, then the id of the central one once it is added.
TEST_F(StartupToolkitTest, CentralServerIdIsTheFirstCentralMembers)
{
  Member *plain = addMember(QStringLiteral("Plain"));
  Member *central = addMember(QStringLiteral("Central"));
  central->setCentralServer(true);
  OvQRobotUnionStartupToolkit *toolkit = startup();
  toolkit->addRobot(plain->robotId());
  EXPECT_EQ(toolkit->centralServerRobotId(), 0);
  toolkit->addRobot(central->robotId());
  EXPECT_EQ(toolkit->centralServerRobotId(), central->robotId());
}

// Uses the commander on its own, without a toolkit or members. Initialization works in one
// direction only, and the return value of setInit() tells whether the request was accepted.
TEST(OvQRobotUnionStartupCommander, AvailabilityOutsideTheCommandIdsIsNeverRemembered)
{
  OvQRobotUnionStartupCommander commander(OvQEnv::getIt()->getNextRobotId());
  EXPECT_FALSE(commander.isInitialized());
  EXPECT_TRUE(commander.setInit(true));
  EXPECT_TRUE(commander.isInitialized());
  // No way back.
  EXPECT_FALSE(commander.setInit(false));
  EXPECT_TRUE(commander.isInitialized());
  EXPECT_FALSE(commander.isCommandAvailable(OvQRobotCommander::COMMAND_COUNT + 3));
}

// The first member has a without data and b with data; the second has c and a with data and d
// without.
TEST_F(StartupToolkitTest, CameraListIsRebuiltWithCamerasThatHaveDataFirst)
{
  Member *first = addMember(QStringLiteral("One"));
  Member *second = addMember(QStringLiteral("Two"));
  first->cameras()->addCamera(QStringLiteral("a"), false);
  first->cameras()->addCamera(QStringLiteral("b"), true);
  second->cameras()->addCamera(QStringLiteral("c"), true);
  second->cameras()->addCamera(QStringLiteral("d"), false);
  second->cameras()->addCamera(QStringLiteral("a"), true);
  OvQRobotUnionStartupToolkit *toolkit = startup();
  // Fetched once, before there are members, and used throughout: addRobot() updates this same
  // object, so holders of the pointer see the new list.
  OvQCameraCollectionData *cameras = toolkit->getCameraCollectionData();
  ASSERT_NE(cameras, nullptr);
  EXPECT_TRUE(cameras->isEmpty());

  toolkit->addRobot(first->robotId());
  // With one member the list keeps that member's order, although a has no data here.
  EXPECT_EQ(cameras->getCameraNames(), QStringList({"a", "b"}));
  toolkit->addRobot(second->robotId());
  // The second member brings data for a, so b, a and c all have data at some member and precede d,
  // which has none anywhere. Camera a is listed once although both members have it.
  EXPECT_EQ(cameras->getCameraNames(), QStringList({"b", "a", "c", "d"}));
  EXPECT_EQ(cameras->getDisplayName(QStringLiteral("d")), QStringLiteral("D"));
  // Camera a has data only at the second member.
  EXPECT_EQ(toolkit->getCameraData(QStringLiteral("a")), second->cameras()->getCameraData("a"));

  shutDown(first);
  // The list is not rebuilt when a member leaves: b stays although only the first member had it.
  EXPECT_EQ(cameras->getCameraNames(), QStringList({"b", "a", "c", "d"}));
}

TEST_F(StartupToolkitTest, MembersWithoutCamerasGiveAnEmptyList)
{
  Member *first = addMember(QStringLiteral("One"));
  Member *second = addMember(QStringLiteral("Two"));
  // The call creates the collection, so these members have one without cameras, which is a
  // different case from having no collection.
  first->cameras();
  second->cameras();
  OvQRobotUnionStartupToolkit *toolkit = startup();
  toolkit->addRobot(first->robotId());
  toolkit->addRobot(second->robotId());
  EXPECT_TRUE(toolkit->getCameraCollectionData()->isEmpty());
  EXPECT_TRUE(toolkit->getCameraCollectionData()->getCameraNames().isEmpty());
}

TEST_F(StartupToolkitTest, CameraDataPrefersTheMostCompleteCamera)
{
  Member *first = addMember(QStringLiteral("One"));
  Member *second = addMember(QStringLiteral("Two"));
  first->cameras()->addCamera(QStringLiteral("front"), true);
  OvQCameraData *complete = second->cameras()->addCamera(QStringLiteral("front"), true);
  // Gives the second member's camera ranges and modes, which the first member's camera lacks. It
  // must be preferred even though the first member comes earlier.
  complete->setCameraInfo(-90, 90, -30, 30, 0, 100, true);
  complete->setCameraModeList(QStringList({QStringLiteral("day")}));
  OvQRobotUnionStartupToolkit *toolkit = startup();
  toolkit->addRobot(first->robotId());
  toolkit->addRobot(second->robotId());
  EXPECT_EQ(toolkit->getCameraCollectionData()->getCameraData(QStringLiteral("front")), complete);
  complete->setUsable(false);
  first->cameras()->getCameraData(QStringLiteral("front"))->setUsable(false);
  // Neither is complete now; the one with ranges and modes still has some.
  EXPECT_EQ(toolkit->getCameraCollectionData()->getCameraData(QStringLiteral("front")), complete);
}

TEST_F(StartupToolkitTest, CameraCommandsAskedBeforeInitStayAfterTheMemberLeaves)
{
  Member *first = addMember(QStringLiteral("One"));
  Member *second = addMember(QStringLiteral("Two"));
  // Both members know "zoom" for the same camera but only the second knows "focus", which shows
  // whose commands are remembered.
  first->cameras()->addCamera(QStringLiteral("front"), true, {QStringLiteral("zoom")});
  second->cameras()->addCamera(QStringLiteral("front"), true,
                               {QStringLiteral("zoom"), QStringLiteral("focus")});
  OvQRobotUnionStartupToolkit *toolkit = startup();
  toolkit->addRobot(first->robotId());
  toolkit->addRobot(second->robotId());
  OvQCameraCollectionData *cameras = toolkit->getCameraCollectionData();
  // Asking before initialization is what makes the toolkit keep this answer after both members
  // have left.
  EXPECT_TRUE(cameras->hasCommand(QStringLiteral("front"), QStringLiteral("zoom")));

  toolkit->setInit(true);
  // The collection completes its initialization on the GUI thread.
  EXPECT_FALSE(cameras->isInitialized());
  processPostedEvents();
  EXPECT_TRUE(cameras->isInitialized());

  shutDown(first);
  shutDown(second);
  EXPECT_TRUE(cameras->hasCommand(QStringLiteral("front"), QStringLiteral("zoom")));
  // Only the first member's commands were asked at initialization.
  EXPECT_FALSE(cameras->hasCommand(QStringLiteral("front"), QStringLiteral("focus")));
  // A default-constructed QString is null, so this call breaks the precondition quoted in the
  // message; it is reported and answered with false.
  QtMessageCapture messages;
  EXPECT_FALSE(cameras->hasCommand(QString(), QStringLiteral("zoom")));
  EXPECT_TRUE(messages.contains(QStringLiteral("!cameraName.isNull() && !command.isNull()")));
}

namespace {

/// Registers a drawing type with the member robot's own prototypes; with
/// an item prototype unless itemless. Answers the item prototype.
OvQMapCoordItem *registerDrawing(Member *member, const char *type, int visibility,
                                 const char *display = "", const char *description = "",
                                 bool itemless = false, bool isMapDataItem = false)
{
  // An itemless type still receives a subject prototype below, so the member lists it but has
  // nothing to draw for it.
  OvQMapCoordItem *item = itemless ? nullptr : new OvQMapPolyLine(nullptr, nullptr, nullptr, 35);
  member->getPrototypeMgr()->registerType(QString::fromLatin1(type), item, new OvQLineData(),
                                          QString::fromLatin1(display), QString(),
                                          QString::fromLatin1(description), visibility,
                                          isMapDataItem, true);
  return item;
}

} // namespace

TEST_F(StartupToolkitTest, PrototypesAreTheMembersAndTheTypeListIsMergedOnce)
{
  Member *first = addMember(QStringLiteral("One"));
  Member *second = addMember(QStringLiteral("Two"));
  Member *late = addMember(QStringLiteral("Late"));
  // Both members know "laser" but differ in visibility, display name and description, so each part
  // of the merged answer can be traced to its source. The returned item is kept to compare by
  // address.
  OvQMapCoordItem *firstLaser = registerDrawing(first, "laser", OvQMapPrototypeMgr::DEFAULT_OFF, "",
                                        "First laser");
  registerDrawing(second, "laser", OvQMapPrototypeMgr::DEFAULT_ON, "Laser", "");
  registerDrawing(second, "sonar", OvQMapPrototypeMgr::ALWAYS_ON, "Sonar");
  registerDrawing(second, "trail", OvQMapPrototypeMgr::ALWAYS_ON, "Trail", "", true);
  // Registered with its member now, but the toolkit learns of it only when that member is added
  // further down.
  registerDrawing(late, "bumpers", OvQMapPrototypeMgr::ALWAYS_ON, "Bumpers");

  OvQRobotUnionStartupToolkit *toolkit = startup();
  toolkit->addRobot(first->robotId());
  toolkit->addRobot(second->robotId());
  OvQMapRobotPrototypeMgr *mgr = toolkit->getPrototypeMgr();
  ASSERT_NE(mgr, nullptr);
  // Every member starts with the robot's default layers.
  const QStringList merged = {QStringLiteral("robot"), QStringLiteral("camera"),
                              QStringLiteral("path"),  QStringLiteral("localization"),
                              QStringLiteral("laser"), QStringLiteral("sonar"),
                              QStringLiteral("trail")};
  // This first request fixes the list: the default layers and laser appear once although both
  // members have them, followed by what the second member adds.
  EXPECT_EQ(mgr->registeredTypes(), merged);

  struct Case
  {
    const char *type;
    int visibility;
    const char *display;
    const char *description;
  };
  const Case cases[] = {
      // The most visible setting of the members that have an item; the
      // first member registered no display name, so it shows the type name.
      {"laser", OvQMapPrototypeMgr::DEFAULT_ON, "laser", "First laser"},
      {"sonar", OvQMapPrototypeMgr::ALWAYS_ON, "Sonar", ""},
      // Known only without an item: no member counts as knowing it.
      {"trail", OvQMapPrototypeMgr::ALWAYS_OFF, "Trail", ""},
      {"unknown", OvQMapPrototypeMgr::ALWAYS_OFF, "", ""},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.type);
    const QString type = QString::fromLatin1(c.type);
    EXPECT_EQ(mgr->visibility(type), c.visibility);
    EXPECT_EQ(mgr->toDisplay(type), QString::fromLatin1(c.display));
    EXPECT_EQ(mgr->description(type), QString::fromLatin1(c.description));
  }
  // The member's own item is handed out, not a copy. Both members have one for laser, and the
  // first is taken.
  EXPECT_EQ(mgr->itemPrototype(QStringLiteral("laser")), firstLaser);
  EXPECT_EQ(mgr->itemPrototype(QStringLiteral("trail")), nullptr);
  // A missing item does not hide the subject prototype, which is still found at the second member.
  EXPECT_EQ(mgr->subjectPrototype(QStringLiteral("trail")),
            second->getPrototypeMgr()->subjectPrototype(QStringLiteral("trail")));

  // A member added later answers, but the type list stays as first merged.
  toolkit->addRobot(late->robotId());
  EXPECT_EQ(mgr->visibility(QStringLiteral("bumpers")), OvQMapPrototypeMgr::ALWAYS_ON);
  EXPECT_EQ(mgr->registeredTypes(), merged);

  // A member that leaves no longer answers; the type list stays.
  shutDown(second);
  // Only the first member's DEFAULT_OFF is left to count, whereas both together gave DEFAULT_ON.
  EXPECT_EQ(mgr->visibility(QStringLiteral("laser")), OvQMapPrototypeMgr::DEFAULT_OFF);
  // No remaining member knows sonar, so its display name is empty although the type is still
  // listed. Callers cannot take a listed type as proof that somebody answers for it.
  EXPECT_EQ(mgr->toDisplay(QStringLiteral("sonar")), QString());
  EXPECT_EQ(mgr->registeredTypes(), merged);
}

// The display names and visibilities differ, so an answer from the second member proves that the
// deleted one was passed over.
TEST_F(StartupToolkitTest, PrototypeMemberDeletedMeanwhileIsReportedAndSkipped)
{
  Member *first = addMember(QStringLiteral("One"));
  Member *second = addMember(QStringLiteral("Two"));
  registerDrawing(first, "laser", OvQMapPrototypeMgr::ALWAYS_ON, "First");
  registerDrawing(second, "laser", OvQMapPrototypeMgr::DEFAULT_OFF, "Second");
  OvQRobotUnionStartupToolkit *toolkit = startup();
  toolkit->addRobot(first->robotId());
  toolkit->addRobot(second->robotId());
  QObject::disconnect(OvQEnv::getIt(), nullptr, toolkit, nullptr);

  QPointer<OvQMapRobotPrototypeMgr> gone = first->getPrototypeMgr();
  myMembers.front().reset();
  // Deletion is requested again on each round because the manager may be released only after other
  // posted events have run. Going on before it is gone would test a living member.
  ASSERT_TRUE(processEventsUntil([&] {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return gone.isNull();
  }));

  // Capturing starts after the deletion, so the assertion found below comes from the lookups and
  // not from taking the member down.
  QtMessageCapture messages;
  EXPECT_EQ(toolkit->getPrototypeMgr()->toDisplay(QStringLiteral("laser")),
            QStringLiteral("Second"));
  EXPECT_EQ(toolkit->getPrototypeMgr()->visibility(QStringLiteral("laser")),
            OvQMapPrototypeMgr::DEFAULT_OFF);
  EXPECT_TRUE(messages.contains(QStringLiteral("ASSERT: \"curProtoMgr != NULL\"")));
}

TEST_F(StartupToolkitTest, PrototypeDataFlagAndPixmapComeFromTheMembersThatKnowTheType)
{
  Member *first = addMember(QStringLiteral("One"));
  Member *second = addMember(QStringLiteral("Two"));
  registerDrawing(first, "laser", OvQMapPrototypeMgr::DEFAULT_ON, "Laser");
  // Only this registration marks laser as map data. One member with an item saying so is enough,
  // even though the first member says otherwise.
  registerDrawing(second, "laser", OvQMapPrototypeMgr::DEFAULT_ON, "Laser", "", false, true);
  // Known only without an item: the flag of such a member does not count.
  registerDrawing(first, "trail", OvQMapPrototypeMgr::DEFAULT_ON, "Trail", "", true, true);
  OvQRobotUnionStartupToolkit *toolkit = startup();
  toolkit->addRobot(first->robotId());
  toolkit->addRobot(second->robotId());
  OvQMapRobotPrototypeMgr *mgr = toolkit->getPrototypeMgr();
  ASSERT_NE(mgr, nullptr);

  EXPECT_TRUE(mgr->isMapDataItem(QStringLiteral("laser")));
  EXPECT_FALSE(mgr->isMapDataItem(QStringLiteral("trail")));
  EXPECT_FALSE(mgr->isMapDataItem(QStringLiteral("unknown")));

  const QPixmap laser = mgr->pixmap(QStringLiteral("laser"));
  // Must hold before the keys are compared, since two null pixmaps would have equal keys as well.
  ASSERT_FALSE(laser.isNull());
  // Copies of a QPixmap share their cache key, so equal keys show that this is the first member's
  // pixmap and not one drawn anew.
  EXPECT_EQ(laser.cacheKey(), first->getPrototypeMgr()->pixmap(QStringLiteral("laser")).cacheKey());
  EXPECT_TRUE(mgr->pixmap(QStringLiteral("unknown")).isNull());
  QtMessageCapture messages; // a member without an item draws no pixmap
  EXPECT_TRUE(mgr->pixmap(QStringLiteral("trail")).isNull());
}
