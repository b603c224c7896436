#include "OvQMapPolyArrows.h"
#include "OvQMapPolyDots.h"
#include "OvQMapPolyLine.h"
#include "OvQMapPolyPoints.h"
#include "OvQMapPolySegments.h"

#include "OvQMapItemUserPrefs.h"
#include "OvQMapPrototypeMgr.h"
#include "OvQPolyData.h"
#include "OvQPoseData.h"
#include "OvQRobotAuxPolyData.h"

#include <QMetaObject>
#include <QPointer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

typedef std::function<OvQMapPolyItem *(OvQCoordDataSubject *, OvQMapItemUserPrefs *, int)> Maker;

template <class Kind> Maker maker()
{
  return [](OvQCoordDataSubject *subject, OvQMapItemUserPrefs *prefs, int layer) {
    return new Kind(subject, prefs, nullptr, layer);
  };
}

struct KindCase
{
  const char *className;
  Maker make;
};

std::vector<KindCase> kinds()
{
  return {{"OvQMapPolyArrows", maker<OvQMapPolyArrows>()},
          {"OvQMapPolyDots", maker<OvQMapPolyDots>()},
          {"OvQMapPolyLine", maker<OvQMapPolyLine>()},
          {"OvQMapPolyPoints", maker<OvQMapPolyPoints>()},
          {"OvQMapPolySegments", maker<OvQMapPolySegments>()}};
}

} // namespace

TEST(OvQMapPolyItemTest, EveryKindKeepsItsSubjectPrefsAndLayer)
{
  OvQRobotAuxPolyData subject(0, nullptr);
  OvQMapItemUserPrefs prefs(QStringLiteral("drawing"), Qt::red, 4, false);
  for (const KindCase &kind : kinds())
  {
    SCOPED_TRACE(kind.className);
    std::unique_ptr<OvQMapPolyItem> item(kind.make(&subject, &prefs, 35));
    EXPECT_STREQ(item->metaObject()->className(), kind.className);
    EXPECT_EQ(item->subject(), &subject);
    EXPECT_EQ(item->userPrefs(), &prefs);
    EXPECT_EQ(item->userPrefs(), &prefs);
    EXPECT_EQ(item->layer(), 35);
    EXPECT_EQ(item->map(), nullptr);
    EXPECT_EQ(item->parent(), nullptr);
    EXPECT_TRUE(item->observesOnlyWhenVisible());
    // Not shown until its type's visibility or the map shows it.
    EXPECT_FALSE(item->isActive());
    EXPECT_EQ(item->color(), QColor(Qt::red));
  }
}

TEST(OvQMapPolyItemTest, EveryKindClonesIntoItsOwnClass)
{
  OvQRobotAuxPolyData subject(0, nullptr);
  subject.setPoints(QPolygon({QPoint(10, 20), QPoint(-30, 40)}));
  subject.setInitialized(true);
  OvQPolyData other;
  other.setPoints(QPolygon({QPoint(1000, 1000)}));
  other.setInitialized(true);
  OvQPoseData pose(0, OvQPoseData::HEADING_OPTIONAL);
  OvQMapItemUserPrefs prefs(QStringLiteral("drawing"), Qt::red, 4, false);
  for (const KindCase &kind : kinds())
  {
    SCOPED_TRACE(kind.className);
    std::unique_ptr<OvQMapPolyItem> item(kind.make(&subject, &prefs, 35));
    item->setVisible(true);
    item->setSelectable(false);

    std::unique_ptr<OvQMapCoordItem> clone(item->clone(&other));
    ASSERT_NE(clone, nullptr);
    EXPECT_STREQ(clone->metaObject()->className(), kind.className);
    EXPECT_EQ(clone->subject(), &other);
    EXPECT_EQ(clone->userPrefs(), &prefs);
    EXPECT_EQ(clone->layer(), 35);
    EXPECT_EQ(clone->map(), nullptr);
    EXPECT_FALSE(clone->isVisible());
    EXPECT_FALSE(clone->isSelectable());

    // Without a subject: a copy of the item's own.
    std::unique_ptr<OvQMapCoordItem> copy(item->clone(nullptr));
    ASSERT_NE(copy, nullptr);
    std::unique_ptr<OvQCoordDataSubject> copiedSubject(copy->subject());
    ASSERT_NE(copiedSubject, nullptr);
    EXPECT_NE(copiedSubject.get(), &subject);
    EXPECT_EQ(copiedSubject->points(), subject.points());
    copy.reset();

    EXPECT_EQ(item->clone(&pose), nullptr) << "pose data is no polygon data";
    std::unique_ptr<OvQMapPolyItem> empty(kind.make(nullptr, &prefs, 35));
    EXPECT_EQ(empty->clone(nullptr), nullptr);
  }
}

