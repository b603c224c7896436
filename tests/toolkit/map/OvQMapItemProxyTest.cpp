/*
 * Checks a proxy item that stands on the map for a subject and draws through a real item, its own
 * clone of a prototype. When the subject reports a change of type, the proxy looks up the new
 * type's prototype through its map's data, clones it, carries its flags over and drops the old
 * real item. The fixture registers two prototypes that differ in name, colour and size, so a test
 * can tell which one is behind a proxy. Other tests cover forwarded setters, cloning, and
 * failures, after which the old real item stays in use.
 */
#include "MapTestItems.h"
#include "RecordingMap.h"

#include "OvQMapData.h"
#include "OvQMapItemProxy.h"
#include "OvQMapItemUserPrefs.h"
#include "OvQMapView.h"
#include "OvQMapPrototypeMgr.h"
#include "OvQPoseData.h"
#include "QtMessageCapture.h"

#include <QPointer>

#include <gtest/gtest.h>

#include <memory>

namespace
{

// Builds a square around its centre: squareAt(1000, 2000, 200) runs from 900 to 1100 in x and from
// 1900 to 2100 in y.
OvQ::DoubleRect squareAt(double x, double y, double size)
{
  return {x - size / 2, y - size / 2, x + size / 2, y + size / 2};
}

// The sizes differ so that a bounding rectangle alone shows which prototype a real item was cloned
// from.
const double SIZE_A = 200;
const double SIZE_B = 400;

/// A prototype that cannot make a drawing clone.
class RefusingItem : public TestCoordItem
{
public:
  RefusingItem() : TestCoordItem(nullptr, nullptr, nullptr, 0, false, QStringLiteral("refusing")) {}
  // Returning null takes setRealItem() past its check for a null argument and into its check of
  // the clone.
  OvQMapCoordItem *clone(OvQCoordDataSubject *) override { return nullptr; }
};

class OvQMapItemProxyTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    prototypes = mapData.getPrototypeMgr();
    ASSERT_NE(prototypes, nullptr);
    ASSERT_TRUE(prototypes->registerType(
        QStringLiteral("TypeA"),
        new TestCoordItem(nullptr, &prefsA, nullptr, 35, false, QStringLiteral("A"), SIZE_A),
        nullptr, QStringLiteral("Type A"), QString(), QString(), OvQMapPrototypeMgr::ALWAYS_ON,
        false, true));
    ASSERT_TRUE(prototypes->registerType(
        QStringLiteral("TypeB"),
        new TestCoordItem(nullptr, &prefsB, nullptr, 36, false, QStringLiteral("B"), SIZE_B),
        nullptr, QStringLiteral("Type B"), QString(), QString(), OvQMapPrototypeMgr::ALWAYS_ON,
        false, true));
    subject.reset(makeTestPose(1000, 2000, QStringLiteral("TypeA"), QStringLiteral("Thing")));
    // The log is shared by all test items, so entries from before the test are dropped.
    mapTestLog().clear();
  }

  /// A proxy for the subject on the recording map, drawn like TypeA.
  std::unique_ptr<OvQMapItemProxy> makeProxy(int layer = 10)
  {
    // Made without a map and put on one afterwards: a map given to the constructor becomes the
    // parent, and the item must then be taken off it before being deleted. Here the unique_ptr is
    // the owner.
    std::unique_ptr<OvQMapItemProxy> proxy(
        new OvQMapItemProxy(subject.get(), prototypes->itemPrototype(QStringLiteral("TypeA")),
                            nullptr, layer));
    proxy->setMap(&map);
    return proxy;
  }

  // Gives null for an item of another class as well as for a null pointer, which is why callers
  // assert on the result.
  static TestCoordItem *testItem(OvQMapCoordItem *item)
  {
    return dynamic_cast<TestCoordItem *>(item);
  }

  // Declared first so that they outlive the prototypes and items that use them.
  OvQMapItemUserPrefs prefsA{QStringLiteral("proxyA"), QColor(10, 20, 30), 4, false};
  OvQMapItemUserPrefs prefsB{QStringLiteral("proxyB"), QColor(40, 50, 60), 4, false};
  OvQMapData mapData;
  RecordingMap map{&mapData};
  // Borrowed from mapData, which keeps ownership.
  OvQMapPrototypeMgr *prototypes = nullptr;
  std::unique_ptr<OvQPoseData> subject;
};

} // namespace

