// The map view's tool tip: shown for the item under the pointer through a
// real tool-tip event, within 3 pixels, only for items with a text, and
// always as plain text.
#include <gtest/gtest.h>

#include "MapTestItems.h"
#include "OvQMap.h"
#include "OvQMapView.h"
#include "OvQMapViewToolTip.h"
#include "OvQMapViewUserPrefs.h"
#include "QtMessageCapture.h"
#include "QtWaitFor.h"

#include <QApplication>
#include <QHelpEvent>
#include <QLabel>
#include <QTest>
#include <QTextDocument>
#include <QToolTip>

#include <memory>

namespace
{
/// The label Qt shows the tip in; null while none is shown.
QLabel *shownTipLabel()
{
  for (QWidget *widget : QApplication::topLevelWidgets())
  {
    QLabel *label = qobject_cast<QLabel *>(widget);
    if (label != nullptr && widget->objectName() == QLatin1String("qtooltip_label") &&
        label->isVisible())
      return label;
  }
  return nullptr;
}

/// The text a reader sees in the tip.
QString shownTipText()
{
  QLabel *label = shownTipLabel();
  if (label == nullptr)
    return QString();
  if (label->textFormat() == Qt::PlainText ||
      (label->textFormat() == Qt::AutoText && !Qt::mightBeRichText(label->text())))
    return label->text();
  QTextDocument document;
  document.setHtml(label->text());
  return document.toPlainText();
}

/// A shown 200 x 200 view at zoom 1 on (0, 0): world x is pixel x - 100,
/// world y is 100 - pixel y. Items are squares of 20 world units.
class MapViewToolTipTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    view = std::make_unique<OvQMapView>(&map, &prefs);
    view->resize(200, 200);
    view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    view->updateScreenRect(QSize(200, 200));
    view->setZoom({0, 0}, 1);
  }
  void TearDown() override
  {
    QToolTip::hideText();
    processEventsUntil([] { return !QToolTip::isVisible(); });
    view.reset();
  }

  /// An item centred on the world point, on layer 5, visible.
  TestCoordItem *addItem(int x, int y, const QString &name, const QString &description = QString())
  {
    poses.emplace_back(makeTestPose(x, y, QStringLiteral("TestPose"), name));
    if (!description.isNull())
      poses.back()->setDescription(description);
    TestCoordItem *item =
        new TestCoordItem(poses.back().get(), nullptr, nullptr, 5, false, QStringLiteral("coord"), 20);
    EXPECT_TRUE(map.addItem(item, 5));
    item->setVisible(true);
    return item;
  }

  /// Sends the tool-tip event Qt sends when the pointer rests at pos.
  void restAt(const QPoint &pos)
  {
    QHelpEvent event(QEvent::ToolTip, pos, view->mapToGlobal(pos));
    QApplication::sendEvent(view.get(), &event);
  }

  void hideTip()
  {
    QToolTip::hideText();
    ASSERT_TRUE(processEventsUntil([] { return !QToolTip::isVisible(); }));
  }

  OvQMapViewUserPrefs prefs{QString(), false};
  OvQMap map{nullptr};
  std::vector<std::unique_ptr<OvQPoseData>> poses;
  std::unique_ptr<OvQMapView> view;
};

TEST_F(MapViewToolTipTest, ItemWithANameShowsItsTextWithinThreePixels)
{
  TestCoordItem *item = addItem(0, 0, QStringLiteral("Dock 1"));
  // The item covers pixels 90..110; 112 is 2 pixels outside it.
  restAt(QPoint(112, 100));
  ASSERT_TRUE(QToolTip::isVisible());
  EXPECT_EQ(shownTipText(), item->toolTipText());
  EXPECT_TRUE(shownTipText().contains(QStringLiteral("Dock 1")));
  hideTip();

  restAt(QPoint(114, 100));
  EXPECT_FALSE(QToolTip::isVisible());
  restAt(QPoint(150, 150));
  EXPECT_FALSE(QToolTip::isVisible());
}

/// An item that has a text but does not want its tip shown.
class NoTipItem : public TestCoordItem
{
public:
  using TestCoordItem::TestCoordItem;
  bool wantsToolTip() override { return false; }
};

TEST_F(MapViewToolTipTest, ItemWithoutTextOrNotWantingATipShowsNoTip)
{
  addItem(0, 0, QString());
  restAt(QPoint(100, 100));
  EXPECT_FALSE(QToolTip::isVisible());

  poses.emplace_back(makeTestPose(-50, -50, QStringLiteral("TestPose"), QStringLiteral("quiet")));
  NoTipItem *quiet = new NoTipItem(poses.back().get(), nullptr, nullptr, 5, false,
                                   QStringLiteral("quiet"), 20);
  ASSERT_TRUE(map.addItem(quiet, 5));
  quiet->setVisible(true);
  ASSERT_TRUE(quiet->hasToolTipText());
  restAt(QPoint(50, 150));
  EXPECT_FALSE(QToolTip::isVisible());
}

TEST_F(MapViewToolTipTest, ServerTextThatLooksLikeMarkupIsShownAsItIs)
{
  TestCoordItem *item =
      addItem(-50, 50, QStringLiteral("<b>x</b>"), QStringLiteral("a &amp; <i>b</i>\nsecond line"));
  restAt(QPoint(50, 50));
  ASSERT_TRUE(QToolTip::isVisible());
  const QString shown = shownTipText();
  EXPECT_TRUE(shown.contains(QStringLiteral("<b>x</b>"))) << shown.toStdString();
  EXPECT_TRUE(shown.contains(QStringLiteral("a &amp; <i>b</i>"))) << shown.toStdString();
  EXPECT_EQ(shown, item->toolTipText());
  EXPECT_GE(shown.split(QLatin1Char('\n')).count(), 2);
}

TEST(OvQMapViewToolTipPlain, PlainTipKeepsLineBreaksAndSpaces)
{
  const QString text = QStringLiteral("<b>R1</b>  &lt;\n(m3)");
  QTextDocument document;
  document.setHtml(OvQMapViewToolTip::toPlainTip(text));
  EXPECT_TRUE(Qt::mightBeRichText(OvQMapViewToolTip::toPlainTip(text)));
  EXPECT_EQ(document.toPlainText(), text);
}

TEST(OvQMapViewToolTipPlain, ToolTipWithoutViewShowsNothing)
{
  QtMessageCapture messages;
  OvQMapViewToolTip tip(nullptr);
  EXPECT_TRUE(messages.contains("ASSERT: \"myMapView != NULL\""));
  tip.maybeTip(QPoint(1, 1));
  EXPECT_FALSE(QToolTip::isVisible());
}
} // namespace
