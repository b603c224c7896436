#include "OvQMapPrototypeMgr.h"

#include "OvQGoalData.h"
#include "OvQLineData.h"
#include "OvQMapDefaultPrototypesMap.h"
#include "OvQPoseData.h"
#include "OvQRectData.h"
#include "OvLog.h"

#include "LogCapture.h"
#include "QtMessageCapture.h"
#include "QtWaitFor.h"

#include <QPointer>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

/// An item prototype with preferences, as the map view's items have.
class PrefsItem : public QObject
{
  Q_OBJECT

public:
  PrefsItem() : myPrefs(new QObject(this)) {}
  Q_INVOKABLE QObject *userPrefs() { return myPrefs; }
  QObject *myPrefs;
};

class PrefsSender : public QObject
{
  Q_OBJECT

signals:
  void changed();
};

OvQLineData *lineSubject()
{
  return new OvQLineData();
}

TEST(OvQMapPrototypeMgrTest, UnknownTypesGiveNeutralAnswers)
{
  OvQMapPrototypeMgr mgr;
  const QString type = QStringLiteral("Nothing");
  EXPECT_FALSE(mgr.isRegistered(type));
  EXPECT_EQ(mgr.subjectPrototype(type), nullptr);
  EXPECT_EQ(mgr.itemPrototype(type), nullptr);
  EXPECT_TRUE(mgr.parentType(type).isNull());
  EXPECT_TRUE(mgr.toDisplay(type).isNull());
  EXPECT_EQ(mgr.visibility(type), OvQMapPrototypeMgr::DEFAULT_ON);
  EXPECT_TRUE(mgr.subTypes(type).isEmpty());

  LogCapture log(OvLog::Normal);
  EXPECT_FALSE(mgr.unregisterType(type));
  EXPECT_TRUE(log.contains("OvQMapPrototypeMgr::unregisterType(Nothing) not registered"));
}

TEST(OvQMapPrototypeMgrTest, RegisteredTypesAnswerWithTheirEntry)
{
  OvQMapPrototypeMgr mgr;
  OvQLineData *subject = lineSubject();
  ASSERT_TRUE(mgr.registerType(QStringLiteral("Fence"), nullptr, subject,
                               QStringLiteral("Fence Line"), QStringLiteral("desc"), QString(),
                               OvQMapPrototypeMgr::ALWAYS_OFF, QStringLiteral("Boundary"), false));
  EXPECT_EQ(mgr.subjectPrototype(QStringLiteral("Fence")), subject);
  EXPECT_EQ(mgr.toDisplay(QStringLiteral("Fence")), QStringLiteral("Fence Line"));
  EXPECT_EQ(mgr.parentType(QStringLiteral("Fence")), QStringLiteral("Boundary"));
  EXPECT_EQ(mgr.visibility(QStringLiteral("Fence")), OvQMapPrototypeMgr::ALWAYS_OFF);
  // Type names are exact.
  EXPECT_FALSE(mgr.isRegistered(QStringLiteral("fence")));
}

TEST(OvQMapPrototypeMgrTest, SubTypesFollowRegistrationOrder)
{
  OvQMapPrototypeMgr mgr;
  for (const char *type : {"GoalB", "Other", "GoalA", "GoalC"})
  {
    const QString parent =
        QLatin1String(type).startsWith(QLatin1String("Goal")) ? QStringLiteral("Goal") : QString();
    mgr.registerType(QLatin1String(type), nullptr, nullptr, QLatin1String(type), QString(),
                     QString(), OvQMapPrototypeMgr::DEFAULT_ON, parent, false);
  }
  EXPECT_EQ(mgr.subTypes(QStringLiteral("Goal")),
            (QStringList{QStringLiteral("GoalB"), QStringLiteral("GoalA"),
                         QStringLiteral("GoalC")}));
  mgr.unregisterType(QStringLiteral("GoalA"));
  EXPECT_EQ(mgr.subTypes(QStringLiteral("Goal")),
            (QStringList{QStringLiteral("GoalB"), QStringLiteral("GoalC")}));
  EXPECT_TRUE(mgr.parentType(QStringLiteral("Other")).isNull());
}