TEST_F(OvQMapItemProxyTest, ProxyDrawsThroughItsOwnCloneOfThePrototype)
{
  OvQMapCoordItem *prototype = prototypes->itemPrototype(QStringLiteral("TypeA"));
  auto proxy = makeProxy(10);
  TestCoordItem *real = testItem(proxy->realItem());
  ASSERT_NE(real, nullptr);
  EXPECT_NE(real, prototype);
  EXPECT_EQ(real->name(), QLatin1String("A"));
  EXPECT_EQ(real->parent(), proxy.get());
  EXPECT_EQ(real->map(), &map);
  EXPECT_EQ(real->subject(), subject.get());
  EXPECT_EQ(proxy->subject(), subject.get());
  EXPECT_EQ(proxy->userPrefs(), &prefsA);
  EXPECT_EQ(proxy->color(), QColor(10, 20, 30));
  EXPECT_EQ(proxy->observesOnlyWhenVisible(), prototype->observesOnlyWhenVisible());
  // The two layers are independent: the proxy has the one it was given, the real item keeps the 35
  // of its prototype.
  EXPECT_EQ(proxy->layer(), 10);
  EXPECT_EQ(real->layer(), 35);
  expectRect(real->boundingRect(), squareAt(1000, 2000, SIZE_A));
  expectRect(proxy->boundingRect(), squareAt(1000, 2000, SIZE_A));

  // Taken before the reset, as it turns null by itself when the real item is deleted.
  QPointer<TestCoordItem> guard(real);
  proxy.reset();
  EXPECT_TRUE(guard.isNull()) << "the proxy owns its real item";
}

TEST_F(OvQMapItemProxyTest, ProxyMadeOnAMapIsInItsLayerButItsRealItemIsInNone)
{
  auto *proxy = new OvQMapItemProxy(subject.get(),
                                    prototypes->itemPrototype(QStringLiteral("TypeA")), &map, 50);
  EXPECT_EQ(proxy->map(), &map);
  EXPECT_EQ(proxy->parent(), &map);
  EXPECT_EQ(proxy->layer(), 50);
  ASSERT_NE(proxy->realItem(), nullptr);
  EXPECT_EQ(proxy->realItem()->map(), &map);
  EXPECT_EQ(proxy->realItem()->parent(), proxy);
  // The real item knows the map but its layer 35 is not listed. If it were, the map could draw it
  // a second time beside the proxy.
  EXPECT_EQ(map.layerList(), QList<int>({50}));
  // The map is the proxy's parent, so the proxy is taken off it before the test deletes it.
  EXPECT_TRUE(map.takeItem(proxy));
  delete proxy;
}

TEST_F(OvQMapItemProxyTest, StateSettersReachTheRealItemButSelectableAndLayerDoNot)
{
  auto proxy = makeProxy();
  TestCoordItem *real = testItem(proxy->realItem());
  ASSERT_NE(real, nullptr);
  // The three flags and the colour are set to something other than a new item's defaults, so a
  // setter that failed to reach the real item would show.
  proxy->setSelected(true);
  proxy->setHighlighted(true);
  proxy->setEnabled(false);
  proxy->setVisible(true);
  proxy->setColor(QColor(1, 2, 3));
  // The casts give both entries the same pointer type, which the braced list needs for its element
  // type to be deduced.
  for (OvQMapItem *item : {static_cast<OvQMapItem *>(proxy.get()), static_cast<OvQMapItem *>(real)})
  {
    EXPECT_TRUE(item->isSelected());
    EXPECT_TRUE(item->isHighlighted());
    EXPECT_FALSE(item->isEnabled());
    EXPECT_TRUE(item->isVisible());
    EXPECT_EQ(item->color(), QColor(1, 2, 3));
  }
  // Selectable and layer belong to the proxy alone. The real item stays selectable and in layer 35
  // while the proxy moves to 12.
  proxy->setSelectable(false);
  proxy->setLayer(12);
  EXPECT_FALSE(proxy->isSelectable());
  EXPECT_TRUE(real->isSelectable());
  EXPECT_EQ(real->layer(), 35);

  proxy->setMap(nullptr);
  EXPECT_EQ(real->map(), nullptr);

  // A change in the preferences replaces the colour that setColor() gave before, on both items,
  // and reaches them although they are off the map by now.
  prefsA.setColor(OvQMapItemUserPrefs::COLOR, QColor(7, 8, 9));
  EXPECT_EQ(proxy->color(), QColor(7, 8, 9));
  EXPECT_EQ(real->color(), QColor(7, 8, 9));
  proxy->setUserPrefs(&prefsB);
  EXPECT_EQ(real->userPrefs(), &prefsB);
  EXPECT_EQ(real->color(), QColor(40, 50, 60));
}

