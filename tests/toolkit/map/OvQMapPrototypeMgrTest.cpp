/*
 * Exercises a registry that keeps an item prototype, a subject prototype, texts, a visibility and
 * a parent group under each type name, and then the class that fills it with the default map
 * types. Registration hands heap-allocated prototypes over to the registry, which deletes them on
 * replacement, on removal or at its own end. Changes are posted as events and emitted on the GUI
 * thread, so a test has to run the event queue before it reads a recorder or a spy. Log and
 * message captures have to exist before the calls they watch.
 */
#include "OvQMapPrototypeMgr.h"

#include "OvQEmitSignalEvent.h"
#include "OvQGoalData.h"
#include "OvQLineData.h"
#include "OvQMapDefaultPrototypesMap.h"
#include "OvQMapItemUserPrefs.h"
#include "OvQPoseData.h"
#include "OvQRectData.h"
#include "OvLog.h"

#include "LogCapture.h"
#include "MapTestItems.h"
#include "QtMessageCapture.h"
#include "QtWaitFor.h"
#include "TestIconFolders.h"

#include <QBitmap>
#include <QImage>
#include <QPointer>
#include <QSignalSpy>
#include <QThread>

#include <atomic>
#include <functional>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace {

// Each call makes a new object that nobody owns until registerType() takes it, so the result has
// to be handed over and not shared between registries.
OvQPoseData *poseSubject()
{
  return new OvQPoseData(0, OvQPoseData::HEADING_OPTIONAL);
}

/// An active type with a subject prototype only, under the parent (none
/// when null).
bool registerSubjectType(OvQMapPrototypeMgr &mgr, const char *type,
                         const QString &parent = QString(), bool isActive = true)
{
  // With a null display name the type name is shown. The first flag marks a map data item and is
  // off here; the second is the active state.
  return mgr.registerType(QLatin1String(type), nullptr, poseSubject(), QString(), parent,
                          QString(), OvQMapPrototypeMgr::DEFAULT_ON, false, isActive);
}

/// The registry's answers about one type, in one value.
struct Answers
{
  // Both pointers are borrowed from the registry and dangle once the type is unregistered or
  // registered again with other prototypes.
  OvQMapCoordItem *item;
  OvQCoordDataSubject *subject;
  QString display;
  QString description;
  int visibility;
  bool isMapDataItem;
  bool isActive;
  QString parentType;
};

Answers answersOf(OvQMapPrototypeMgr &mgr, const QString &type)
{
  // The values fill Answers in the order of its fields. The two bools side by side would swap
  // without a compiler error, so a change of the field order has to be repeated here.
  return {mgr.itemPrototype(type), mgr.subjectPrototype(type), mgr.toDisplay(type),
          mgr.description(type),  mgr.visibility(type),       mgr.isMapDataItem(type),
          mgr.isActive(type),     mgr.parentType(type)};
}

// Usable for a name that was never registered, was refused, was removed or belongs to a parent
// type only: the registry has to answer alike in these cases.
void expectUnregistered(OvQMapPrototypeMgr &mgr, const QString &type)
{
  const Answers answers = answersOf(mgr, type);
  EXPECT_EQ(answers.item, nullptr);
  EXPECT_EQ(answers.subject, nullptr);
  // isNull() is stricter than isEmpty(): an empty but non-null text would fail here.
  EXPECT_TRUE(answers.display.isNull());
  EXPECT_TRUE(answers.description.isNull());
  EXPECT_EQ(answers.visibility, OvQMapPrototypeMgr::DEFAULT_ON);
  EXPECT_FALSE(answers.isMapDataItem);
  EXPECT_FALSE(answers.isActive);
  EXPECT_TRUE(answers.parentType.isNull());
  EXPECT_TRUE(mgr.pixmap(type).isNull());
  EXPECT_FALSE(mgr.hasSiblings(type));
  EXPECT_TRUE(mgr.siblings(type).isEmpty());
  EXPECT_FALSE(mgr.registeredTypes().contains(type));
  EXPECT_FALSE(mgr.inactiveTypes().contains(type));
}

/// Records every registeredTypeChange() with the thread it ran on.
struct ChangeRecorder
{
  struct Change
  {
    QString type;
    bool isRegistered;
    QThread *thread;
  };

  explicit ChangeRecorder(OvQMapPrototypeMgr *mgr)
  {
    // With mgr as the context object the lambda runs on the thread of mgr and is disconnected when
    // mgr goes. It holds this, so a recorder must not be copied or moved, and no events may be
    // handled between its end and that of mgr.
    QObject::connect(mgr, &OvQMapPrototypeMgr::registeredTypeChange, mgr,
                     [this](const QString &type, bool isRegistered) {
                       changes.push_back({type, isRegistered, QThread::currentThread()});
                     });
  }

  std::vector<Change> changes;
};

// ---- registration and removal ----------------------------------------------------

TEST(OvQMapPrototypeMgrTest, UnregisteredTypesGiveTheDefaultsQuietly)
{
  OvQMapPrototypeMgr mgr;
  // The verbose level lets even minor log lines through, so an empty log means that the queries
  // above the removal wrote nothing at all.
  LogCapture log(OvLog::Verbose);
  QtMessageCapture messages;
  expectUnregistered(mgr, QStringLiteral("Nothing"));
  EXPECT_TRUE(mgr.subTypes(QStringLiteral("Nothing")).isEmpty());
  EXPECT_TRUE(mgr.parentDisplay(QStringLiteral("Nothing")).isNull());
  EXPECT_TRUE(mgr.parentPluralDisplay(QStringLiteral("Nothing")).isNull());
  EXPECT_TRUE(log.lines().empty());
  EXPECT_TRUE(messages.messages().isEmpty()) << qPrintable(messages.messages().join('\n'));

  // Unlike a query, removing an unknown type is logged, which is why it comes after the checks for
  // silence.
  EXPECT_FALSE(mgr.unregisterType(QStringLiteral("Nothing")));
  EXPECT_TRUE(log.contains("OvQMapPrototypeMgr::unregisterType(Nothing) not registered"));
}

