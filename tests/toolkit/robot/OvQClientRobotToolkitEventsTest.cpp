/*
 * Checks how a networked robot toolkit turns the lists a server sends into registered map drawings
 * and robot commands. Most tests hand-build a packet, pass it to a handler of a toolkit that has
 * no connection and compare what was kept, reported and posted; the last ones run the same path
 * against a scripted server over loopback. A drawing list is read straight into myAuxDataList,
 * while each drawing is posted as an event and reaches the prototype registry when customEvent()
 * handles it. Command lists go to the toolkit's commander instead. A test therefore has to make
 * the toolkit first, and deliver the posted events before it looks at prototypes or the registry.
 */
#include "OvQClientRobotToolkit.h"

#include "OvClientBase.h"
#include "OvNetPacket.h"
#include "OvQClientBaseManager.h"
#include "OvQClientRobotCommander.h"
#include "OvQEventTypes.h"
#include "OvQMapItemUserPrefs.h"
#include "OvQMapPolyItem.h"
#include "OvQMapPrototypeEvent.h"
#include "OvQMapRobotPrototypeMgr.h"
#include "PrototypeTestSupport.h"
#include "OvQPacketEvent.h"
#include "OvQRobotAuxPolyData.h"
#include "Orvo.h"

#include "LogCapture.h"
#include "QtMessageCapture.h"
#include "RobotToolkitTestSupport.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPointer>

#include <ostream>
#include <string>
#include <vector>

namespace {

/// One map prototype event as the toolkit posted it to itself.
struct PostedPrototype
{
  QString name;
  QString shape;
  // Colours are held as QRgb so that they compare directly with qRgb(); QColor::rgb() gives an
  // opaque alpha, as qRgb() does.
  QRgb primary;
  QRgb secondary;
  int size;
  // The layer as it was sent. A 0 stays 0 here, although the registry later shows 70 or 35 for the
  // same drawing.
  int layer;
  // Holds an OvQMapPrototypeMgr visibility value such as DEFAULT_ON or DEFAULT_OFF.
  int visibility;
};

/// The networked toolkit with its GUI-thread handlers opened, recording the
/// names it is told are initialized and the prototype events it receives.
class EventsToolkit : public OvQClientRobotToolkit
{
public:
  using OvQClientRobotToolkit::OvQClientRobotToolkit;
  using OvQClientRobotToolkit::handleAuxDataList;
  using OvQClientRobotToolkit::handleAuxDataListItem;
  using OvQClientRobotToolkit::handleCommandList;
  using OvQClientRobotToolkit::handleConnectEvent;
  using OvQClientRobotToolkit::handleDataInitialized;
  using OvQClientRobotToolkit::myAuxDataList;
  using OvQClientRobotToolkit::processCommandList;
  using OvQClientRobotToolkit::processStringCommandList;

  // Notes the name before the base class acts on it, so a report is recorded whatever the base
  // then does with it. Repeated names are kept, which lets tests check both the order and the
  // number of reports.
  void handleDataInitialized(const QString &dataName) override
  {
    reported << dataName;
    OvQClientRobotToolkit::handleDataInitialized(dataName);
  }

  /// With the flag set, requestData() asks for nothing, as for a server that
  /// offers no data at all.
  void setRequestNothing(bool isNothing) { myIsRequestNothing = isNothing; }
  void requestData() override
  {
    // Skipping the base call leaves the requested count at 0, the state in which the toolkit finds
    // that there is no data to download.
    if (!myIsRequestNothing)
      OvQClientRobotToolkit::requestData();
  }

  /// The commander from now on, the former one released; the toolkit
  /// releases it.
  void setCommander(OvQRobotCommander *commander)
  {
    // The former commander has to be released before the pointer is overwritten, as the toolkit
    // would otherwise lose its last hold on it.
    releaseDestroyable(myRobotCommander);
    myRobotCommander = commander;
  }

  // Names in the order of their reports, duplicates included. Tests that reuse one toolkit clear
  // it between cases.
  QStringList reported;
  // Filled when an event is delivered, not when it is posted, so it stays empty until the event
  // loop has run.
  std::vector<PostedPrototype> prototypes;

protected:
  bool myIsRequestNothing = false;

  // Copies the fields out of a prototype event and then passes the event on. The copy is needed
  // because Qt deletes a posted event after its delivery. Recording comes first, so events that
  // the base class turns away during a shutdown show up here as well.
  void customEvent(QEvent *event) override
  {
    // The cast gives null for the other kinds of event, such as packet and connect events, which
    // are forwarded unrecorded.
    if (auto *proto = dynamic_cast<OvQMapPrototypeEvent *>(event))
      prototypes.push_back({proto->getName(), proto->getShape(), proto->getPrimaryColor().rgb(),
                            proto->getSecondaryColor().rgb(), proto->getSize(),
                            proto->getLayer(), proto->getVisibility()});
    OvQClientRobotToolkit::customEvent(event);
  }
};

/// A packet holding the bytes, ready to be read as it arrives off the wire.
OvNetPacket packetOf(const WireWriter &data)
{
  // The order matters: the bytes go in first, the packet is then finalized, and the read position
  // is reset last so that a handler starts at the first data byte.
  OvNetPacket packet;
  // With no bytes the copy is skipped, which yields the empty packet that ends a drawing list sent
  // item by item.
  if (!data.data().empty())
    packet.dataToBuf(reinterpret_cast<const char *>(data.data().data()),
                     static_cast<int>(data.data().size()));
  packet.finalizePacket();
  packet.resetRead();
  return packet;
}

// Builds a drawing whose colours, size and interval are fixed, so that tests can compare against
// known numbers. The primary colour 0x123456 has to come out as qRgb(0x12, 0x34, 0x56), and the
// interval 250 as the second half of an entry in myAuxDataList.
ScriptedRobotServer::Drawing drawing(const std::string &name, const std::string &shape,
                                     int layer = 0, const std::string &visibility = "DefaultOn")
{
  ScriptedRobotServer::Drawing d;
  d.name = name;
  d.shape = shape;
  d.primary = 0x123456;
  d.size = 40;
  d.layer = layer;
  d.interval = 250;
  d.secondary = 0x654321;
  d.visibility = visibility;
  return d;
}

// Fixture for the offline and the connected tests alike. The suite names further down are aliases
// of it, so they share this set-up and differ just in the name under which their tests are listed.
class ClientToolkitEventsTest : public RobotToolkitTestT<EventsToolkit>
{
protected:
  ClientToolkitEventsTest()
  {
    // A toolkit's first init() in the program initialises the base runtime
    // and has the environment make its log preferences; both set the log up
    // afresh and would drop a capture made before. Done here first (with the
    // toolkit's arguments), they have no effect later.
    Orvo::init(Orvo::SIGHANDLE_NONE, true, true);
    OvQEnv::getIt()->getLogUserPrefs();
  }