TEST_F(OvQMapItemProxyTest, DrawingPickingAndTextsComeFromTheRealItem)
{
  auto proxy = makeProxy();
  proxy->setVisible(true);
  // The test item notes its calls in the shared log under its own name, so the joined string shows
  // both who drew and in what order.
  proxy->paint(nullptr, OvQ::DoubleRect(), nullptr, 2);
  proxy->paintBackground(nullptr, OvQ::DoubleRect(), nullptr, 4);
  proxy->drawShape({10, -10}, 14, 14, nullptr, 1);
  EXPECT_EQ(mapTestLog().join(QLatin1Char(' ')), QLatin1String("A:draw A:bg A:shape"));

  // One unit larger on each side, 899 to 1101 in x, so the area holds the whole item and
  // isInside() is true as well.
  const OvQ::DoubleRect around = squareAt(1000, 2000, SIZE_A + 2);
  EXPECT_TRUE(proxy->hitTest(around, nullptr));
  EXPECT_TRUE(proxy->isInside(around, nullptr));
  EXPECT_FALSE(proxy->hitTest(squareAt(0, 0, 10), nullptr));
  expectRect(proxy->extentRect(nullptr), squareAt(1000, 2000, SIZE_A));
  EXPECT_FALSE(proxy->drawOnTop());
  EXPECT_TRUE(proxy->hasToolTipText());
  EXPECT_TRUE(proxy->wantsToolTip());
  EXPECT_EQ(proxy->toolTipText(), QLatin1String("Thing"));
}

TEST_F(OvQMapItemProxyTest, TypeChangeReplacesTheRealItemAndKeepsTheFlags)
{
  auto proxy = makeProxy();
  proxy->setHighlighted(true);
  proxy->setSelected(true);
  proxy->setVisible(true);
  // Guards the old item, since the plain pointer would dangle once the type change has deleted it.
  QPointer<OvQMapCoordItem> oldReal(proxy->realItem());

  subject->setType(QStringLiteral("TypeB"));
  // The proxy acts on this signal. The old item is deleted within the emit, with no event loop
  // run, so a pointer from realItem() must not be kept across a type change.
  emit subject->dataChanged();

  TestCoordItem *real = testItem(proxy->realItem());
  ASSERT_NE(real, nullptr);
  EXPECT_EQ(real->name(), QLatin1String("B"));
  EXPECT_TRUE(oldReal.isNull());
  // A fresh clone starts hidden and without these flags, so they must have been copied from the
  // proxy.
  EXPECT_TRUE(real->isHighlighted());
  EXPECT_TRUE(real->isSelected());
  EXPECT_TRUE(real->isVisible());
  EXPECT_EQ(real->map(), &map);
  EXPECT_EQ(real->parent(), proxy.get());
  EXPECT_EQ(real->subject(), subject.get());
  expectRect(proxy->boundingRect(), squareAt(1000, 2000, SIZE_B));
  // The new drawing follows the subject too.
  subject->setPose(0, 0, 0);
  emit subject->dataChanged();
  expectRect(real->boundingRect(), squareAt(0, 0, SIZE_B));
  expectRect(proxy->boundingRect(), squareAt(0, 0, SIZE_B));
}