TEST(OvQMapPrototypeMgrTest, RegistrationKeepsEveryFieldAndTypesTheSubject)
{
  OvQMapPrototypeMgr mgr;
  auto *item = new TestCoordItem(nullptr, nullptr, nullptr, 12);
  OvQPoseData *subject = poseSubject();
  // The visibility and both flags differ from the answers for an unregistered type, so a field
  // lost on the way into the record would show.
  ASSERT_TRUE(mgr.registerType(QStringLiteral("Fence"), item, subject,
                               QStringLiteral("Fence Line"), QStringLiteral("Boundary"),
                               QStringLiteral("A fence"), OvQMapPrototypeMgr::ALWAYS_OFF, true,
                               true));
  const Answers answers = answersOf(mgr, QStringLiteral("Fence"));
  EXPECT_EQ(answers.item, item);
  EXPECT_EQ(answers.subject, subject);
  EXPECT_EQ(answers.display, QStringLiteral("Fence Line"));
  EXPECT_EQ(answers.description, QStringLiteral("A fence"));
  EXPECT_EQ(answers.visibility, OvQMapPrototypeMgr::ALWAYS_OFF);
  EXPECT_TRUE(answers.isMapDataItem);
  EXPECT_TRUE(answers.isActive);
  EXPECT_EQ(answers.parentType, QStringLiteral("Boundary"));
  // The subject was created without a type name; registration writes the name into it.
  EXPECT_EQ(subject->type(), QStringLiteral("Fence"));
  EXPECT_EQ(mgr.registeredTypes(), QStringList{QStringLiteral("Fence")});
  // Type names are compared exactly.
  expectUnregistered(mgr, QStringLiteral("fence"));

  // Without a display name the type name is shown; without a parent type
  // the answer is null.
  for (const QString &display : {QString(), QString("")})
  {
    // A null and an empty display name have to act alike. The second round also replaces the
    // record of the first, and the empty parent name has to come back as null, not as empty.
    ASSERT_TRUE(mgr.registerType(QStringLiteral("Plain"), nullptr, poseSubject(), display,
                                 QString(""), QString(), OvQMapPrototypeMgr::DEFAULT_ON, false,
                                 true));
    EXPECT_EQ(mgr.toDisplay(QStringLiteral("Plain")), QStringLiteral("Plain"));
    EXPECT_TRUE(mgr.parentType(QStringLiteral("Plain")).isNull());
  }
}

TEST(OvQMapPrototypeMgrTest, VisibilityIsStoredAsGivenAndSetsTheItemVisibleFlag)
{
  struct Case
  {
    int visibility;
    bool wasVisible;
    bool isVisible;
  };
  // In the first four rows the flag starts as the opposite of what is expected, so registration
  // has to change it for the row to pass. The last two rows start with the value they have to
  // keep.
  const Case cases[] = {
      {OvQMapPrototypeMgr::ALWAYS_ON, false, true},   {OvQMapPrototypeMgr::DEFAULT_ON, false, true},
      {OvQMapPrototypeMgr::DEFAULT_OFF, true, false}, {OvQMapPrototypeMgr::ALWAYS_OFF, true, false},
      // Other values are kept and leave the flag alone.
      {7, true, true},
      {-1, false, false},
  };
  OvQMapPrototypeMgr mgr;
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.visibility);
    auto *item = new TestCoordItem(nullptr, nullptr, nullptr, 12);
    // The flag has to be set before registerType(), which writes its own value for the four known
    // visibilities.
    item->setVisible(c.wasVisible);
    // The name is the same in every round, so each registration deletes the item of the round
    // before; item may be used only within its own round.
    ASSERT_TRUE(mgr.registerType(QStringLiteral("Item"), item, nullptr, QString(), QString(),
                                 QString(), c.visibility, false, true));
    EXPECT_EQ(item->isVisible(), c.isVisible);
    EXPECT_EQ(mgr.visibility(QStringLiteral("Item")), c.visibility);
  }
}

TEST(OvQMapPrototypeMgrTest, RegistrationWithoutPrototypesIsRefused)
{
  OvQMapPrototypeMgr mgr;
  ChangeRecorder recorder(&mgr);
  LogCapture log(OvLog::Normal);
  QtMessageCapture messages;
  EXPECT_FALSE(mgr.registerType(QStringLiteral("Empty"), nullptr, nullptr, QString(),
                                QStringLiteral("P"), QString(), OvQMapPrototypeMgr::DEFAULT_ON,
                                false, true));
  // The failed assertion is reported as a message and the call returns false; the program runs on.
  EXPECT_TRUE(
      messages.contains(QStringLiteral("ASSERT: \"(item != NULL) || (subject != NULL)\"")));
  EXPECT_TRUE(log.contains("Empty"));
  expectUnregistered(mgr, QStringLiteral("Empty"));
  // A refused type must not leave an entry, or an empty name, in the group of its parent.
  EXPECT_TRUE(mgr.subTypes(QStringLiteral("P")).isEmpty());
  // Changes arrive through posted events, so the recorder would be empty at this point in any
  // case. Only after the queue has run does its emptiness mean that nothing was announced.
  processPostedEvents();
  EXPECT_TRUE(recorder.changes.empty());
}

TEST(OvQMapPrototypeMgrTest, RegisteringAgainReplacesTheRecordAndDeletesTheFormerPrototypes)
{
  OvQMapPrototypeMgr mgr;
  // A QPointer turns null when its object is deleted, which lets the test see a deletion without
  // touching freed memory.
  QPointer<OvQMapCoordItem> firstItem = new TestCoordItem(nullptr, nullptr, nullptr, 12);
  QPointer<OvQPoseData> firstSubject = poseSubject();
  ASSERT_TRUE(mgr.registerType(QStringLiteral("Wall"), firstItem, firstSubject,
                               QStringLiteral("Old"), QStringLiteral("P"), QStringLiteral("old"),
                               OvQMapPrototypeMgr::DEFAULT_OFF, true, true));
  // Asking for the pixmap now makes the registry paint and keep it, so that the null pixmap after
  // the replacement proves the kept one was dropped.
  ASSERT_FALSE(mgr.pixmap(QStringLiteral("Wall")).isNull());

  QPointer<OvQPoseData> secondSubject = poseSubject();
  ASSERT_TRUE(mgr.registerType(QStringLiteral("Wall"), nullptr, secondSubject,
                               QStringLiteral("New"), QStringLiteral("P"), QStringLiteral("new"),
                               OvQMapPrototypeMgr::ALWAYS_ON, false, true));
  // No events have run since the call, so the former prototypes were deleted inside registerType()
  // and not by a deferred delete. Pointers to them are invalid as soon as it returns.
  EXPECT_TRUE(firstItem.isNull());
  EXPECT_TRUE(firstSubject.isNull());
  const Answers answers = answersOf(mgr, QStringLiteral("Wall"));
  EXPECT_EQ(answers.item, nullptr);
  EXPECT_EQ(answers.subject, secondSubject.data());
  EXPECT_EQ(answers.display, QStringLiteral("New"));
  EXPECT_EQ(answers.description, QStringLiteral("new"));
  EXPECT_EQ(answers.visibility, OvQMapPrototypeMgr::ALWAYS_ON);
  EXPECT_FALSE(answers.isMapDataItem);
  // The former pixmap went with its record.
  QtMessageCapture messages;
  // The new record has no item to paint, which raises an assertion message; the capture above
  // takes it.
  EXPECT_TRUE(mgr.pixmap(QStringLiteral("Wall")).isNull());
  EXPECT_EQ(mgr.registeredTypes(), QStringList{QStringLiteral("Wall")});
  // The parent is the same as before, and the group still lists the type once.
  EXPECT_EQ(mgr.subTypes(QStringLiteral("P")), QStringList{QStringLiteral("Wall")});

  // A prototype handed over again with the new record stays.
  ASSERT_TRUE(mgr.registerType(QStringLiteral("Wall"), nullptr, secondSubject, QString(),
                               QStringLiteral("P"), QString(), OvQMapPrototypeMgr::DEFAULT_ON,
                               false, true));
  // The former record and the new one hold the same subject here. Deleting the former prototypes
  // without comparing them first would leave the new record with a dangling pointer.
  EXPECT_FALSE(secondSubject.isNull());
  EXPECT_EQ(mgr.subjectPrototype(QStringLiteral("Wall")), secondSubject.data());
}