TEST(OvQMapPrototypeMgrTest, UnregisterReleasesPrototypesAndAnnouncesIt)
{
  OvQMapPrototypeMgr mgr;
  QPointer<OvQLineData> subject = lineSubject();
  QPointer<QObject> item = new QObject();
  mgr.registerType(QStringLiteral("Wall"), item, subject, QString(), QString(), QString(),
                   OvQMapPrototypeMgr::DEFAULT_ON, QString(), false);
  QSignalSpy gone(&mgr, &OvQMapPrototypeMgr::typeUnregistered);
  EXPECT_TRUE(mgr.unregisterType(QStringLiteral("Wall")));
  EXPECT_TRUE(subject.isNull());
  EXPECT_TRUE(item.isNull());
  ASSERT_EQ(gone.count(), 1);
  EXPECT_EQ(gone.at(0).at(0).toString(), QStringLiteral("Wall"));
  EXPECT_FALSE(mgr.isRegistered(QStringLiteral("Wall")));

  // Registering again replaces the prototypes, releasing the former ones;
  // the manager's end releases the rest.
  QPointer<OvQLineData> first = lineSubject();
  QPointer<OvQLineData> second = lineSubject();
  {
    OvQMapPrototypeMgr scoped;
    scoped.registerType(QStringLiteral("Wall"), nullptr, first, QString(), QString(), QString(),
                        OvQMapPrototypeMgr::DEFAULT_ON, QString(), false);
    scoped.registerType(QStringLiteral("Wall"), nullptr, second, QString(), QString(), QString(),
                        OvQMapPrototypeMgr::DEFAULT_ON, QString(), false);
    EXPECT_TRUE(first.isNull());
    EXPECT_EQ(scoped.types(), QStringList{QStringLiteral("Wall")});
  }
  EXPECT_TRUE(second.isNull());
}

TEST(OvQMapPrototypeMgrTest, VisibilityTextsMapToValues)
{
  struct Case
  {
    const char *text;
    int value;
    bool logged;
  };
  const Case cases[] = {
      {"AlwaysOn", 0, false},  {"DefaultOn", 1, false}, {"DefaultOff", 2, false},
      {"AlwaysOff", 3, false}, {"alwaysoff", 1, true},  {"", 1, true},
  };
  for (const Case &c : cases)
  {
    LogCapture log(OvLog::Normal);
    EXPECT_EQ(OvQMapPrototypeMgr::toVisibility(QLatin1String(c.text)), c.value) << c.text;
    const std::string line = std::string("OvQMapPrototypeMgr::toVisibility(") + c.text +
                             ") unrecognized text, returning default";
    EXPECT_EQ(log.contains(line), c.logged) << c.text;
  }
}

TEST(OvQMapPrototypeMgrTest, DisconnectCutsThePreferencesConnections)
{
  OvQMapPrototypeMgr mgr;
  PrefsItem *item = new PrefsItem();
  QObject *prefs = item->myPrefs;
  mgr.registerType(QStringLiteral("Styled"), item, nullptr, QString(), QString(), QString(),
                   OvQMapPrototypeMgr::DEFAULT_ON, QString(), false);
  // An item without preferences is passed over quietly.
  mgr.registerType(QStringLiteral("Plain"), new QObject(), nullptr, QString(), QString(),
                   QString(), OvQMapPrototypeMgr::DEFAULT_ON, QString(), false);

  PrefsSender receiverSide;
  int calls = 0;
  QObject::connect(prefs, &QObject::objectNameChanged, &receiverSide, [&] { ++calls; });
  prefs->setObjectName(QStringLiteral("one"));
  EXPECT_EQ(calls, 1);

  QtMessageCapture messages;
  mgr.disconnectPrototypePrefs();
  prefs->setObjectName(QStringLiteral("two"));
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(messages.messages().isEmpty());
}