TEST_F(OvQMapItemProxyTest, ProxyShownInAViewFollowsItsRealItemAtEveryChange)
{
  // A real item that listens only while shown: the proxy, shown after it was
  // made, must still hear of each change after its real item has.
  ASSERT_TRUE(prototypes->registerType(
      QStringLiteral("TypeV"),
      new TestCoordItem(nullptr, &prefsA, nullptr, 35, true, QStringLiteral("V"), SIZE_A),
      nullptr, QStringLiteral("Type V"), QString(), QString(), OvQMapPrototypeMgr::ALWAYS_ON,
      false, true));
  subject->setType(QStringLiteral("TypeV"));
  std::unique_ptr<OvQMapItemProxy> proxy(new OvQMapItemProxy(
      subject.get(), prototypes->itemPrototype(QStringLiteral("TypeV")), nullptr, 10));
  ASSERT_TRUE(proxy->observesOnlyWhenVisible());
  proxy->setMap(&map);
  OvQMapView view(&map);
  view.resize(100, 100);
  view.show();
  ASSERT_TRUE(map.isVisibleInAnyView());
  proxy->setVisible(true);

  // Qt calls slots in the order in which they were connected. If the proxy were served before its
  // real item, it would copy the previous rectangle: at x = 200 it would still show 0 to 200 in
  // place of 100 to 300. The second round catches such a lag.
  for (int x : {100, 200})
  {
    subject->setPose(x, 0, 0);
    emit subject->dataChanged();
    expectRect(proxy->realItem()->boundingRect(), squareAt(x, 0, SIZE_A));
    expectRect(proxy->boundingRect(), squareAt(x, 0, SIZE_A));
  }
  // Hiding ends the listening, so the move to x = 300 passes unnoticed and the rectangle stays at
  // 200.
  proxy->setVisible(false);
  subject->setPose(300, 0, 0);
  emit subject->dataChanged();
  expectRect(proxy->boundingRect(), squareAt(200, 0, SIZE_A));
  // Deleted by hand because the proxy was declared before the view and would otherwise outlive it.
  proxy.reset();
}

TEST_F(OvQMapItemProxyTest, UnregisteredTypeKeepsTheOldRealItem)
{
  auto proxy = makeProxy();
  OvQMapCoordItem *real = proxy->realItem();
  QtMessageCapture messages;
  subject->setType(QStringLiteral("Unknown"));
  emit subject->dataChanged();
  // The lookup finds no prototype for the name. The proxy reports that and goes on drawing with
  // what it has, though the subject's type has changed.
  EXPECT_TRUE(messages.contains(QStringLiteral("\"newItem != NULL\"")));
  EXPECT_EQ(proxy->realItem(), real);
}

TEST_F(OvQMapItemProxyTest, ProxyPrototypeLendsItsRealItem)
{
  // A prototype can itself be a proxy. What gets cloned is then the item behind it, so that
  // proxies do not nest.
  TestCoordItem model(nullptr, nullptr, nullptr, 37, false, QStringLiteral("P"));
  ASSERT_TRUE(prototypes->registerType(QStringLiteral("TypeP"),
                                       new OvQMapItemProxy(nullptr, &model, nullptr, 37), nullptr,
                                       QStringLiteral("Type P"), QString(), QString(),
                                       OvQMapPrototypeMgr::ALWAYS_ON, false, true));
  auto proxy = makeProxy();
  subject->setType(QStringLiteral("TypeP"));
  emit subject->dataChanged();
  TestCoordItem *real = testItem(proxy->realItem());
  ASSERT_NE(real, nullptr);
  EXPECT_EQ(real->name(), QLatin1String("P"));
  EXPECT_EQ(qobject_cast<OvQMapItemProxy *>(proxy->realItem()), nullptr);
}

TEST_F(OvQMapItemProxyTest, TypeChangeOffTheMapIsReportedAndIgnored)
{
  // Never put on a map, so the proxy has no way to reach the prototypes.
  std::unique_ptr<OvQMapItemProxy> proxy(new OvQMapItemProxy(
      subject.get(), prototypes->itemPrototype(QStringLiteral("TypeA")), nullptr, 10));
  OvQMapCoordItem *real = proxy->realItem();
  QtMessageCapture messages;
  subject->setType(QStringLiteral("TypeB"));
  emit subject->dataChanged();
  EXPECT_TRUE(messages.contains(QStringLiteral("\"(map() != NULL) && (map()->mapData() != NULL)\"")));
  EXPECT_EQ(proxy->realItem(), real);
}