TEST(OvQMapPrototypeMgrTest, UnregisteringDeletesThePrototypesAndForgetsTheType)
{
  OvQMapPrototypeMgr mgr;
  QPointer<OvQMapCoordItem> item = new TestCoordItem(nullptr, nullptr, nullptr, 12);
  QPointer<OvQPoseData> subject = poseSubject();
  ASSERT_TRUE(mgr.registerType(QStringLiteral("Wall"), item, subject, QString(),
                               QStringLiteral("P"), QString(), OvQMapPrototypeMgr::DEFAULT_ON,
                               true, true));
  // An inactive type is kept apart from the active ones, so its removal is tried as well.
  ASSERT_TRUE(registerSubjectType(mgr, "Ghost", QString(), false));
  // The pixmap is painted before the removal, so expectUnregistered() also covers one that was
  // already kept.
  ASSERT_FALSE(mgr.pixmap(QStringLiteral("Wall")).isNull());

  EXPECT_TRUE(mgr.unregisterType(QStringLiteral("Wall")));
  EXPECT_TRUE(item.isNull());
  EXPECT_TRUE(subject.isNull());
  expectUnregistered(mgr, QStringLiteral("Wall"));
  // Wall was the only entry under P, so nothing may remain for the parent.
  EXPECT_TRUE(mgr.subTypes(QStringLiteral("P")).isEmpty());

  EXPECT_TRUE(mgr.unregisterType(QStringLiteral("Ghost")));
  expectUnregistered(mgr, QStringLiteral("Ghost"));

  // The end of the registry deletes what it still holds.
  QPointer<OvQMapCoordItem> kept = new TestCoordItem(nullptr, nullptr, nullptr, 12);
  QPointer<OvQPoseData> keptSubject = poseSubject();
  {
    // The inner scope ends the registry before the two pointers are checked. The type in it is
    // inactive, so the clean-up has to reach the inactive records too.
    OvQMapPrototypeMgr scoped;
    scoped.registerType(QStringLiteral("Kept"), kept, keptSubject, QString(), QString(),
                        QString(), OvQMapPrototypeMgr::DEFAULT_ON, false, false);
  }
  EXPECT_TRUE(kept.isNull());
  EXPECT_TRUE(keptSubject.isNull());
}

// ---- active and inactive types, parents and siblings ------------------------------------

TEST(OvQMapPrototypeMgrTest, InactiveTypesStayOutOfTheRegisteredTypesAndTheirGroups)
{
  OvQMapPrototypeMgr mgr;
  ChangeRecorder recorder(&mgr);
  // B is registered before A on purpose: the lists follow the order of registration, and a sorted
  // list would turn them round.
  ASSERT_TRUE(registerSubjectType(mgr, "B", QStringLiteral("P")));
  ASSERT_TRUE(registerSubjectType(mgr, "Hidden", QStringLiteral("P"), false));
  ASSERT_TRUE(registerSubjectType(mgr, "A"));
  ASSERT_TRUE(registerSubjectType(mgr, "Later", QString(), false));

  EXPECT_EQ(mgr.registeredTypes(), (QStringList{QStringLiteral("B"), QStringLiteral("A")}));
  EXPECT_EQ(mgr.inactiveTypes(),
            (QStringList{QStringLiteral("Hidden"), QStringLiteral("Later")}));
  // Hidden keeps P as its parent type in its own record but is not listed in the group.
  EXPECT_EQ(mgr.subTypes(QStringLiteral("P")), QStringList{QStringLiteral("B")});
  EXPECT_FALSE(mgr.isActive(QStringLiteral("Hidden")));
  EXPECT_TRUE(mgr.isActive(QStringLiteral("A")));
  EXPECT_EQ(mgr.parentType(QStringLiteral("Hidden")), QStringLiteral("P"));

  // Only the active type with a parent is announced.
  processPostedEvents();
  // Of the four registrations, Hidden has a parent but is inactive, A is active without a parent,
  // and Later is neither, which leaves B.
  ASSERT_EQ(recorder.changes.size(), 1u);
  EXPECT_EQ(recorder.changes[0].type, QStringLiteral("B"));
  EXPECT_TRUE(recorder.changes[0].isRegistered);
}

TEST(OvQMapPrototypeMgrTest, ARegistrationAgainMovesTheTypeToItsNewPlace)
{
  OvQMapPrototypeMgr mgr;
  ASSERT_TRUE(registerSubjectType(mgr, "T", QStringLiteral("Old")));
  ASSERT_TRUE(registerSubjectType(mgr, "U", QStringLiteral("Old")));

  // Another parent: the type leaves the group of the former one.
  ASSERT_TRUE(registerSubjectType(mgr, "T", QStringLiteral("New")));
  // The former group has to be found through the old record, before the new parent overwrites it;
  // otherwise T would be listed under both parents.
  EXPECT_EQ(mgr.subTypes(QStringLiteral("Old")), QStringList{QStringLiteral("U")});
  EXPECT_EQ(mgr.subTypes(QStringLiteral("New")), QStringList{QStringLiteral("T")});
  // U has lost its only sibling, although its own record did not change.
  EXPECT_FALSE(mgr.hasSiblings(QStringLiteral("U")));

  // Inactive now: out of the registered types and of every group.
  ASSERT_TRUE(registerSubjectType(mgr, "T", QStringLiteral("New"), false));
  EXPECT_EQ(mgr.registeredTypes(), QStringList{QStringLiteral("U")});
  EXPECT_EQ(mgr.inactiveTypes(), QStringList{QStringLiteral("T")});
  // T was the only entry under New, so the group is empty while the type stays registered as
  // inactive.
  EXPECT_TRUE(mgr.subTypes(QStringLiteral("New")).isEmpty());

  // Active again: back the other way.
  ASSERT_TRUE(registerSubjectType(mgr, "T", QStringLiteral("Old")));
  // T was registered first but now stands last: it lost its place when it became inactive and is
  // appended when it returns.
  EXPECT_EQ(mgr.registeredTypes(), (QStringList{QStringLiteral("U"), QStringLiteral("T")}));
  EXPECT_TRUE(mgr.inactiveTypes().isEmpty());
  // The same holds in the group, which T left when it moved to New.
  EXPECT_EQ(mgr.subTypes(QStringLiteral("Old")),
            (QStringList{QStringLiteral("U"), QStringLiteral("T")}));
}

