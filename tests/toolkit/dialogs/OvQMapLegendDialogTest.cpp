// The map legend dialog: its window and OK button, following the map view
// of the window activated (and no view for other windows), hearing only
// from the map followed, and the map data's initialization.
#include "OvQEnv.h"
#include "OvQMap.h"
#include "OvQMapData.h"
#include "OvQMapId.h"
#include "OvQMapLegendBox.h"
#include "OvQMapLegendDialog.h"
#include "OvQMapView.h"
#include "OvQPushButton.h"

#include "QtMessageCapture.h"
#include "QtWaitFor.h"
#include "TestMapWindow.h"

#include <QPointer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {

const char *const NO_VIEW_ASSERT = "ASSERT: \"(myMapViewPtr) && (myMapViewPtr->map())\"";

/// The dialog, counting what reaches its map slots.
class CountingLegendDialog : public OvQMapLegendDialog
{
public:
  using OvQMapLegendDialog::OvQMapLegendDialog;

  void handleMapDataSet() override
  {
    ++myMapDataSets;
    OvQMapLegendDialog::handleMapDataSet();
  }
  void handleMapDataInitialized() override
  {
    ++myInitializations;
    OvQMapLegendDialog::handleMapDataInitialized();
  }

  int myMapDataSets = 0;
  int myInitializations = 0;
};

/// A map of a file with its view in a window that owns the view.
struct MapWindowSet
{
  explicit MapWindowSet(const QString &fileName, bool isInitialized = true)
    : data(std::make_unique<OvQMapData>(OvQMapId(fileName))),
      map(std::make_unique<OvQMap>(data.get())),
      view(std::make_unique<OvQMapView>(map.get())),
      window(std::make_unique<TestMapWindow>(view.get()))
  {
    if (isInitialized)
      data->setInitialized(true);
  }

  std::unique_ptr<OvQMapData> data;
  std::unique_ptr<OvQMap> map;
  std::unique_ptr<OvQMapView> view;
  std::unique_ptr<TestMapWindow> window;
};

/// The root texts of the legend's list.
QStringList legendSections(OvQMapLegendDialog &dialog)
{
  QStringList texts;
  QTreeWidget *list = dialog.legendBox()->listView();
  for (int i = 0; i < list->topLevelItemCount(); ++i)
    texts << list->topLevelItem(i)->text(0);
  return texts;
}

/// Two map windows; the current robot is 0 for the test.
class MapLegendDialogTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    myPreviousRobotId = OvQEnv::getIt()->getCurrentRobotId();
    OvQEnv::getIt()->setCurrentRobotId(0);
  }

  void TearDown() override
  {
    OvQEnv::getIt()->setCurrentRobotId(myPreviousRobotId);
    processPostedEvents();
  }

  std::unique_ptr<CountingLegendDialog> makeDialog(OvQHasMapView *owner = nullptr)
  {
    return std::make_unique<CountingLegendDialog>(QStringLiteral("Tolvane - Map Legend"), owner, nullptr,
                                                  "legendDialog");
  }

  int myPreviousRobotId = 0;
  MapWindowSet myOffice{QStringLiteral("/maps/office.map")};
  MapWindowSet myHall{QStringLiteral("/maps/hall.map")};
};

} // namespace

TEST_F(MapLegendDialogTest, StartsWithItsOwnersViewAndOnlyHidesOnOk)
{
  auto dialog = makeDialog(myOffice.window.get());
  EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Tolvane - Map Legend"));
  EXPECT_EQ(dialog->objectName(), QStringLiteral("legendDialog"));
  EXPECT_EQ(dialog->size(), QSize(400, 300));
  EXPECT_TRUE(dialog->isSizeGripEnabled());
  EXPECT_FALSE(dialog->isModal());
  EXPECT_EQ(dialog->mapView(), myOffice.view.get());
  EXPECT_EQ(legendSections(*dialog), QStringList({"Map office.map"}));
  // The owner's map reaches the dialog; its data is initialized already.
  emit myOffice.map->mapDataSet();
  EXPECT_EQ(dialog->myMapDataSets, 1);
  EXPECT_EQ(dialog->myInitializations, 1);
  EXPECT_EQ(dialog->okButton()->text(), QStringLiteral("&OK"));
  EXPECT_TRUE(dialog->okButton()->isDefault());

  dialog->show();
  ASSERT_TRUE(dialog->isVisible());
  // The OK row keeps its height; the legend takes what the dialog grows by.
  const int legendHeight = dialog->legendBox()->height();
  dialog->resize(400, 500);
  processPostedEvents();
  EXPECT_GT(dialog->legendBox()->height(), legendHeight);
  EXPECT_GE(dialog->okButton()->geometry().height(), dialog->okButton()->sizeHint().height());

  QPointer<OvQMapLegendDialog> alive(dialog.get());
  dialog->okButton()->click();
  processPostedEvents();
  EXPECT_FALSE(dialog->isVisible());
  EXPECT_FALSE(alive.isNull());

  // Without an owner the dialog follows no view and says nothing.
  QtMessageCapture qt;
  auto plain = makeDialog();
  EXPECT_EQ(plain->mapView(), nullptr);
  EXPECT_EQ(plain->myMapDataSets, 0);
  EXPECT_FALSE(qt.contains(NO_VIEW_ASSERT));
}