  /// A toolkit that never connects (no client base), registered with the
  /// environment.
  EventsToolkit *offlineToolkit()
  {
    EventsToolkit *made = makeToolkit();
    // An ASSERT_ macro needs a function returning void, so a failure here does not stop the test.
    // Callers therefore assert the returned pointer again before they use the toolkit.
    EXPECT_NE(made, nullptr);
    return made;
  }

  /// Gives the toolkit a networked commander over a client base that never
  /// connects.
  OvQClientRobotCommander *giveCommander()
  {
    // The toolkit must exist already. It takes over the commander and releases it, while the
    // client base stays with the fixture and is merely pointed to.
    auto *commander = new OvQClientRobotCommander(ROBOT_ID, QStringLiteral("robot"), &myIdleClient);
    toolkit->setCommander(commander);
    return commander;
  }

  // Gives null without a toolkit, and callers check the result because a toolkit may have no
  // registry to give.
  OvQMapPrototypeMgr *prototypes()
  {
    return toolkit != nullptr ? toolkit->getPrototypeMgr() : nullptr;
  }

  /// Delivers the prototype events posted so far.
  void deliverPosted() { processPostedEvents(); }

private:
  // Outlives the toolkit, which releases the commander in the tear-down.
  OvClientBase myIdleClient;
};

} // namespace

// --- "listDrawings": the whole list in one packet ---

using ClientToolkitEventsDrawingList = ClientToolkitEventsTest;

TEST_F(ClientToolkitEventsDrawingList, CountZeroReportsAtOnceAndPostsNothing)
{
  ASSERT_NE(offlineToolkit(), nullptr);
  OvNetPacket packet = packetOf(WireWriter().i32(0));
  toolkit->handleAuxDataList(&packet);
  // The report comes from the handler itself, before any posted event is delivered: with a count
  // of 0 the list is complete as soon as the count is read.
  EXPECT_EQ(toolkit->reported, QStringList{QStringLiteral("auxPolyData")});
  deliverPosted();
  EXPECT_TRUE(toolkit->prototypes.empty());
  EXPECT_TRUE(toolkit->myAuxDataList.empty());
}

// Follows two drawings through both stages: first what the handler keeps and logs, then what the
// posted events carry and what the registry makes of them.
TEST_F(ClientToolkitEventsDrawingList, EachRecordIsKeptAndPostedAsDefaultOn)
{
  ASSERT_NE(offlineToolkit(), nullptr);
  // The fourth field of the one-packet form is no visibility: "DefaultOff"
  // of the drawing is not on the wire.
  OvNetPacket packet = packetOf(ScriptedRobotServer::drawingList(
      {drawing("laserCurrent", "polyPoints"), drawing("path", "polyLine", 0, "DefaultOff")}));
  LogCapture log(OvLog::Normal);
  toolkit->handleAuxDataList(&packet);
  EXPECT_TRUE(log.contains("handleAuxDataList received list of 2 data items"));
  EXPECT_TRUE(log.contains("Adding data item: laserCurrent"));
  EXPECT_TRUE(log.contains("Adding data item: path"));
  EXPECT_EQ(toolkit->reported, QStringList{QStringLiteral("auxPolyData")});

  // Each entry pairs a name with its interval, in packet order; 250 is the value drawing() puts
  // in.
  std::vector<std::pair<std::string, int>> expectedList = {{"laserCurrent", 250}, {"path", 250}};
  EXPECT_EQ(toolkit->myAuxDataList, expectedList);

  deliverPosted();
  ASSERT_EQ(toolkit->prototypes.size(), 2u);
  // Events arrive in the order in which the records stood in the packet, so index 0 is the first
  // drawing.
  const PostedPrototype &laser = toolkit->prototypes[0];
  EXPECT_EQ(laser.name, QStringLiteral("laserCurrent"));
  EXPECT_EQ(laser.shape, QStringLiteral("polyPoints"));
  EXPECT_EQ(laser.primary, qRgb(0x12, 0x34, 0x56));
  EXPECT_EQ(laser.secondary, qRgb(0x65, 0x43, 0x21));
  EXPECT_EQ(laser.size, 40);
  // The event carries the 0 from the wire unchanged; a layer is chosen when the type is
  // registered.
  EXPECT_EQ(laser.layer, 0);
  EXPECT_EQ(laser.visibility, OvQMapPrototypeMgr::DEFAULT_ON);
  EXPECT_EQ(toolkit->prototypes[1].name, QStringLiteral("path"));
  EXPECT_EQ(toolkit->prototypes[1].visibility, OvQMapPrototypeMgr::DEFAULT_ON);

  OvQMapPrototypeMgr *mgr = prototypes();
  ASSERT_NE(mgr, nullptr);
  EXPECT_EQ(mgr->visibility(QStringLiteral("path")), OvQMapPrototypeMgr::DEFAULT_ON);
  // A layer of 0 lets the shape decide: the polyLine goes to 70 and the polyPoints below to 35.
  EXPECT_EQ(prototypeLayer(mgr, QStringLiteral("path")), 70);
  EXPECT_EQ(prototypeLayer(mgr, QStringLiteral("laserCurrent")), 35);
}