TEST(OvQMapPrototypeMgrTest, SubTypesAndSiblingsFollowTheParentGroups)
{
  OvQMapPrototypeMgr mgr;
  ASSERT_TRUE(registerSubjectType(mgr, "A", QStringLiteral("P")));
  EXPECT_EQ(mgr.subTypes(QStringLiteral("P")), QStringList{QStringLiteral("A")});
  // A group of one gives no siblings, although subTypes() lists its single member.
  EXPECT_FALSE(mgr.hasSiblings(QStringLiteral("A")));
  EXPECT_TRUE(mgr.siblings(QStringLiteral("A")).isEmpty());

  ASSERT_TRUE(registerSubjectType(mgr, "Alone"));
  ASSERT_TRUE(registerSubjectType(mgr, "B", QStringLiteral("P")));
  // Registering again keeps one entry in the group.
  ASSERT_TRUE(registerSubjectType(mgr, "A", QStringLiteral("P")));
  const QStringList group = {QStringLiteral("A"), QStringLiteral("B")};
  // A was registered again after B and still stands first, so an active type that keeps its parent
  // keeps its place in the group and in the list of types.
  EXPECT_EQ(mgr.subTypes(QStringLiteral("P")), group);
  EXPECT_EQ(mgr.registeredTypes(),
            (QStringList{QStringLiteral("A"), QStringLiteral("Alone"), QStringLiteral("B")}));
  for (const char *type : {"A", "B"})
  {
    SCOPED_TRACE(type);
    EXPECT_TRUE(mgr.hasSiblings(QLatin1String(type)));
    // The answer is the whole group and includes the type that was asked about, so a caller who
    // wants only the others has to leave it out.
    EXPECT_EQ(mgr.siblings(QLatin1String(type)), group);
  }
  EXPECT_FALSE(mgr.hasSiblings(QStringLiteral("Alone")));
  // A type without a parent belongs to no group; types without parents are not siblings of each
  // other.
  EXPECT_TRUE(mgr.siblings(QStringLiteral("Alone")).isEmpty());
  EXPECT_TRUE(mgr.subTypes(QStringLiteral("Alone")).isEmpty());

  // The last sub-type gone, the group goes; the parent's texts stay.
  ASSERT_TRUE(mgr.registerParentType(QStringLiteral("P"), QStringLiteral("Pe"),
                                     QStringLiteral("Pes")));
  // With A gone the group shrinks to one, and B stops having siblings.
  ASSERT_TRUE(mgr.unregisterType(QStringLiteral("A")));
  EXPECT_EQ(mgr.subTypes(QStringLiteral("P")), QStringList{QStringLiteral("B")});
  EXPECT_FALSE(mgr.hasSiblings(QStringLiteral("B")));
  ASSERT_TRUE(mgr.unregisterType(QStringLiteral("B")));
  EXPECT_TRUE(mgr.subTypes(QStringLiteral("P")).isEmpty());
  // The texts were given through registerParentType() and do not depend on the group, so a
  // sub-type registered later would find them again.
  EXPECT_EQ(mgr.parentDisplay(QStringLiteral("P")), QStringLiteral("Pe"));
  EXPECT_EQ(mgr.parentPluralDisplay(QStringLiteral("P")), QStringLiteral("Pes"));
}

TEST(OvQMapPrototypeMgrTest, ParentTypesKeepTheirLatestTexts)
{
  OvQMapPrototypeMgr mgr;
  // A null and an empty parent name are both refused, so neither can become a key under which
  // texts are found.
  EXPECT_FALSE(mgr.registerParentType(QString(), QStringLiteral("x"), QStringLiteral("xs")));
  EXPECT_FALSE(mgr.registerParentType(QString(""), QStringLiteral("x"), QStringLiteral("xs")));
  EXPECT_TRUE(mgr.parentDisplay(QString("")).isNull());

  ASSERT_TRUE(mgr.registerParentType(QStringLiteral("Location"), QStringLiteral("Point"),
                                     QStringLiteral("Points")));
  ASSERT_TRUE(mgr.registerParentType(QStringLiteral("Location"),
                                     QStringLiteral("Advanced Point"),
                                     QStringLiteral("Advanced Points")));
  // The second call replaces both texts of the first; nothing of the old pair is left.
  EXPECT_EQ(mgr.parentDisplay(QStringLiteral("Location")), QStringLiteral("Advanced Point"));
  EXPECT_EQ(mgr.parentPluralDisplay(QStringLiteral("Location")),
            QStringLiteral("Advanced Points"));
  // A parent type is no type.
  expectUnregistered(mgr, QStringLiteral("Location"));
}

// ---- the change signal ------------------------------------------------------------------

TEST(OvQMapPrototypeMgrTest, ChangesReachTheGuiThreadFromARegistrationOnAnyThread)
{
  OvQMapPrototypeMgr mgr;
  ChangeRecorder recorder(&mgr);
  // The worker makes seven calls, of which five lead to a change. Registering NoParent and
  // Inactive is silent, but each removal is announced, whatever the parent or the active state
  // was.
  std::thread worker([&mgr] {
    registerSubjectType(mgr, "A", QStringLiteral("P"));
    registerSubjectType(mgr, "A", QStringLiteral("P"));
    registerSubjectType(mgr, "NoParent");
    registerSubjectType(mgr, "Inactive", QStringLiteral("P"), false);
    mgr.unregisterType(QStringLiteral("A"));
    mgr.unregisterType(QStringLiteral("NoParent"));
    mgr.unregisterType(QStringLiteral("Inactive"));
  });
  // Joining first makes sure that all the changes are posted before the recorder is looked at.
  worker.join();
  // Nothing is emitted on the calling thread.
  EXPECT_TRUE(recorder.changes.empty());

  struct Expected
  {
    const char *type;
    bool isRegistered;
  };
  // A appears twice as registered because registering again is announced again. The order is that
  // of the calls on the worker.
  const Expected expected[] = {
      {"A", true}, {"A", true}, {"A", false}, {"NoParent", false}, {"Inactive", false},
  };
  const size_t count = sizeof(expected) / sizeof(expected[0]);
  // The wait ends as soon as enough changes have come, so it cannot notice a surplus. The extra
  // run of the queue after it gives a sixth change the chance to arrive and fail the exact count.
  ASSERT_TRUE(processEventsUntil([&] { return recorder.changes.size() >= count; }));
  processPostedEvents();
  ASSERT_EQ(recorder.changes.size(), count);
  for (size_t i = 0; i < count; ++i)
  {
    SCOPED_TRACE(i);
    EXPECT_EQ(recorder.changes[i].type, QLatin1String(expected[i].type));
    EXPECT_EQ(recorder.changes[i].isRegistered, expected[i].isRegistered);
    EXPECT_EQ(recorder.changes[i].thread, QCoreApplication::instance()->thread());
  }
}