TEST_F(MapLegendDialogTest, FollowsTheActiveMapWindowAndHearsOnlyItsMap)
{
  auto dialog = makeDialog(myOffice.window.get());
  dialog->handleWindowActivated(myHall.window.get());
  EXPECT_EQ(dialog->mapView(), myHall.view.get());
  EXPECT_EQ(legendSections(*dialog), QStringList({"Map hall.map"}));

  const int before = dialog->myMapDataSets;
  emit myOffice.map->mapDataSet();
  EXPECT_EQ(dialog->myMapDataSets, before) << "the first map no longer reaches the dialog";
  emit myHall.map->mapDataSet();
  EXPECT_EQ(dialog->myMapDataSets, before + 1);

  // And back: once per map data set, however often the window came back.
  dialog->handleWindowActivated(myOffice.window.get());
  EXPECT_EQ(dialog->mapView(), myOffice.view.get());
  const int back = dialog->myMapDataSets;
  emit myOffice.map->mapDataSet();
  emit myHall.map->mapDataSet();
  EXPECT_EQ(dialog->myMapDataSets, back + 1);
}

TEST_F(MapLegendDialogTest, ActivatingTheSameWindowTwiceChangesNothing)
{
  auto dialog = makeDialog();
  dialog->handleWindowActivated(myOffice.window.get());
  ASSERT_EQ(dialog->myMapDataSets, 1);
  QtMessageCapture qt;
  dialog->handleWindowActivated(myOffice.window.get());
  EXPECT_EQ(dialog->myMapDataSets, 1);
  EXPECT_EQ(dialog->myInitializations, 1);
  EXPECT_EQ(dialog->mapView(), myOffice.view.get());
  EXPECT_TRUE(qt.messages(QtWarningMsg).isEmpty()) << qPrintable(qt.messages().join('\n'));

  emit myOffice.map->mapDataSet();
  EXPECT_EQ(dialog->myMapDataSets, 2) << "one connection, not one per activation";
}

TEST_F(MapLegendDialogTest, AWindowWithoutMapViewLeavesTheLegendWithoutView)
{
  auto dialog = makeDialog(myOffice.window.get());
  QWidget otherWindow;
  QtMessageCapture qt;
  dialog->handleWindowActivated(&otherWindow);
  EXPECT_EQ(dialog->mapView(), nullptr);
  EXPECT_EQ(qt.count(NO_VIEW_ASSERT), 1);
  // The legend box heard of the activation too: it dropped the map.
  EXPECT_EQ(legendSections(*dialog), QStringList());

  const int before = dialog->myMapDataSets;
  emit myOffice.map->mapDataSet();
  EXPECT_EQ(dialog->myMapDataSets, before);

  // A null window is no map window either.
  dialog->handleWindowActivated(myHall.window.get());
  dialog->handleWindowActivated(nullptr);
  EXPECT_EQ(dialog->mapView(), nullptr);
}

TEST_F(MapLegendDialogTest, WaitsForTheMapDataToBeInitialized)
{
  MapWindowSet loading(QStringLiteral("/maps/loading.map"), false);
  auto dialog = makeDialog();
  dialog->handleWindowActivated(loading.window.get());
  EXPECT_EQ(dialog->myMapDataSets, 1);
  EXPECT_EQ(dialog->myInitializations, 0);
  loading.data->setInitialized(true);
  ASSERT_TRUE(processEventsUntil([&] { return dialog->myInitializations == 1; }));
  processPostedEvents();
  EXPECT_EQ(dialog->myInitializations, 1);

  // A view without a map is followed, with the assertion line.
  OvQMapView bare(nullptr);
  TestMapWindow bareWindow(&bare);
  QtMessageCapture qt;
  dialog->handleWindowActivated(&bareWindow);
  EXPECT_EQ(dialog->mapView(), &bare);
  EXPECT_EQ(qt.count(NO_VIEW_ASSERT), 1);
}

TEST_F(MapLegendDialogTest, AMapWhoseViewWentNoLongerReachesTheDialogOnceAnotherWindowIsActive)
{
  MapWindowSet passing(QStringLiteral("/maps/passing.map"));
  auto dialog = makeDialog(passing.window.get());
  passing.window.reset();
  passing.view.reset();
  EXPECT_EQ(dialog->mapView(), nullptr);

  dialog->handleWindowActivated(myHall.window.get());
  EXPECT_EQ(dialog->mapView(), myHall.view.get());
  const int before = dialog->myMapDataSets;
  QtMessageCapture qt;
  emit passing.map->mapDataSet();
  EXPECT_EQ(dialog->myMapDataSets, before);
  EXPECT_FALSE(qt.contains(NO_VIEW_ASSERT));
}