// The count in a packet is a claim by the sender, and reading has to stop where the data stops.
// Records that are complete are kept, a partial one is dropped, and the list is reported as ended
// in each case.
TEST_F(ClientToolkitEventsDrawingList, BogusCountsReadOnlyWhatThePacketHolds)
{
  struct Case
  {
    const char *what;
    WireWriter data;
    std::vector<std::string> kept;
  };
  WireWriter oneRecord;
  // i32() hands back the writer it wrote to, so the count is in place before writeRecord() appends
  // the record behind it.
  drawing("sonar", "polyDots").writeRecord(oneRecord.i32(0x7fffffff));
  WireWriter cutShort;
  // The count of 2 is honest here, but the second record breaks off after two of its integers.
  // Just "first" may be kept, and no half-filled "second" may be posted.
  drawing("first", "polyDots").writeRecord(cutShort.i32(2));
  // The second record stops inside its integers.
  cutShort.str("second").str("polyDots").i32(1).i32(2);
  WireWriter negative;
  // A whole record follows the count of -5, so an empty result shows that the count was respected
  // and not that data was lacking.
  drawing("never", "polyDots").writeRecord(negative.i32(-5));
  const std::vector<Case> cases = {
      {"count of 2^31-1 over one record", oneRecord, {"sonar"}},
      {"second record cut short", cutShort, {"first"}},
      {"negative count", negative, {}},
      {"no count at all", WireWriter(), {}},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.what);
    // Each list is the first of its connection.
    releaseToolkit();
    // A fresh toolkit is needed per case because drawings that come after the end of a list are
    // not added, and each case ends its list.
    ASSERT_NE(offlineToolkit(), nullptr);
    OvNetPacket packet = packetOf(c.data);
    QElapsedTimer timer;
    timer.start();
    toolkit->handleAuxDataList(&packet);
    deliverPosted();
    // The list still ends, so the connection's initialization goes on.
    EXPECT_EQ(toolkit->reported, QStringList{QStringLiteral("auxPolyData")});
    std::vector<std::string> kept;
    for (const auto &entry : toolkit->myAuxDataList)
      kept.push_back(entry.first);
    EXPECT_EQ(kept, c.kept);
    // Kept and posted drawings have to match in number: a record that is dropped must not leave an
    // event behind.
    EXPECT_EQ(toolkit->prototypes.size(), c.kept.size());
  }
}

// --- "getDrawingList": one drawing per packet ---

using ClientToolkitEventsDrawingItem = ClientToolkitEventsTest;

// This form has no count in front, so a packet without data is what marks the end. It is reported
// at once and posts no drawing.
TEST_F(ClientToolkitEventsDrawingItem, EmptyPacketEndsTheList)
{
  ASSERT_NE(offlineToolkit(), nullptr);
  OvNetPacket packet = packetOf(WireWriter());
  toolkit->handleAuxDataListItem(&packet);
  EXPECT_EQ(toolkit->reported, QStringList{QStringLiteral("auxPolyData")});
  deliverPosted();
  EXPECT_TRUE(toolkit->prototypes.empty());
}

TEST_F(ClientToolkitEventsDrawingItem, VisibilityTextDecidesTheVisibility)
{
  ASSERT_NE(offlineToolkit(), nullptr);
  // An item is the record followed by its visibility text, which the one-packet list does not
  // carry. That is why "DefaultOff" takes effect here, while the list form registers the same
  // drawing as DEFAULT_ON.
  OvNetPacket packet = packetOf(drawing("path", "polyLine", 0, "DefaultOff").item());
  toolkit->handleAuxDataListItem(&packet);
  // One drawing is not the end of the list.
  EXPECT_TRUE(toolkit->reported.isEmpty());
  std::vector<std::pair<std::string, int>> expectedList = {{"path", 250}};
  EXPECT_EQ(toolkit->myAuxDataList, expectedList);

  deliverPosted();
  ASSERT_EQ(toolkit->prototypes.size(), 1u);
  // The text "DefaultOff" has become the enum value by the time the event is posted, and the
  // registry below takes it over from the event.
  EXPECT_EQ(toolkit->prototypes[0].visibility, OvQMapPrototypeMgr::DEFAULT_OFF);
  ASSERT_NE(prototypes(), nullptr);
  EXPECT_EQ(prototypes()->visibility(QStringLiteral("path")), OvQMapPrototypeMgr::DEFAULT_OFF);
  EXPECT_EQ(prototypeLayer(prototypes(), QStringLiteral("path")), 70);
}

// A damaged item must be told apart from the empty packet that ends the list. It may add no
// drawing, but it may not end the list either, since good items can still follow.
TEST_F(ClientToolkitEventsDrawingItem, MalformedPacketIsIgnored)
{
  ASSERT_NE(offlineToolkit(), nullptr);
  // Four characters and no terminating zero; sizeof gives 4 because the array is initialised from
  // single characters, not from a string literal.
  const char unterminated[] = {'p', 'a', 't', 'h'};
  WireWriter noVisibility;
  // A complete record with nothing behind it, so reading fails just at the visibility text.
  drawing("path", "polyLine").writeRecord(noVisibility);
  const std::vector<WireWriter> packets = {
      WireWriter().raw(unterminated, sizeof(unterminated)),
      noVisibility,
      WireWriter().str("path").str("polyLine").i32(1),
  };
  for (const WireWriter &data : packets)
  {
    OvNetPacket packet = packetOf(data);
    toolkit->handleAuxDataListItem(&packet);
  }
  deliverPosted();
  EXPECT_TRUE(toolkit->reported.isEmpty());
  EXPECT_TRUE(toolkit->myAuxDataList.empty());
  EXPECT_TRUE(toolkit->prototypes.empty());
}

TEST_F(ClientToolkitEventsDrawingItem, NullPacketsAreRefused)
{
  ASSERT_NE(offlineToolkit(), nullptr);
  QtMessageCapture messages;
  toolkit->handleAuxDataList(nullptr);
  toolkit->handleAuxDataListItem(nullptr);
  // One message per call, hence 2. Nothing is reported below: a null packet does not count as the
  // end of a drawing list, unlike a null packet in the command lists.
  EXPECT_EQ(messages.count(QStringLiteral("ASSERT: \"packet != NULL\"")), 2);
  EXPECT_TRUE(toolkit->reported.isEmpty());
}

// --- registerPrototype ---

using ClientToolkitEventsPrototype = ClientToolkitEventsTest;