TEST(OvQMapPrototypeMgrTest, EmitSignalEventsWithoutTheirParametersAreDropped)
{
  OvQMapPrototypeMgr mgr;
  QSignalSpy spy(&mgr, &OvQMapPrototypeMgr::registeredTypeChange);
  // The signal needs a type and a flag. The first event carries only the type, the second carries
  // nothing, and the third carries both. postEvent() takes over the event, which is why each one
  // is created with new.
  QCoreApplication::postEvent(
      &mgr, new OvQEmitSignalEvent(OvQMapPrototypeMgr::EMIT_REGISTERED_TYPE_CHANGE,
                                   new QVariant(QStringLiteral("T"))));
  QCoreApplication::postEvent(
      &mgr, new OvQEmitSignalEvent(OvQMapPrototypeMgr::EMIT_REGISTERED_TYPE_CHANGE));
  QCoreApplication::postEvent(
      &mgr, new OvQEmitSignalEvent(OvQMapPrototypeMgr::EMIT_REGISTERED_TYPE_CHANGE,
                                   new QVariant(QStringLiteral("T")), new QVariant(true)));
  processPostedEvents();
  // A single emission with the values of the third event shows that the incomplete ones were
  // dropped and did not stop the queue.
  ASSERT_EQ(spy.count(), 1);
  EXPECT_EQ(spy.at(0).at(0).toString(), QStringLiteral("T"));
  EXPECT_TRUE(spy.at(0).at(1).toBool());
}

TEST(OvQMapPrototypeMgrTest, DestroyTellsTheReceiversOnTheGuiThreadThenDeletesLater)
{
  // The registry has to be on the heap, since destroy() ends in its deletion; a local object would
  // be destroyed twice.
  auto *mgr = new OvQMapPrototypeMgr();
  QPointer<OvQMapPrototypeMgr> guard(mgr);
  int told = 0;
  // This connection has no context object, so it lasts until the registry disconnects it or is
  // deleted.
  QObject::connect(mgr, &QObject::destroyed, [&told] { ++told; });
  QSignalSpy changes(mgr, &OvQMapPrototypeMgr::registeredTypeChange);
  registerSubjectType(*mgr, "A", QStringLiteral("P"));

  static_cast<OvQDestroyable *>(mgr)->destroy();
  // destroy() only posts the request; the receivers hear nothing before the events run.
  EXPECT_EQ(told, 0);
  processPostedEvents();
  EXPECT_EQ(told, 1);
  // The change posted before destroy() still came through.
  EXPECT_EQ(changes.count(), 1);
  // Qt holds a deferred delete back until a suitable event loop is reached, which this test does
  // not run, so such events are sent by hand while waiting.
  ASSERT_TRUE(processEventsUntil([&] {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return guard.isNull();
  }));
  // The QObject destructor emits destroyed() as well. A count that is still 1 shows that the
  // deletion did not tell the receivers a second time.
  EXPECT_EQ(told, 1);
}

// ---- texts, feedback types and task lists -------------------------------------------------

TEST(OvQMapPrototypeMgrTest, VisibilityTextsConvertBothWays)
{
  struct Case
  {
    const char *text;
    int value;
    bool isLogged;
  };
  // Upper and lower case do not matter, but the text has to match otherwise: "Default Off" with a
  // space is not taken for 2 and falls back to 1 with a log line, as the empty text does.
  const Case cases[] = {
      {"AlwaysOn", 0, false},   {"DefaultOn", 1, false},  {"DefaultOff", 2, false},
      {"AlwaysOff", 3, false},  {"alwayson", 0, false},   {"ALWAYSOFF", 3, false},
      {"defaultoff", 2, false}, {"Default Off", 1, true}, {"", 1, true},
      {"On", 1, true},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.text);
    // Each case has its own capture, so a line logged for one text cannot satisfy the check of the
    // next.
    LogCapture log(OvLog::Normal);
    EXPECT_EQ(OvQMapPrototypeMgr::toVisibility(QLatin1String(c.text)), c.value);
    const std::string line = std::string("OvQMapPrototypeMgr::toVisibility(") + c.text +
                             ") unrecognized text, returning default";
    EXPECT_EQ(log.contains(line), c.isLogged);
  }

  const char *const texts[] = {"AlwaysOn", "DefaultOn", "DefaultOff", "AlwaysOff"};
  for (int value = 0; value < 4; ++value)
  {
    EXPECT_EQ(OvQMapPrototypeMgr::toText(value), QLatin1String(texts[value]));
    // Converting to text and back has to give the same value, so the two functions must be changed
    // together.
    EXPECT_EQ(OvQMapPrototypeMgr::toVisibility(OvQMapPrototypeMgr::toText(value)), value);
  }
  for (int value : {4, -1, 100})
  {
    const QString text = OvQMapPrototypeMgr::toText(value);
    // A value without a name gives an empty text that is not null, unlike the null texts for an
    // unregistered type.
    EXPECT_TRUE(text.isEmpty()) << value;
    EXPECT_FALSE(text.isNull()) << value;
  }
}

TEST(OvQMapPrototypeMgrTest, FeedbackTypesKeepTheirOrderAndDuplicates)
{
  OvQMapPrototypeMgr mgr;
  EXPECT_TRUE(mgr.registeredFeedbackTypes().isEmpty());
  for (const char *name : {"Bump", "Stall", "Bump"})
    mgr.registerFeedbackType(QLatin1String(name));
  // Unlike the types, feedback names are not looked up before they are added, so the second "Bump"
  // is kept as its own entry.
  EXPECT_EQ(mgr.registeredFeedbackTypes(),
            (QStringList{QStringLiteral("Bump"), QStringLiteral("Stall"), QStringLiteral("Bump")}));
}