TEST_F(OvQMapItemProxyTest, CloneIsAHiddenProxyOffTheMapDrawnLikeThisOne)
{
  // Layer 44, visible and not selectable are all unlike the defaults: layer and selectable are
  // copied, visible is not.
  auto proxy = makeProxy(44);
  proxy->setVisible(true);
  proxy->setSelectable(false);
  std::unique_ptr<OvQPoseData> other(makeTestPose(-300, 0, QStringLiteral("TypeA")));
  std::unique_ptr<OvQMapCoordItem> clone(proxy->clone(other.get()));
  auto *cloneProxy = qobject_cast<OvQMapItemProxy *>(clone.get());
  ASSERT_NE(cloneProxy, nullptr);
  EXPECT_EQ(cloneProxy->subject(), other.get());
  EXPECT_EQ(cloneProxy->map(), nullptr);
  EXPECT_EQ(cloneProxy->layer(), 44);
  EXPECT_FALSE(cloneProxy->isVisible());
  EXPECT_FALSE(cloneProxy->isSelectable());
  TestCoordItem *real = testItem(cloneProxy->realItem());
  ASSERT_NE(real, nullptr);
  EXPECT_NE(real, proxy->realItem());
  EXPECT_EQ(real->name(), QLatin1String("A"));
  EXPECT_FALSE(real->isVisible());
  expectRect(cloneProxy->boundingRect(), squareAt(-300, 0, SIZE_A));

  // Without a subject the clone shows a copy of the proxy's.
  std::unique_ptr<OvQMapCoordItem> copy(proxy->clone(nullptr));
  ASSERT_NE(copy, nullptr);
  std::unique_ptr<OvQCoordDataSubject> copiedSubject(copy->subject());
  ASSERT_NE(copiedSubject, nullptr);
  EXPECT_NE(copiedSubject.get(), subject.get());
  EXPECT_EQ(copiedSubject->type(), QLatin1String("TypeA"));
  // Locals are destroyed in reverse order, so the copied subject would go first; the clone that
  // refers to it is deleted ahead of it here.
  copy.reset();
}

TEST_F(OvQMapItemProxyTest, FailedReplacementKeepsTheRealItem)
{
  auto proxy = makeProxy();
  OvQMapCoordItem *real = proxy->realItem();
  QtMessageCapture messages;
  EXPECT_FALSE(proxy->setRealItem(nullptr));
  EXPECT_TRUE(messages.contains(QStringLiteral("\"realItem != NULL\"")));
  // The candidate is cloned before the old real item is let go, so a refused clone returns false
  // and leaves the proxy able to draw.
  RefusingItem refusing;
  EXPECT_FALSE(proxy->setRealItem(&refusing));
  EXPECT_TRUE(messages.contains(QStringLiteral("\"drawClone != NULL\"")));
  EXPECT_EQ(proxy->realItem(), real);
  EXPECT_EQ(real->parent(), proxy.get());
}

TEST_F(OvQMapItemProxyTest, ProxyWithoutRealItemReportsAndDoesNothing)
{
  QtMessageCapture messages;
  OvQMapItemProxy proxy(subject.get(), nullptr, nullptr, 10);
  EXPECT_TRUE(messages.contains(QStringLiteral("\"realItem != NULL\"")));
  EXPECT_EQ(proxy.realItem(), nullptr);
  EXPECT_EQ(proxy.userPrefs(), nullptr);
  EXPECT_FALSE(proxy.observesOnlyWhenVisible());
  // Drops the constructor's report, so that the message found below comes from using the proxy.
  messages.clear();
  proxy.paint(nullptr, OvQ::DoubleRect(), nullptr, 1);
  proxy.setSelected(true);
  // A square from 500 to 1500 in x around the subject's position would hit a real item; without
  // one the answer is false.
  EXPECT_FALSE(proxy.hitTest(squareAt(1000, 2000, 1000), nullptr));
  EXPECT_FALSE(proxy.isInside(squareAt(1000, 2000, 1000), nullptr));
  EXPECT_FALSE(proxy.drawOnTop());
  expectRect(proxy.extentRect(nullptr), OvQ::DoubleRect());
  expectRect(proxy.boundingRect(), OvQ::DoubleRect());
  // The proxy's own flag is set even with nothing to forward it to.
  EXPECT_TRUE(proxy.isSelected());
  EXPECT_TRUE(messages.contains(QStringLiteral("\"myRealItem != NULL\"")));
  messages.clear();
  EXPECT_FALSE(proxy.hasToolTipText());
  EXPECT_TRUE(proxy.toolTipText().isEmpty());
  EXPECT_TRUE(messages.contains(QStringLiteral("\"realItem() != NULL\"")));
  EXPECT_TRUE(mapTestLog().isEmpty());
}