// Calls registerPrototype() directly, without an event, and checks each part it sets up: the
// registry entry, the item, its subject and its preferences.
TEST_F(ClientToolkitEventsPrototype, RegistersAnInactiveItemOfTheShape)
{
  struct Case
  {
    const char *name;
    const char *shape;
    // The layer asked for. Values from -100 to 100 are accepted, and 0 leaves the choice to the
    // shape.
    int layer;
    // The layer that both the registry and the item report afterwards, for example 70 for a
    // polyLine registered with 0, or 100 where 100 was given.
    int expectedLayer;
    // The name shown to users: the first letter is raised and a trailing "Current" is cut, so
    // "laserCurrent" becomes "Laser", while "laserCumulative" keeps its ending and becomes
    // "LaserCumulative".
    const char *display;
    const char *itemClass;
  };
  const std::vector<Case> cases = {
      {"path", "polyLine", 0, 70, "Path", "OvQMapPolyLine"},
      {"laserCurrent", "polyPoints", 0, 35, "Laser", "OvQMapPolyPoints"},
      {"laserCumulative", "polyDots", 0, 35, "LaserCumulative", "OvQMapPolyDots"},
      // An item off any map keeps no layer below -99.
      {"sonarCurrent", "polyArrows", -100, 0, "Sonar", "OvQMapPolyArrows"},
      {"goals", "polySegments", 100, 100, "Goals", "OvQMapPolySegments"},
      // Nothing left of the name: the registry shows the type name.
      {"Current", "polyLine", 5, 5, "Current", "OvQMapPolyLine"},
  };
  ASSERT_NE(offlineToolkit(), nullptr);
  OvQMapPrototypeMgr *mgr = prototypes();
  ASSERT_NE(mgr, nullptr);
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.name);
    const QString name = QLatin1String(c.name);
    EXPECT_TRUE(toolkit->registerPrototype(name, QLatin1String(c.shape), QColor(0x10, 0x20, 0x30),
                                           QColor(0x40, 0x50, 0x60), 12, c.layer,
                                           OvQMapPrototypeMgr::DEFAULT_OFF));
    EXPECT_EQ(prototypeLayer(mgr, name), c.expectedLayer);
    EXPECT_EQ(mgr->toDisplay(name), QLatin1String(c.display));
    EXPECT_EQ(mgr->visibility(name), OvQMapPrototypeMgr::DEFAULT_OFF);
    EXPECT_TRUE(mgr->parentType(name).isNull());
    EXPECT_TRUE(mgr->description(name).isEmpty());
    EXPECT_FALSE(mgr->isMapDataItem(name));
    // The type is active in the registry although the prototype item itself is inactive, as
    // checked below. The two flags are separate and must not be confused.
    EXPECT_TRUE(mgr->isActive(name));
    EXPECT_TRUE(mgr->registeredTypes().contains(name));

    // The cast gives null for an item of another class, so the assertion also guards the calls
    // that follow.
    auto *item = qobject_cast<OvQMapPolyItem *>(mgr->itemPrototype(name));
    ASSERT_NE(item, nullptr);
    EXPECT_STREQ(item->metaObject()->className(), c.itemClass);
    EXPECT_FALSE(item->isActive());
    EXPECT_FALSE(item->isSelectable());
    EXPECT_EQ(item->layer(), c.expectedLayer);
    EXPECT_EQ(item->map(), nullptr);

    auto *subject = qobject_cast<OvQRobotAuxPolyData *>(mgr->subjectPrototype(name));
    ASSERT_NE(subject, nullptr);
    // The item has to refer to the very subject object that the registry holds for the type, not
    // to one of its own.
    EXPECT_EQ(item->subject(), subject);
    // Robot id 0 and no producer: the prototype subject is not bound to a robot or to a source of
    // data.
    EXPECT_EQ(subject->robotId(), 0);
    EXPECT_EQ(subject->getAuxProducer(), nullptr);

    OvQMapItemUserPrefs *prefs = item->userPrefs();
    ASSERT_NE(prefs, nullptr);
    // The preferences are grouped under the full type name, "laserCurrent" for instance, and not
    // under the shortened display name.
    EXPECT_EQ(prefs->getGroupName(), name);
    // Of the two colours given, the primary one becomes the item colour, and the size becomes its
    // dimension.
    EXPECT_EQ(prefs->getColor(OvQMapItemUserPrefs::COLOR), QColor(0x10, 0x20, 0x30));
    EXPECT_EQ(prefs->getDimension(), 12);
  }
}

TEST_F(ClientToolkitEventsPrototype, RefusesSizeAndLayerOutOfRange)
{
  struct Case
  {
    int size;
    int layer;
  };
  // The first two cases break the rule that a size is above 0; the other two lie one step outside
  // the layer limits of 100 and -100. Each case breaks a single rule, so neither check can hide
  // behind the other.
  const std::vector<Case> cases = {{0, 0}, {-3, 10}, {5, 101}, {5, -101}};
  ASSERT_NE(offlineToolkit(), nullptr);
  OvQMapPrototypeMgr *mgr = prototypes();
  ASSERT_NE(mgr, nullptr);
  for (const Case &c : cases)
  {
    SCOPED_TRACE(testing::Message() << "size " << c.size << " layer " << c.layer);
    // A new capture per case keeps the message of an earlier case from satisfying the check of a
    // later one.
    QtMessageCapture messages;
    EXPECT_FALSE(toolkit->registerPrototype(QStringLiteral("bad"), QStringLiteral("polyLine"),
                                            Qt::red, Qt::blue, c.size, c.layer, 1));
    EXPECT_TRUE(messages.contains(QStringLiteral(
        "ASSERT: \"(size > 0) && (layer >= OvQ::NULL_LAYER_ID) && (layer <= OvQ::UI_LAYER)\"")));
    EXPECT_FALSE(isRegisteredType(mgr, QStringLiteral("bad")));
  }
}