TEST(OvQMapPolyItemTest, PointsAreReadAndCoveredWithAMargin)
{
  OvQRobotAuxPolyData subject(0, nullptr);
  subject.setPoints(QPolygon({QPoint(10, 20), QPoint(-30, 40), QPoint(5, -7)}));
  subject.setInitialized(true);
  OvQMapPolyPoints item(&subject, nullptr, nullptr, 35);
  EXPECT_EQ(item.points(), subject.points());
  const OvQ::DoubleRect &bounds = item.boundingRect();
  EXPECT_EQ(bounds.left, -80);
  EXPECT_EQ(bounds.top, -57);
  EXPECT_EQ(bounds.right, 60);
  EXPECT_EQ(bounds.bottom, 90);

  // Hidden polygon items do not follow their subject; an empty point set
  // covers nothing.
  subject.setPoints(QPolygon());
  emit subject.dataChanged();
  EXPECT_EQ(item.points().size(), 3);
  item.handleDataChanged();
  EXPECT_TRUE(item.points().isEmpty());
  EXPECT_EQ(item.boundingRect().left, 0);
  EXPECT_EQ(item.boundingRect().right, 0);
}

TEST(OvQMapPolyItemTest, ActiveFlagFollowsSetActiveAlsoThroughTheMetaObject)
{
  OvQMapPolyLine item(nullptr, nullptr, nullptr, 10);
  item.setActive(false);
  EXPECT_FALSE(item.isActive());
  item.setActive(false);
  EXPECT_FALSE(item.isActive());
  // The map view's preferences switch prototypes by name.
  ASSERT_GE(item.metaObject()->indexOfMethod("setActive(bool)"), 0);
  ASSERT_TRUE(QMetaObject::invokeMethod(&item, "setActive", Qt::DirectConnection,
                                        Q_ARG(bool, true)));
  EXPECT_TRUE(item.isActive());
}

TEST(OvQMapPolyItemTest, SubjectAndPrefsReadNullOnceDeleted)
{
  auto *subject = new OvQRobotAuxPolyData(0, nullptr);
  auto *prefs = new OvQMapItemUserPrefs(QStringLiteral("drawing"), Qt::red, 4, false);
  OvQMapPolyDots item(subject, prefs, nullptr, 35);
  delete subject;
  delete prefs;
  EXPECT_EQ(item.subject(), nullptr);
  EXPECT_EQ(item.userPrefs(), nullptr);
}

TEST(OvQMapPolyItemTest, PrototypeManagerReachesThePrefsOfARegisteredItem)
{
  OvQMapPrototypeMgr mgr;
  auto *prefs = new OvQMapItemUserPrefs(QStringLiteral("drawing"), Qt::red, 4, false);
  auto *item = new OvQMapPolyPoints(nullptr, prefs, nullptr, 35);
  prefs->setParent(item);
  int changes = 0;
  QObject::connect(prefs, &OvQUserPrefs::prefsChanged, [&changes] { ++changes; });
  ASSERT_TRUE(mgr.registerType(QStringLiteral("drawing"), item, nullptr, QStringLiteral("Drawing"),
                               QString(), QString(), 1, false, true));
  mgr.disconnectPrototypePrefs();
  emit prefs->prefsChanged();
  EXPECT_EQ(changes, 0);

  // The manager releases the item, and with it the prefs it keeps.
  QPointer<OvQMapItemUserPrefs> guard(prefs);
  ASSERT_TRUE(mgr.unregisterType(QStringLiteral("drawing")));
  EXPECT_TRUE(guard.isNull());
}