TEST(OvQMapDefaultPrototypesMapTest, RegistersTheMapKindsWithTheirShapes)
{
  OvQMapPrototypeMgr mgr;
  OvQMapDefaultPrototypesMap defaults;
  defaults.registerDefaults(&mgr);

  EXPECT_EQ(mgr.types(), (QStringList{QStringLiteral("DataLine"), QStringLiteral("Dock"),
                                      QStringLiteral("ForbiddenArea"),
                                      QStringLiteral("ForbiddenLine"), QStringLiteral("Goal"),
                                      QStringLiteral("HomeArea"), QStringLiteral("HomePoint")}));
  struct Case
  {
    const char *type;
    const char *display;
    std::function<bool(OvQCoordDataSubject *)> isShape;
  };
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
    const QString type = QLatin1String(c.type);
    OvQCoordDataSubject *subject = mgr.subjectPrototype(type);
    ASSERT_NE(subject, nullptr) << c.type;
    EXPECT_TRUE(c.isShape(subject)) << c.type;
    EXPECT_EQ(mgr.toDisplay(type), QLatin1String(c.display)) << c.type;
    EXPECT_EQ(mgr.visibility(type), OvQMapPrototypeMgr::DEFAULT_ON) << c.type;
    EXPECT_TRUE(mgr.parentType(type).isNull()) << c.type;
  }
  // A goal model carries the goal's two task lists.
  EXPECT_EQ(mgr.subjectPrototype(QStringLiteral("Goal"))->taskListCount(),
            OvQGoalData::TASK_LIST_COUNT);
  EXPECT_EQ(mgr.subjectPrototype(QStringLiteral("Goal"))->name(), QStringLiteral("New Goal"));
  EXPECT_EQ(mgr.subjectPrototype(QStringLiteral("Dock"))->name(), QStringLiteral("New Dock"));
  EXPECT_EQ(mgr.parentPluralDisplay(QStringLiteral("Location")),
            QStringLiteral("Advanced Points"));
  EXPECT_EQ(mgr.layer(QStringLiteral("DataLine")), -40);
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
  const Case cases[] = {
      {"DataLine", QString(), QString(), QStringLiteral("Line")},
      {"Laser_DataLine", QStringLiteral("DataLine"), QString(), QStringLiteral("Laser_DataLine")},
      {"Sonar_DataLine", QStringLiteral("DataLine"), QStringLiteral("Sonar Line"),
       QStringLiteral("Sonar Line")},
  };
  OvQMapPrototypeMgr mgr;
  OvQMapDefaultPrototypesMap defaults;
  int layer = -40;
  for (const Case &c : cases)
  {
    ASSERT_TRUE(defaults.registerLineType(c.type, layer, &mgr, c.parent, c.display)) << c.type;
    const QString type = QLatin1String(c.type);
    EXPECT_EQ(mgr.toDisplay(type), c.expectedDisplay) << c.type;
    EXPECT_EQ(mgr.parentType(type), c.parent) << c.type;
    EXPECT_EQ(mgr.layer(type), layer) << c.type;
    EXPECT_TRUE(qobject_cast<OvQLineData *>(mgr.subjectPrototype(type))) << c.type;
    ++layer;
  }
  EXPECT_EQ(mgr.subTypes(QStringLiteral("DataLine")),
            (QStringList{QStringLiteral("Laser_DataLine"), QStringLiteral("Sonar_DataLine")}));
  EXPECT_FALSE(defaults.registerLineType(nullptr, -40, &mgr, QString(), QString()));
}

TEST(OvQMapDefaultPrototypesMapTest, NullManagerIsRefused)
{
  OvQMapDefaultPrototypesMap defaults;
  QtMessageCapture messages;
  defaults.registerDefaults(nullptr);
  EXPECT_TRUE(messages.contains(QStringLiteral("ASSERT: \"prototypeMgr != NULL\"")));
}

} // namespace

#include "OvQMapPrototypeMgrTest.moc"