// Size and layer are valid here, so the refusal comes from the shape alone. The name must not be
// left in the registry without an item.
TEST_F(ClientToolkitEventsPrototype, UnknownShapeRegistersNothing)
{
  ASSERT_NE(offlineToolkit(), nullptr);
  EXPECT_FALSE(toolkit->registerPrototype(QStringLiteral("blob"), QStringLiteral("polyBlob"),
                                          Qt::red, Qt::blue, 5, 0, 1));
  ASSERT_NE(prototypes(), nullptr);
  EXPECT_FALSE(isRegisteredType(prototypes(), QStringLiteral("blob")));
}

TEST_F(ClientToolkitEventsPrototype, RegisteringAgainReleasesTheFormerItemAndPrefs)
{
  ASSERT_NE(offlineToolkit(), nullptr);
  OvQMapPrototypeMgr *mgr = prototypes();
  ASSERT_NE(mgr, nullptr);
  ASSERT_TRUE(toolkit->registerPrototype(QStringLiteral("path"), QStringLiteral("polyLine"),
                                         Qt::red, Qt::blue, 5, 0, 1));
  // A QPointer turns null when its object is destroyed, which makes it possible to ask about the
  // former item and preferences after the second registration without touching freed memory.
  QPointer<QObject> item = mgr->itemPrototype(QStringLiteral("path"));
  QPointer<QObject> prefs = qobject_cast<OvQMapPolyItem *>(item.data())->userPrefs();
  ASSERT_FALSE(prefs.isNull());
  ASSERT_TRUE(toolkit->registerPrototype(QStringLiteral("path"), QStringLiteral("polyDots"),
                                         Qt::green, Qt::blue, 7, 0, 1));
  // No events are processed in between, so the former objects must be gone by the time
  // registerPrototype() returns; a deletion put off to the event loop would fail here.
  EXPECT_TRUE(item.isNull());
  EXPECT_TRUE(prefs.isNull());
  EXPECT_STREQ(mgr->itemPrototype(QStringLiteral("path"))->metaObject()->className(),
               "OvQMapPolyDots");
}

TEST_F(ClientToolkitEventsPrototype, CumulativeDrawingIsLoggedWhenItsEventArrives)
{
  ASSERT_NE(offlineToolkit(), nullptr);
  LogCapture log(OvLog::Normal);
  // The event has to come from new, since postEvent() takes ownership of it. The last argument is
  // the visibility, and its 2 is the number expected in the log line.
  QCoreApplication::postEvent(toolkit,
                              new OvQMapPrototypeEvent(QStringLiteral("laserCumulative"),
                                                       QStringLiteral("polyPoints"), Qt::red,
                                                       Qt::blue, 3, 0, 2));
  QCoreApplication::postEvent(toolkit, new OvQMapPrototypeEvent(QStringLiteral("laserCurrent"),
                                                                QStringLiteral("polyPoints"),
                                                                Qt::red, Qt::blue, 3, 0, 1));
  deliverPosted();
  EXPECT_EQ(log.count("registering laserCumulative with vis 2"), 1u);
  // The current drawing is registered just the same, as checked below, but without this log line.
  EXPECT_EQ(log.count("registering laserCurrent"), 0u);
  ASSERT_NE(prototypes(), nullptr);
  EXPECT_TRUE(isRegisteredType(prototypes(), QStringLiteral("laserCumulative")));
  EXPECT_TRUE(isRegisteredType(prototypes(), QStringLiteral("laserCurrent")));
}

// --- Command lists ---

using ClientToolkitEventsCommandList = ClientToolkitEventsTest;

// Both kinds of list take the same packet layout; the method that is called decides whether a
// command needs a parameter. "dockNow" comes through processCommandList() and needs none,
// "sayText" through processStringCommandList() and needs one.
TEST_F(ClientToolkitEventsCommandList, CommandsReachTheCommanderWithTheirFlag)
{
  ASSERT_NE(offlineToolkit(), nullptr);
  OvQClientRobotCommander *commander = giveCommander();
  OvNetPacket commands = packetOf(ScriptedRobotServer::commandList(
      {{"dockNow", "Sends the robot to its dock"}, {"wander", "Lets the robot wander"}}));
  OvNetPacket stringCommands =
      packetOf(ScriptedRobotServer::commandList({{"sayText", "Says the text given"}}));
  LogCapture log(OvLog::Normal);
  toolkit->processCommandList(&commands);
  toolkit->processStringCommandList(&stringCommands);
  EXPECT_TRUE(log.contains("handleCommandList received list of 2 commands"));
  EXPECT_EQ(toolkit->reported,
            (QStringList{QStringLiteral("Command List"), QStringLiteral("String Command List")}));
  // Commands of both lists end up in one sequence, in the order in which they were added.
  EXPECT_EQ(commander->customCommands(),
            (QStringList{QStringLiteral("dockNow"), QStringLiteral("wander"),
                         QStringLiteral("sayText")}));
  EXPECT_EQ(commander->commandDescription(QStringLiteral("wander")),
            QStringLiteral("Lets the robot wander"));
  EXPECT_FALSE(commander->isParamRequired(QStringLiteral("dockNow")));
  EXPECT_TRUE(commander->isParamRequired(QStringLiteral("sayText")));
}

// The counterpart of the drawing list test, with a 16-bit count. A name is added together with its
// description, so "cd" is left out because its description is not terminated.
TEST_F(ClientToolkitEventsCommandList, BogusCountsReadOnlyWhatThePacketHolds)
{
  struct Case
  {
    const char *what;
    WireWriter data;
    QStringList added;
  };
  // Ten bytes: the count, one whole pair, a name and a description without
  // its terminating zero.
  const std::vector<Case> cases = {
      {"32767 commands in a 10-byte packet",
       WireWriter().i16(32767).str("a").str("b").str("cd").raw("e", 1),
       {QStringLiteral("a")}},
      {"negative count", WireWriter().i16(-1).str("x").str("y"), {}},
      {"no count at all", WireWriter(), {}},
  };
  ASSERT_NE(offlineToolkit(), nullptr);
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.what);
    // A fresh commander per case, so that customCommands() holds what this packet added. The
    // toolkit itself can stay, since a further command list is still handled after an earlier one
    // has ended.
    OvQClientRobotCommander *commander = giveCommander();
    OvNetPacket packet = packetOf(c.data);
    toolkit->reported.clear();
    toolkit->processCommandList(&packet);
    EXPECT_EQ(commander->customCommands(), c.added);
    EXPECT_EQ(toolkit->reported, QStringList{QStringLiteral("Command List")});
  }
}