TEST(OvQMapPrototypeMgrTest, TaskListIdsComeOnceInTheOrderOfTheTypeNames)
{
  OvQMapPrototypeMgr mgr;
  // The lambda only builds the subject; ownership passes to the registry in the call that
  // registers it.
  auto subjectWithLists = [](const QStringList &ids) {
    OvQPoseData *subject = poseSubject();
    subject->setTaskListInfo(ids.size(), ids, ids, QStringList());
    return subject;
  };
  // Registered out of name order; "Beta" shares an id with "Alpha" and has
  // an empty one.
  mgr.registerType(QStringLiteral("Beta"), nullptr,
                   subjectWithLists({QStringLiteral("b1"), QString(""), QStringLiteral("a1")}),
                   QString(), QString(), QString(), OvQMapPrototypeMgr::DEFAULT_ON, false, true);
  // Alpha is inactive, yet its ids are expected: the collection covers inactive types too.
  mgr.registerType(QStringLiteral("Alpha"), nullptr,
                   subjectWithLists({QStringLiteral("a1"), QStringLiteral("a2")}), QString(),
                   QString(), QString(), OvQMapPrototypeMgr::DEFAULT_ON, false, false);
  // This type has an item but no subject, so it has no task lists and has to be passed over.
  mgr.registerType(QStringLiteral("Item"), new TestCoordItem(nullptr, nullptr, nullptr, 12),
                   nullptr, QString(), QString(), QString(), OvQMapPrototypeMgr::DEFAULT_ON,
                   false, true);
  // Alpha comes first by name and gives a1 and a2. Beta then adds b1; its empty id is dropped, and
  // a1 is already in the list.
  EXPECT_EQ(mgr.registeredTaskListIds(),
            (QStringList{QStringLiteral("a1"), QStringLiteral("a2"), QStringLiteral("b1")}));
}

// ---- legend pixmaps ------------------------------------------------------------------------

TEST(OvQMapPrototypeMgrTest, TheLegendPixmapIsTheShapeOnAWhiteSquareInsideTheMask)
{
  OvQMapPrototypeMgr mgr;
  auto *prefs = new OvQMapItemUserPrefs(QString(), QColor(200, 0, 0), 1, false);
  auto *item = new TestCoordItem(nullptr, prefs, nullptr, 12, false, QStringLiteral("legend"));
  // As a child of the item, the prefs are deleted with it when the registry deletes the prototype.
  prefs->setParent(item);
  ASSERT_TRUE(mgr.registerType(QStringLiteral("Item"), item, nullptr, QString(), QString(),
                               QString(), OvQMapPrototypeMgr::DEFAULT_ON, false, true));
  // The log is shared by the test items, so it is emptied here to hold only what the painting of
  // the pixmap writes.
  mapTestLog().clear();

  const QPixmap pixmap = mgr.pixmap(QStringLiteral("Item"));
  ASSERT_FALSE(pixmap.isNull());
  EXPECT_EQ(pixmap.width(), OvQMapPrototypeMgr::PIXMAP_SIZE);
  EXPECT_EQ(pixmap.height(), OvQMapPrototypeMgr::PIXMAP_SIZE);
  // A single entry means that only the shape of the item was painted, once and with no other part
  // of it.
  EXPECT_EQ(mapTestLog(), QStringList{QStringLiteral("legend:shape")});
  EXPECT_EQ(item->lastDetailLevel(), 1);

  // The native format of a pixmap depends on the platform. Converting to 32 bits with alpha makes
  // the transparent pixels readable everywhere.
  const QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
  struct Pixel
  {
    int x;
    int y;
    QColor color; // invalid: transparent
  };
  // The mask covers columns 10 - 8 to 10 + 8 and rows 9 - 8 to 9 + 8, which is 2 to 18 and 1 to
  // 17. So (2, 1) and (18, 17) are its corners, while (1, 10), (19, 10) and (10, 18) lie one pixel
  // beyond an edge.
  const Pixel pixels[] = {
      // The shape, 14 pixels around the centre (10, 10).
      {10, 10, QColor(200, 0, 0)},
      {5, 5, QColor(200, 0, 0)},
      {15, 15, QColor(200, 0, 0)},
      // The white square of the mask around it, 17 pixels around (10, 9).
      {2, 1, Qt::white},
      {18, 17, Qt::white},
      {10, 1, Qt::white},
      // Outside the mask.
      {0, 0, QColor()},
      {1, 10, QColor()},
      {19, 10, QColor()},
      {10, 18, QColor()},
      {19, 19, QColor()},
  };
  for (const Pixel &p : pixels)
  {
    SCOPED_TRACE(testing::Message() << p.x << "," << p.y);
    const QColor color = image.pixelColor(p.x, p.y);
    // A default QColor is invalid and stands for a transparent pixel, where only the alpha is
    // compared because the colour beneath has no meaning.
    if (!p.color.isValid())
    {
      EXPECT_EQ(color.alpha(), 0);
      continue;
    }
    EXPECT_EQ(color.alpha(), 255);
    EXPECT_EQ(color.rgb(), p.color.rgb());
  }

  // Painted once; later requests share it.
  EXPECT_EQ(mgr.pixmap(QStringLiteral("Item")).cacheKey(), pixmap.cacheKey());
  // The log still has the one entry from the first request, so the item was not painted again.
  EXPECT_EQ(mapTestLog().size(), 1);
}

TEST(OvQMapPrototypeMgrTest, TheMaskIsASharedSquare)
{
  OvQMapPrototypeMgr mgr;
  // A bitmap has one bit per pixel; in 32-bit form the set pixels become black and can be compared
  // as colours.
  const QImage mask = mgr.createMask().toImage().convertToFormat(QImage::Format_RGB32);
  ASSERT_EQ(mask.size(), QSize(20, 20));
  int opaque = 0;
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x)
    {
      const bool isOpaque = mask.pixel(x, y) == qRgb(0, 0, 0); // Qt::color1
      const bool isInSquare = x >= 2 && x <= 18 && y >= 1 && y <= 17;
      EXPECT_EQ(isOpaque, isInSquare) << x << "," << y;
      opaque += isOpaque ? 1 : 0;
    }
  // Columns 2 to 18 and rows 1 to 17 are 17 each, which makes 289 set pixels.
  EXPECT_EQ(opaque, 17 * 17);
  OvQMapPrototypeMgr other;
  // The comparison is by content: two registries have to give the same mask.
  EXPECT_EQ(other.createMask().toImage(), mgr.createMask().toImage());
}