// A list that cannot be used has to be reported as ended all the same, since a data name that is
// not reported would stay pending and hold up the initialization.
TEST_F(ClientToolkitEventsCommandList, WithoutCommanderOrPacketTheListStillEnds)
{
  ASSERT_NE(offlineToolkit(), nullptr);
  OvNetPacket packet = packetOf(ScriptedRobotServer::commandList({{"dockNow", "Dock"}}));
  QtMessageCapture messages;
  // Called before giveCommander() on purpose: at this point the packet is good and the commander
  // is missing, whereas the second call has a commander and no packet.
  toolkit->processCommandList(&packet);
  EXPECT_TRUE(messages.contains(QStringLiteral("ASSERT: \"commander != NULL\"")));
  giveCommander();
  toolkit->processStringCommandList(nullptr);
  EXPECT_TRUE(messages.contains(QStringLiteral("ASSERT: \"packet != NULL\"")));
  EXPECT_EQ(toolkit->reported,
            (QStringList{QStringLiteral("Command List"), QStringLiteral("String Command List")}));
}

// --- customEvent ---

using ClientToolkitEventsDispatch = ClientToolkitEventsTest;

// Checks the hand-over from the receivers, which post an event, to the handlers, which run when
// that event is delivered.
TEST_F(ClientToolkitEventsDispatch, PacketEventsGoToTheHandlerOfTheirKind)
{
  ASSERT_NE(offlineToolkit(), nullptr);
  OvQClientRobotCommander *commander = giveCommander();
  // An empty drawing list and an empty item packet each end a list, so "auxPolyData" is expected
  // twice below.
  OvNetPacket drawings = packetOf(ScriptedRobotServer::drawingList({}));
  OvNetPacket endOfItems = packetOf(WireWriter());
  OvNetPacket commands = packetOf(ScriptedRobotServer::commandList({{"dockNow", "Dock"}}));
  OvNetPacket stringCommands = packetOf(ScriptedRobotServer::commandList({{"say", "Say"}}));
  // The receivers run on the connection's loop thread; here on this one.
  toolkit->receiveAuxDataList(&drawings);
  toolkit->receiveAuxDataListItem(&endOfItems);
  toolkit->receiveCommandList(&commands);
  toolkit->receiveStringCommandList(&stringCommands);
  // A kind the toolkit does not know is left alone.
  QCoreApplication::postEvent(toolkit, new OvQPacketEvent(9, &commands));
  // Nothing may be handled inside the receivers themselves; the reports appear once the events are
  // delivered, in the order in which they were posted.
  EXPECT_TRUE(toolkit->reported.isEmpty());
  deliverPosted();
  EXPECT_EQ(toolkit->reported,
            (QStringList{QStringLiteral("auxPolyData"), QStringLiteral("auxPolyData"),
                         QStringLiteral("Command List"), QStringLiteral("String Command List")}));
  EXPECT_EQ(commander->customCommands(),
            (QStringList{QStringLiteral("dockNow"), QStringLiteral("say")}));
}

TEST_F(ClientToolkitEventsDispatch, EventsAfterShutdownStartedAreOnlyLogged)
{
  ASSERT_NE(offlineToolkit(), nullptr);
  giveCommander();
  // The shutdown starts before either event is posted, so both reach customEvent() while it is
  // under way and each is logged once, which gives the count of 2.
  toolkit->startNonBlockingShutdown();
  OvNetPacket commands = packetOf(ScriptedRobotServer::commandList({{"dockNow", "Dock"}}));
  LogCapture log(OvLog::Normal);
  toolkit->receiveCommandList(&commands);
  QCoreApplication::postEvent(toolkit, new OvQMapPrototypeEvent(QStringLiteral("sonar"),
                                                                QStringLiteral("polyLine"),
                                                                Qt::red, Qt::blue, 3, 0, 1));
  deliverPosted();
  EXPECT_EQ(log.count("shutdown has already started"), 2u);
  EXPECT_TRUE(toolkit->reported.isEmpty());
  EXPECT_TRUE(toolkit->prototypes.size() == 1u); // seen, not handled
  OvQMapPrototypeMgr *mgr = prototypes();
  // The registry may be gone once a shutdown has started, and then there is nothing to check.
  if (mgr != nullptr)
  {
    EXPECT_FALSE(isRegisteredType(mgr, QStringLiteral("sonar")));
  }
}

// A connect event can arrive when there is no client base to talk to. The toolkit then has to stay
// as it was: no status message, no connection change and no data request.
TEST_F(ClientToolkitEventsDispatch, ConnectEventWithoutClientBaseChangesNothing)
{
  ASSERT_NE(offlineToolkit(), nullptr);
  LogCapture log(OvLog::Normal);
  QCoreApplication::postEvent(toolkit,
                              new QEvent(OvQEventTypes::type(OvQEventTypes::CONNECT_EVENT)));
  deliverPosted();
  EXPECT_TRUE(log.contains("customEvent() client base is null, aborting connection"));
  EXPECT_FALSE(log.contains("connection complete"));
  EXPECT_FALSE(toolkit->isConnected());
  EXPECT_FALSE(toolkit->isInitialized());
  EXPECT_TRUE(statusMessages.isEmpty());
  EXPECT_TRUE(connectionChanges.empty());
  EXPECT_EQ(toolkit->getRequestedCount(), 0);
}

// --- Over a loopback connection ---

using ClientToolkitEventsConnected = ClientToolkitEventsTest;