TEST(OvQMapPrototypeMgrTest, ATypeWithoutAnItemHasNoPixmapAndIsTriedAgain)
{
  OvQMapPrototypeMgr mgr;
  ASSERT_TRUE(registerSubjectType(mgr, "Subject"));
  QtMessageCapture messages;
  EXPECT_TRUE(mgr.pixmap(QStringLiteral("Subject")).isNull());
  EXPECT_TRUE(mgr.pixmap(QStringLiteral("Subject")).isNull());
  // One message for each request shows that the failure is not kept as a result, so a type that
  // gets an item later can still have its pixmap.
  EXPECT_EQ(messages.count(QStringLiteral("ASSERT: \"item != NULL\"")), 2);
  // createPixmap() returns a pointer and gives null for failure, where pixmap() turns a failure
  // into a null pixmap.
  EXPECT_EQ(mgr.createPixmap(QStringLiteral("Unknown")), nullptr);
}

TEST(OvQMapPrototypeMgrTest, TheCheckedPixmapHasTheCheckImageOverIt)
{
  TestIconFolders icons;
  icons.addIcon(QStringLiteral("draw/"), QStringLiteral("check.png"));
  // The icon folder has to be chosen before the first checkedPixmap() call, which loads the check
  // image.
  icons.use(TestIconFolders::FIRST);
  OvQMapPrototypeMgr mgr;
  QPixmap plain(OvQMapPrototypeMgr::PIXMAP_SIZE, OvQMapPrototypeMgr::PIXMAP_SIZE);
  // A white ground makes the pixels of the check image stand out from those it leaves alone.
  plain.fill(Qt::white);

  const QImage checked = mgr.checkedPixmap(plain).toImage();
  const QColor checkColor = TestIconFolders::color(TestIconFolders::FIRST);
  const int size = TestIconFolders::ICON_SIZE;
  // The check image is drawn from the top left corner at its own size, so its last pixel is (size
  // - 1, size - 1) and (size, size) is the first one to show the pixmap below.
  EXPECT_EQ(checked.pixelColor(0, 0).rgb(), checkColor.rgb());
  EXPECT_EQ(checked.pixelColor(size - 1, size - 1).rgb(), checkColor.rgb());
  EXPECT_EQ(checked.pixelColor(size, size).rgb(), QColor(Qt::white).rgb());
  // The pixmap given is left as it was.
  EXPECT_EQ(plain.toImage().pixelColor(0, 0).rgb(), QColor(Qt::white).rgb());

  // The image is kept once loaded, whatever the icon folder says later.
  icons.use(TestIconFolders::SECOND);
  EXPECT_EQ(mgr.checkedPixmap(plain).toImage().pixelColor(0, 0).rgb(), checkColor.rgb());
}

// ---- preferences and the lock --------------------------------------------------------------

TEST(OvQMapPrototypeMgrTest, DisconnectingThePrototypePrefsCutsEveryConnection)
{
  OvQMapPrototypeMgr mgr;
  auto *prefs = new OvQMapItemUserPrefs(QString(), Qt::red, 1, false);
  auto *item = new TestCoordItem(nullptr, prefs, nullptr, 12);
  // The prefs belong to the item and go with it, so they live as long as the registry keeps the
  // prototype.
  prefs->setParent(item);
  auto *clone = item->clone(nullptr);
  ASSERT_NE(clone, nullptr);
  ASSERT_TRUE(mgr.registerType(QStringLiteral("Styled"), item, nullptr, QString(), QString(),
                               QString(), OvQMapPrototypeMgr::DEFAULT_ON, false, true));
  // This item has no prefs. Disconnecting has to step over it, and the message check further down
  // shows that it does so without an assertion.
  ASSERT_TRUE(mgr.registerType(QStringLiteral("Plain"), new TestCoordItem(nullptr, nullptr,
                                                                           nullptr, 12),
                               nullptr, QString(), QString(), QString(),
                               OvQMapPrototypeMgr::DEFAULT_ON, false, true));
  int calls = 0;
  QObject::connect(prefs, &OvQUserPrefs::prefsChanged, [&calls] { ++calls; });
  // The signal is emitted once before the cut to prove that the connection works; otherwise the
  // unchanged count afterwards would prove nothing.
  emit prefs->prefsChanged();
  EXPECT_EQ(calls, 1);

  QtMessageCapture messages;
  mgr.disconnectPrototypePrefs();
  // The colour is changed in the shared prefs and the signal is emitted by hand as well, so both
  // ways of telling a listener are tried after the cut.
  prefs->setColor(OvQMapItemUserPrefs::COLOR, Qt::blue);
  emit prefs->prefsChanged();
  EXPECT_EQ(calls, 1);
  // The clone that shares the prefs no longer follows them either.
  EXPECT_EQ(clone->color(), QColor(Qt::red));
  EXPECT_TRUE(messages.messages().isEmpty()) << qPrintable(messages.messages().join('\n'));
  // The clone was never registered, so the test has to delete it. That happens while the prefs it
  // shares still exist, since they go with the registry at the end.
  delete clone;
}

TEST(OvQMapPrototypeMgrTest, TheLockIsRecursiveAndHoldsOffOtherThreads)
{
  OvQMapPrototypeMgr mgr;
  mgr.lock("test");
  // Each lock needs its own unlock: the second one, on the same thread, must not block and adds a
  // level.
  mgr.lock("test again");
  // The registry's own operations run under a lock the caller holds.
  ASSERT_TRUE(registerSubjectType(mgr, "Mine"));
  // Both threads use this flag, one writing and one reading without a lock in common, hence the
  // atomic.
  std::atomic<bool> isDone{false};
  std::thread worker([&] {
    registerSubjectType(mgr, "Theirs");
    isDone = true;
  });
  // This gives back one level only. The lock is still held, so the worker cannot have finished
  // registering its type.
  mgr.unlock("test again");
  EXPECT_FALSE(isDone.load());
  EXPECT_EQ(mgr.registeredTypes(), QStringList{QStringLiteral("Mine")});
  // The last level has to be released before the join, or the main thread would wait for a worker
  // that waits for the lock.
  mgr.unlock("test");
  worker.join();
  EXPECT_EQ(mgr.registeredTypes(),
            (QStringList{QStringLiteral("Mine"), QStringLiteral("Theirs")}));
}

// ---- the map's default types -----------------------------------------------------------------