// A robot that is not a central server is run by the loop of the client base manager and starts no
// thread of its own.
TEST_F(ClientToolkitEventsConnected, OrdinaryRobotJoinsTheSharedLoop)
{
  server.offerRobotProfile();
  // The manager is shared by the whole program, so the test compares the change in its count and
  // not the count itself.
  const int clientsBefore = OvQClientBaseManager::getIt()->getClientCount();
  LogCapture log(OvLog::Normal);
  ASSERT_TRUE(connectAndWait());
  const QString serverText = QStringLiteral("127.0.0.1:%1").arg(server.port());
  const QString connected = QStringLiteral("Connected to %1, waiting for data...").arg(serverText);
  // The status text is waited for because it may still be on its way through the event loop.
  EXPECT_TRUE(waitGui([&] { return statusMessages.contains(connected); }));
  EXPECT_EQ(connectionChanges, std::vector<bool>{true});
  EXPECT_TRUE(log.contains("connection complete"));
  EXPECT_FALSE(log.contains("there is no data to download"));
  EXPECT_FALSE(toolkit->getClientBase()->isThreadStarted());
  EXPECT_EQ(OvQClientBaseManager::getIt()->getClientCount(), clientsBefore + 1);
}

TEST_F(ClientToolkitEventsConnected, OfferedDrawingsAndCommandsAreRegistered)
{
  server.offerRobotProfile();
  ASSERT_TRUE(connectAndWait());
  OvQMapPrototypeMgr *mgr = prototypes();
  ASSERT_NE(mgr, nullptr);
  ASSERT_TRUE(waitGui([mgr] {
    // The server's "path" replaces the default one on 35.
    return isRegisteredType(mgr, QStringLiteral("laserCurrent")) &&
           prototypeLayer(mgr, QStringLiteral("path")) == 70;
  }));
  EXPECT_EQ(prototypeLayer(mgr, QStringLiteral("laserCurrent")), 35);
  EXPECT_EQ(mgr->toDisplay(QStringLiteral("laserCurrent")), QStringLiteral("Laser"));
  EXPECT_EQ(mgr->visibility(QStringLiteral("laserCurrent")), OvQMapPrototypeMgr::DEFAULT_ON);
  EXPECT_EQ(prototypeLayer(mgr, QStringLiteral("path")), 70);
  EXPECT_EQ(mgr->toDisplay(QStringLiteral("path")), QStringLiteral("Path"));
  EXPECT_EQ(mgr->visibility(QStringLiteral("path")), OvQMapPrototypeMgr::DEFAULT_OFF);
  // Names come in the order in which the server sent its drawings.
  EXPECT_EQ(toolkit->getAuxDataNames(),
            (QStringList{QStringLiteral("laserCurrent"), QStringLiteral("path")}));

  // getRobotCommander() gives the general commander type, while the custom commands belong to the
  // networked one, so the cast also proves that the right kind was created.
  auto *commander = dynamic_cast<OvQClientRobotCommander *>(toolkit->getRobotCommander());
  ASSERT_NE(commander, nullptr);
  EXPECT_EQ(commander->customCommands(),
            (QStringList{QStringLiteral("dockNow"), QStringLiteral("wander"),
                         QStringLiteral("sayText")}));
  EXPECT_TRUE(commander->isParamRequired(QStringLiteral("sayText")));
}

TEST_F(ClientToolkitEventsConnected, ListFormRegistersEveryDrawingDefaultOn)
{
  server.offerRobot();
  // The second argument selects the one-packet form. It carries no visibility, so "path" is
  // registered as DEFAULT_ON below, whereas the item form in the test above gives DEFAULT_OFF.
  server.offerDrawings(ScriptedRobotServer::knownDrawings(), true);
  ASSERT_TRUE(connectAndWait());
  OvQMapPrototypeMgr *mgr = prototypes();
  ASSERT_NE(mgr, nullptr);
  // "path" is one of the robot's default layers (on 35) until the server's
  // drawing replaces it.
  ASSERT_TRUE(waitGui([mgr] { return prototypeLayer(mgr, QStringLiteral("path")) == 70; }));
  EXPECT_EQ(mgr->visibility(QStringLiteral("path")), OvQMapPrototypeMgr::DEFAULT_ON);
  EXPECT_EQ(prototypeLayer(mgr, QStringLiteral("path")), 70);
}

// Repeats the bogus counts over a real connection, where a list that did not end would leave the
// toolkit waiting for its data.
TEST_F(ClientToolkitEventsConnected, BogusListsFromTheServerStillEndTheirWait)
{
  server.offerRobot();
  server.offer("listDrawings");
  // A huge count with no record behind it, so the list ends with no drawing at all.
  server.replyTo("listDrawings", WireWriter().i32(0x7fffffff));
  server.offer("listCommands");
  // One whole pair, "a" and "b", is followed by a name whose description lacks its terminating
  // zero, so a single command is expected.
  server.replyTo("listCommands", WireWriter().i16(32767).str("a").str("b").str("cd").raw("e", 1));
  ASSERT_TRUE(connectAndWait());
  EXPECT_TRUE(toolkit->getAuxDataNames().isEmpty());
  auto *commander = dynamic_cast<OvQClientRobotCommander *>(toolkit->getRobotCommander());
  ASSERT_NE(commander, nullptr);
  EXPECT_EQ(commander->customCommands(), QStringList{QStringLiteral("a")});
  EXPECT_TRUE(toolkit->reported.contains(QStringLiteral("auxPolyData")));
  EXPECT_TRUE(toolkit->reported.contains(QStringLiteral("Command List")));
}

namespace {

// One way for a server to go on sending after its drawing list has ended.
struct ListEndCase
{
  const char *label;
  bool isListForm;
  /// The server's answer to the drawing request.
  std::vector<WireWriter> replies;
};

// GoogleTest finds this function by argument-dependent lookup, so it has to stay in the namespace
// of ListEndCase; otherwise a failing case would not be shown by its label.
void PrintTo(const ListEndCase &testCase, std::ostream *out)
{
  *out << testCase.label;
}

class ClientToolkitEventsListEnd : public ClientToolkitEventsTest,
                                   public ::testing::WithParamInterface<ListEndCase>
{
};

// A drawing that is not among the expected names, so that it stands out if it is added after the
// end of the list.
ScriptedRobotServer::Drawing lateDrawing()
{
  return drawing("lateSonar", "polyDots");
}

std::vector<ScriptedRobotServer::Drawing> knownAndLateDrawings()
{
  std::vector<ScriptedRobotServer::Drawing> drawings = ScriptedRobotServer::knownDrawings();
  drawings.push_back(lateDrawing());
  return drawings;
}

} // namespace