TEST(OvQMapDefaultPrototypesMapTest, RegistersTheMapKindsWithTheirSubjects)
{
  OvQMapPrototypeMgr mgr;
  ChangeRecorder recorder(&mgr);
  OvQMapDefaultPrototypesMap defaults;
  defaults.registerDefaults(&mgr);

  EXPECT_EQ(mgr.registeredTypes(),
            (QStringList{QStringLiteral("DataLine"), QStringLiteral("Dock"),
                         QStringLiteral("ForbiddenArea"), QStringLiteral("ForbiddenLine"),
                         QStringLiteral("Goal"), QStringLiteral("HomeArea"),
                         QStringLiteral("HomePoint")}));
  EXPECT_TRUE(mgr.inactiveTypes().isEmpty());
  struct Case
  {
    const char *type;
    const char *display;
    // qobject_cast gives null for an object of another class, and the pointer converts to the bool
    // returned here.
    std::function<bool(OvQCoordDataSubject *)> isShape;
  };
  // DataLine is missing from the table because it is a map data item and would fail the checks
  // shared by the other six; it is checked after the loop.
  const Case cases[] = {
      {"Dock", "Dock", [](OvQCoordDataSubject *s) { return qobject_cast<OvQPoseData *>(s); }},
      {"Goal", "Goal", [](OvQCoordDataSubject *s) { return qobject_cast<OvQGoalData *>(s); }},
      {"ForbiddenArea", "Forbidden Area",
       [](OvQCoordDataSubject *s) { return qobject_cast<OvQRectData *>(s); }},
      {"ForbiddenLine", "Forbidden Line",
       [](OvQCoordDataSubject *s) { return qobject_cast<OvQLineData *>(s); }},
      {"HomeArea", "Home Area",
       [](OvQCoordDataSubject *s) { return qobject_cast<OvQRectData *>(s); }},
      {"HomePoint", "Home Point",
       [](OvQCoordDataSubject *s) { return qobject_cast<OvQPoseData *>(s); }},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.type);
    const QString type = QLatin1String(c.type);
    OvQCoordDataSubject *subject = mgr.subjectPrototype(type);
    ASSERT_NE(subject, nullptr);
    EXPECT_TRUE(c.isShape(subject));
    EXPECT_EQ(subject->type(), type);
    EXPECT_EQ(mgr.toDisplay(type), QLatin1String(c.display));
    EXPECT_EQ(mgr.visibility(type), OvQMapPrototypeMgr::DEFAULT_ON);
    EXPECT_TRUE(mgr.parentType(type).isNull());
    EXPECT_FALSE(mgr.isMapDataItem(type));
    EXPECT_TRUE(mgr.isActive(type));
  }
  EXPECT_TRUE(mgr.isMapDataItem(QStringLiteral("DataLine")));
  EXPECT_EQ(mgr.description(QStringLiteral("DataLine")), QStringLiteral("Line"));
  // A goal model carries the goal's two task lists.
  EXPECT_EQ(mgr.subjectPrototype(QStringLiteral("Goal"))->taskListCount(),
            OvQGoalData::TASK_LIST_COUNT);
  EXPECT_EQ(mgr.subjectPrototype(QStringLiteral("Goal"))->name(), QStringLiteral("New Goal"));
  EXPECT_EQ(mgr.subjectPrototype(QStringLiteral("Dock"))->name(), QStringLiteral("New Dock"));
  // Each row holds the parent name, its singular and its plural. Goal, Dock and DataLine are names
  // of types as well, while Location, Boundary and Sector are known as parents only and are ready
  // for sub-types registered later.
  const char *const parents[][3] = {
      {"Goal", "Goal", "Goals"},
      {"Dock", "Dock", "Docks"},
      {"Location", "Advanced Point", "Advanced Points"},
      {"Boundary", "Advanced Line", "Advanced Lines"},
      {"Sector", "Advanced Area", "Advanced Areas"},
      {"DataLine", "Line", "Lines"},
  };
  for (const auto &parent : parents)
  {
    EXPECT_EQ(mgr.parentDisplay(QLatin1String(parent[0])), QLatin1String(parent[1]));
    EXPECT_EQ(mgr.parentPluralDisplay(QLatin1String(parent[0])), QLatin1String(parent[2]));
  }
  // None of the defaults has a parent type, so none is announced.
  processPostedEvents();
  // The queue has just run, so an empty recorder means that seven registrations announced nothing.
  EXPECT_TRUE(recorder.changes.empty());
}

TEST(OvQMapDefaultPrototypesMapTest, LineTypesTakeTheirDisplayFromTheTexts)
{
  struct Case
  {
    const char *type;
    QString parent;
    QString display;
    QString expectedDisplay;
  };
  // A display name that is given wins. Without one, DataLine has a text of its own and shows as
  // "Line", while Laser_DataLine has none and falls back to its type name.
  const Case cases[] = {
      {"DataLine", QString(), QString(), QStringLiteral("Line")},
      {"Laser_DataLine", QStringLiteral("DataLine"), QString(), QStringLiteral("Laser_DataLine")},
      {"Sonar_DataLine", QStringLiteral("DataLine"), QStringLiteral("Sonar Line"),
       QStringLiteral("Sonar Line")},
  };
  OvQMapPrototypeMgr mgr;
  OvQMapDefaultPrototypesMap defaults;
  // The number goes up with each case, so the line types get different layers.
  int layer = -40;
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.type);
    ASSERT_TRUE(defaults.registerLineType(c.type, layer++, &mgr, c.parent, c.display));
    const QString type = QLatin1String(c.type);
    EXPECT_EQ(mgr.toDisplay(type), c.expectedDisplay);
    // QString compares null and empty as equal, so the null parent of DataLine matches the null
    // answer.
    EXPECT_EQ(mgr.parentType(type), c.parent);
    EXPECT_EQ(mgr.description(type), QStringLiteral("Line"));
    EXPECT_TRUE(mgr.isMapDataItem(type));
    EXPECT_TRUE(mgr.isActive(type));
    EXPECT_TRUE(qobject_cast<OvQLineData *>(mgr.subjectPrototype(type)));
  }
  // DataLine is a type and a parent at once: it has its own record and also heads the group of the
  // two others.
  EXPECT_EQ(mgr.subTypes(QStringLiteral("DataLine")),
            (QStringList{QStringLiteral("Laser_DataLine"), QStringLiteral("Sonar_DataLine")}));
  EXPECT_TRUE(mgr.hasSiblings(QStringLiteral("Laser_DataLine")));
  // The test registers no parent type itself, so this text comes with the registration of the line
  // types.
  EXPECT_EQ(mgr.parentPluralDisplay(QStringLiteral("DataLine")), QStringLiteral("Lines"));
  // A null type name is refused with false before it can become a key.
  EXPECT_FALSE(defaults.registerLineType(nullptr, -40, &mgr, QString(), QString()));
}

TEST(OvQMapDefaultPrototypesMapTest, NullManagerIsRefused)
{
  OvQMapDefaultPrototypesMap defaults;
  QtMessageCapture messages;
  // The null pointer has to be caught before the first registration; the call then reports it and
  // returns.
  defaults.registerDefaults(nullptr);
  EXPECT_TRUE(messages.contains(QStringLiteral("ASSERT: \"prototypeMgr != NULL\"")));
}

} // namespace