// Sends a proper drawing list, then more of the same, and checks two things: the names stay at
// "laserCurrent" and "path", and the second end does not complete the initialization while the
// robot data is still outstanding.
TEST_P(ClientToolkitEventsListEnd, WhatFollowsTheEndNeitherAddsDrawingsNorInitializesEarly)
{
  const ListEndCase &testCase = GetParam();
  // The robot data stays pending until the test sends it.
  server.offerRobot();
  server.noReplyTo("update");
  server.offerDrawings(ScriptedRobotServer::knownDrawings(), testCase.isListForm);
  // Set after offerDrawings(), so that the replies of the test case are the ones sent for the
  // drawing request.
  server.replyTo(testCase.isListForm ? "listDrawings" : "getDrawingList", testCase.replies);
  server.offerCommandLists();
  // The toolkit is started without waiting for initialized(), which cannot come before the robot
  // data is sent further down.
  ASSERT_NE(initToolkit(), nullptr);
  // The lists are answered in the order they were asked for, the drawings
  // first: once both command lists are in, so is all the server sent about
  // drawings.
  ASSERT_TRUE(waitGui([this] {
    return toolkit->reported.contains(QStringLiteral("Command List")) &&
           toolkit->reported.contains(QStringLiteral("String Command List"));
  }));
  // Delivers what is still queued, so that a late drawing or an early initialized() would show up
  // in the checks below.
  processPostedEvents();

  EXPECT_EQ(toolkit->getAuxDataNames(),
            (QStringList{QStringLiteral("laserCurrent"), QStringLiteral("path")}));
  // The robot data must still be listed as pending. Counting the second end as one more finished
  // item would bring the initialization forward.
  EXPECT_EQ(toolkit->getPendingDataNames(), QStringList{QStringLiteral("Robot Data")});
  EXPECT_FALSE(toolkit->isInitialized());
  EXPECT_EQ(initializedCount, 0);

  // The withheld reply completes the set, which shows that the surplus packets have not blocked
  // the initialization either.
  server.send("update", ScriptedRobotServer::knownUpdate().encode());
  ASSERT_TRUE(waitInitialized());
  EXPECT_TRUE(toolkit->getPendingDataNames().isEmpty());
}

// The item form sends two drawings, an end, "lateSonar" and another end. The list form sends a
// list of the known drawings and then a second list that also holds "lateSonar".
INSTANTIATE_TEST_SUITE_P(
    ServerForms, ClientToolkitEventsListEnd,
    ::testing::Values(
        ListEndCase{"a drawing and a second end after the end",
                    false,
                    {ScriptedRobotServer::knownDrawings()[0].item(),
                     ScriptedRobotServer::knownDrawings()[1].item(), ScriptedRobotServer::endOfItems(),
                     lateDrawing().item(), ScriptedRobotServer::endOfItems()}},
        ListEndCase{"the whole list twice",
                    true,
                    {ScriptedRobotServer::drawingList(ScriptedRobotServer::knownDrawings()),
                     ScriptedRobotServer::drawingList(knownAndLateDrawings())}}));

TEST_F(ClientToolkitEventsConnected, NothingRequestedIsInitializedAtOnce)
{
  server.offerRobot();
  // The toolkit is made ahead of the connection because the flag has to be set before
  // requestData() is called.
  ASSERT_NE(makeToolkit(), nullptr);
  toolkit->setRequestNothing(true);
  LogCapture log(OvLog::Normal);
  ASSERT_TRUE(connectAndWait());
  EXPECT_TRUE(log.contains("customEvent() there is no data to download"));
  EXPECT_EQ(toolkit->getRequestedCount(), 0);
  // initialized() comes through the event loop, once.
  EXPECT_TRUE(waitGui([this] { return initializedCount > 0; }));
  // Gives a second initialized() the chance to arrive; without this step the check for exactly one
  // could pass too early.
  settleGui();
  EXPECT_EQ(initializedCount, 1);
}

// Offering "clientList" is what makes the toolkit treat the server as a central one. Its client
// base then runs in a thread of its own instead of joining the manager's loop.
TEST_F(ClientToolkitEventsConnected, CentralServerRunsItsOwnLoopThread)
{
  server.offer("clientList");
  server.offerRobot();
  const int clientsBefore = OvQClientBaseManager::getIt()->getClientCount();
  LogCapture log(OvLog::Normal);
  ASSERT_TRUE(connectOnly());
  ASSERT_TRUE(waitGui([this] { return toolkit->getClientBase()->isThreadStarted(); }));
  EXPECT_TRUE(log.contains("OvQClientRobotToolkit::customEvent() connected to central server, "
                           "running own client thread"));
  EXPECT_TRUE(log.contains("customEvent() calling client base runAsync..."));
  // The count is unchanged, in contrast to an ordinary robot, which raises it by one. A client run
  // by both its own thread and the shared loop would be served twice.
  EXPECT_EQ(OvQClientBaseManager::getIt()->getClientCount(), clientsBefore);
}

TEST_F(ClientToolkitEventsConnected, TcpOnlyPreferenceReachesTheServer)
{
  // The preference is set before connecting, so that it is in force when the connection is made.
  clientPrefs()->setTcpOnly(true);
  server.offerRobot();
  ASSERT_TRUE(connectOnly());
  EXPECT_TRUE(server.waitForCommand(ScriptedServer::CLIENT_TCP_ONLY));
}

TEST_F(ClientToolkitEventsConnected, ServerShutdownReachesTheToolkit)
{
  server.offerRobot();
  ASSERT_TRUE(connectAndWait());
  server.shutdown();
  // The disconnect is noticed while the event loop runs, so both the state and the error message
  // are waited for instead of being read right after shutdown().
  ASSERT_TRUE(waitGui([this] { return !toolkit->isConnected(); }));
  EXPECT_TRUE(waitGui([this] { return !errorMessages.isEmpty(); }));
  // value(0) gives an empty string if there is no message, so the test then fails on the
  // comparison and does not read past the end of the list.
  EXPECT_EQ(errorMessages.value(0),
            QStringLiteral("Connection closed by robot 127.0.0.1:%1.").arg(server.port()));
}
