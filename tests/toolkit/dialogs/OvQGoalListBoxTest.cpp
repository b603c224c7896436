/*
 * Checks a list box that shows the goals of a container, either a map or a route, and keeps one of
 * them current. Tests build maps through the fixture, hand one to a box and then read back its
 * items, current goal, title and enabled state. A container that is already initialized fills the
 * box at once, while one that is not leaves it empty and disabled until its initialization arrives
 * through the event loop. Several tests therefore process events before they look, and read
 * captured Qt messages to learn whether the box noticed its container's end. The last two tests
 * sample drawn pixels and palettes to check the disabled look.
 */
#include "OvQGoalData.h"
#include "OvQGoalListBox.h"
#include "OvQGoalTaskData.h"
#include "OvQLabel.h"
#include "OvQListBox.h"
#include "OvQListBoxPixmap.h"
#include "OvQListBoxText.h"
#include "OvQMapData.h"
#include "OvQMapId.h"
#include "OvQRouteData.h"
#include "OvQTaskListData.h"

#include "ListBoxContents.h"
#include "QtMessageCapture.h"
#include "QtWaitFor.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFontMetrics>
#include <QImage>
#include <QPointer>
#include <QSignalSpy>

#include <memory>

namespace
{

// Tests search the captured Qt messages for this text to learn whether the box reacted to its
// container's end. It has to stay in step with what the box logs, or the waits for it fail and the
// checks for its absence prove nothing.
const char *const DESTROYED_LINE = "OvQGoalListBox::handleDataDestroyed() about to clear box";

/// Maps whose goals the tests choose, released at the end of each test.
class GoalListBoxTest : public ::testing::Test
{
protected:
  // Runs after a failed assertion too, so a test may stop at any point without releasing its maps.
  void TearDown() override
  {
    // The box goes before the maps, so that the maps' end is not announced to a box that still
    // shows one.
    myBox.reset();
    for (const QPointer<OvQMapData> &map : myMaps)
      delete map.data();
    // A map ended with destroy() may go only when pending deletions are carried out. Doing that
    // here keeps them out of the next test.
    flushDeletes();
  }

  /// A map holding goals of those names, added in that order; initialized
  /// when asked.
  OvQMapData *makeMap(const QStringList &goalNames, bool initialized = true)
  {
    // The raw pointer stays valid for the test until the test itself ends the map or TearDown()
    // deletes it.
    OvQMapData *map = new OvQMapData(OvQMapId(QStringLiteral("goal list box test")));
    for (const QString &name : goalNames)
      addGoal(map, name);
    // Set after the goals are in, so a box built on the finished map finds the whole list at once.
    if (initialized)
      map->setInitialized(true);
    myMaps << map;
    return map;
  }

  // Nothing in the tests deletes the goal, which is left to the map. A refused goal marks the test
  // as failed but does not stop it, and the pointer is returned all the same.
  static OvQGoalData *addGoal(OvQMapData *map, const QString &name)
  {
    OvQGoalData *goal = new OvQGoalData(name, 0, 0, false, 0.0);
    EXPECT_TRUE(map->addObject(QStringLiteral("Goal"), goal, false, true));
    return goal;
  }

  // Tests swap boxes with reset(). The new box is built before the old one is deleted, so for a
  // moment both exist.
  std::unique_ptr<OvQGoalListBox> myBox;
  // The guarded pointers turn null when a test ends a map itself, and deleting null does nothing.
  // Plain pointers would be deleted twice.
  QList<QPointer<OvQMapData>> myMaps;
};

// The goals are added as Delta, Alpha, Charlie, an order that is neither sorted nor reversed, so
// neither keeping nor reversing the map's order could pass for sorting.
TEST_F(GoalListBoxTest, MapGoalsAreSortedByNameWithTheFirstCurrent)
{
  OvQMapData *map = makeMap({QStringLiteral("Delta"), QStringLiteral("Alpha"), QStringLiteral("Charlie")});
  myBox.reset(new OvQGoalListBox(map));

  EXPECT_TRUE(myBox->isEnabled());
  EXPECT_EQ(myBox->goalContainer(), map);
  EXPECT_EQ(itemTexts(myBox->listBox()),
            QStringList({QStringLiteral("Alpha"), QStringLiteral("Charlie"), QStringLiteral("Delta")}));
  EXPECT_EQ(currentText(myBox->listBox()), QStringLiteral("Alpha"));
  // Needed before the comparison below: if both sides were null, they would compare equal and hide
  // a box with no current goal.
  ASSERT_NE(myBox->currentGoal(), nullptr);
  EXPECT_EQ(myBox->currentGoal(), map->findGoal(QStringLiteral("Alpha")));
  // The constructor without a title makes no label at all, rather than an empty one.
  EXPECT_EQ(myBox->titleLabel(), nullptr);
  // Without a pixmap every goal is a plain text item.
  EXPECT_NE(dynamic_cast<OvQListBoxText *>(myBox->listBox()->item(0)), nullptr);
}

// Zulu comes before Alpha and appears twice. Sorting would put Alpha first, and dropping
// duplicates would leave two rows instead of three.
TEST_F(GoalListBoxTest, RouteGoalsKeepTheRouteOrder)
{
  OvQMapData *map = makeMap({QStringLiteral("Zulu"), QStringLiteral("Alpha")});
  OvQGoalData *zulu = map->findGoal(QStringLiteral("Zulu"));
  OvQGoalData *alpha = map->findGoal(QStringLiteral("Alpha"));
  // The route is a local, so it ends before TearDown() runs. That is why the test resets the box
  // itself as its last step.
  std::unique_ptr<OvQRouteData> route(new OvQRouteData(QStringLiteral("patrol"), map));
  OvQTaskListData *tasks = route->taskList(0);
  ASSERT_TRUE(tasks->append(new OvQGoalTaskData(zulu), false));
  ASSERT_TRUE(tasks->append(new OvQGoalTaskData(alpha), false));
  ASSERT_TRUE(tasks->append(new OvQGoalTaskData(zulu), false));
  // As with a map, the box fills in its constructor only because the route is initialized by then.
  route->setInitialized(true);

  myBox.reset(new OvQGoalListBox(route.get()));
  EXPECT_EQ(itemTexts(myBox->listBox()),
            QStringList({QStringLiteral("Zulu"), QStringLiteral("Alpha"), QStringLiteral("Zulu")}));
  // Zulu stands in rows 0 and 2, so this tells which goal is current but not which of the two
  // rows.
  EXPECT_EQ(myBox->currentGoal(), zulu);
  myBox.reset();
}

TEST_F(GoalListBoxTest, SetCurrentGoalMatchesNamesInAnyCase)
{
  OvQMapData *map = makeMap({QStringLiteral("Bravo"), QStringLiteral("Alpha"), QStringLiteral("Charlie")});
  myBox.reset(new OvQGoalListBox(map));
  // Goals of another map, named as the listed ones in other letter cases.
  OvQMapData *other = makeMap({QStringLiteral("CHARLIE"), QStringLiteral("bravo"), QStringLiteral("Echo")});

  struct Case
  {
    const char *goalName; // null: no goal
    bool found;
    const char *current; // null: no current item
  };
  // The cases share one box and depend on their order: Echo is not found and must leave Bravo
  // current, which the case before it set. The null goal counts as found and takes the current
  // item away.
  const Case cases[] = {
      {"CHARLIE", true, "Charlie"},
      {"bravo", true, "Bravo"},
      {"Echo", false, "Bravo"}, // not listed: the current item stays
      {nullptr, true, nullptr},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.goalName != nullptr ? c.goalName : "no goal");
    // The goal comes from the other map, so its pointer never equals a listed one. Only a
    // comparison of names can find it.
    OvQGoalData *goal = c.goalName != nullptr ? other->findGoal(QString::fromLatin1(c.goalName)) : nullptr;
    if (c.goalName != nullptr)
    {
      ASSERT_NE(goal, nullptr);
    }
    EXPECT_EQ(myBox->setCurrentGoal(goal), c.found);
    EXPECT_EQ(currentText(myBox->listBox()), c.current != nullptr ? QString::fromLatin1(c.current) : QString());
    // The current goal is the box's container's, not the one passed.
    EXPECT_EQ(myBox->currentGoal(),
              c.current != nullptr ? map->findGoal(QString::fromLatin1(c.current)) : nullptr);
  }
}

TEST_F(GoalListBoxTest, StaysEmptyAndDisabledUntilTheContainerIsInitialized)
{
  OvQMapData *map = makeMap({QStringLiteral("Bravo")}, false);
  myBox.reset(new OvQGoalListBox(QStringLiteral("Goals:"), map));
  // The spy starts after the constructor and counts only what the box emits from here on.
  QSignalSpy initialized(myBox.get(), &OvQGoalListBox::initialized);
  EXPECT_FALSE(myBox->isEnabled());
  EXPECT_EQ(myBox->listBox()->count(), 0);
  EXPECT_EQ(myBox->currentGoal(), nullptr);

  // Goals arriving before the initialization are listed with it.
  addGoal(map, QStringLiteral("Alpha"));
  map->setInitialized(true);
  // The box may fill only once events are processed, so the test waits for the signal instead of
  // looking straight away. Each later check relies on the fill being over.
  ASSERT_TRUE(processEventsUntil([&] { return initialized.count() == 1; }));
  EXPECT_TRUE(myBox->isEnabled());
  EXPECT_EQ(itemTexts(myBox->listBox()), QStringList({QStringLiteral("Alpha"), QStringLiteral("Bravo")}));
  EXPECT_EQ(myBox->currentGoal(), map->findGoal(QStringLiteral("Alpha")));

  // Later changes of the map do not rebuild the list.
  addGoal(map, QStringLiteral("Charlie"));
  // The map now holds three goals and says that it changed. After the events are processed the box
  // still shows two and has emitted no second signal.
  map->notifyDataChanged();
  processPostedEvents();
  EXPECT_EQ(myBox->listBox()->count(), 2);
  EXPECT_EQ(initialized.count(), 1);
}

// Covers both ways a container can end. In each the box must drop its pointer, empty and disable
// itself, and put its first title back.
TEST_F(GoalListBoxTest, ADestroyedContainerEmptiesTheBoxAndIsNeverReadAgain)
{
  // destroy() announces the end before the map goes; delete ends it at once.
  for (bool outright : {false, true})
  {
    SCOPED_TRACE(outright ? "deleted" : "destroyed");
    OvQMapData *map = makeMap({QStringLiteral("Alpha"), QStringLiteral("Bravo")});
    myBox.reset(new OvQGoalListBox(QStringLiteral("Goals:"), map));
    // Moves the title away from the constructor's text. Without this, the later check for "Goals:"
    // would pass even if nothing were put back.
    myBox->setTitle(QStringLiteral("Goals of the map"));
    ASSERT_TRUE(myBox->isEnabled());
    ASSERT_EQ(myBox->listBox()->count(), 2);

    // A fresh capture in each pass lets the message count start at zero.
    QtMessageCapture qt;
    // Shows that the map is really gone when the box is checked, so the null answers below come
    // from a box whose container no longer exists.
    QPointer<OvQMapData> guard(map);
    if (outright)
      delete map;
    else
      map->destroy();
    // The message is awaited before the deletions are flushed, so the announcement is handled
    // first on the destroy() path.
    ASSERT_TRUE(processEventsUntil([&] { return qt.contains(QString::fromLatin1(DESTROYED_LINE)); }));
    flushDeletes();
    ASSERT_TRUE(guard.isNull());
    // With destroy() the map first announces its end and is deleted later, yet the box must react
    // just once.
    EXPECT_EQ(qt.count(QString::fromLatin1(DESTROYED_LINE)), 1);

    EXPECT_FALSE(myBox->isEnabled());
    EXPECT_EQ(myBox->listBox()->count(), 0);
    EXPECT_EQ(myBox->goalContainer(), nullptr);
    EXPECT_EQ(myBox->currentGoal(), nullptr);
    EXPECT_EQ(myBox->titleLabel()->text(), QStringLiteral("Goals:"));
    // A second announcement finds no container and says nothing.
    myBox->handleDataDestroyed();
    EXPECT_EQ(qt.count(QString::fromLatin1(DESTROYED_LINE)), 1);
  }
}

TEST_F(GoalListBoxTest, AnotherContainerCutsTheOneBefore)
{
  // Each map has one goal with a name of its own, so the text in the list tells which container
  // the box shows.
  OvQMapData *shown = makeMap({QStringLiteral("Alpha")});
  OvQMapData *pending = makeMap({QStringLiteral("Zulu")}, false);
  OvQMapData *last = makeMap({QStringLiteral("Mike")});
  myBox.reset(new OvQGoalListBox(shown));
  // The box was filled from the first map in its constructor, before the spy existed, so that fill
  // is not in the counts.
  QSignalSpy initialized(myBox.get(), &OvQGoalListBox::initialized);

  // The same container again changes nothing.
  myBox->setGoalContainer(shown);
  EXPECT_EQ(initialized.count(), 0);

  // A container that is not initialized empties and disables the box.
  myBox->setGoalContainer(pending);
  EXPECT_FALSE(myBox->isEnabled());
  EXPECT_EQ(myBox->listBox()->count(), 0);
  EXPECT_EQ(myBox->goalContainer(), pending);

  // The end of the container shown before reaches the box no more.
  QtMessageCapture qt;
  // Had the box kept its connection to this map, it would log the message here and lose the
  // container it holds now.
  shown->destroy();
  flushDeletes();
  EXPECT_FALSE(qt.contains(QString::fromLatin1(DESTROYED_LINE)));
  EXPECT_EQ(myBox->goalContainer(), pending);

  // An initialized container is shown at once; the pending one's later
  // initialization then fills nothing.
  myBox->setGoalContainer(last);
  // The count is 1 because only this container has filled the box since the spy began. The pending
  // one emptied it without a signal.
  EXPECT_EQ(initialized.count(), 1);
  EXPECT_TRUE(myBox->isEnabled());
  EXPECT_EQ(itemTexts(myBox->listBox()), QStringList({QStringLiteral("Mike")}));
  pending->setInitialized(true);
  processPostedEvents();
  EXPECT_EQ(initialized.count(), 1);
  // The same check as for the first map, now for a container that was replaced before it had ever
  // filled the box.
  pending->destroy();
  flushDeletes();
  EXPECT_FALSE(qt.contains(QString::fromLatin1(DESTROYED_LINE)));
  EXPECT_EQ(itemTexts(myBox->listBox()), QStringList({QStringLiteral("Mike")}));

  // No container: empty and disabled.
  myBox->setGoalContainer(nullptr);
  EXPECT_FALSE(myBox->isEnabled());
  EXPECT_EQ(myBox->listBox()->count(), 0);
  EXPECT_EQ(myBox->currentGoal(), nullptr);
}

TEST_F(GoalListBoxTest, TitleFollowsSetTitleAndClearPutsTheFirstBack)
{
  OvQMapData *map = makeMap({QStringLiteral("Alpha")});
  struct Case
  {
    const char *constructorTitle;
    const char *restored; // the title clear() puts back
  };
  // An empty first title is replaced by the first non-empty one set.
  const Case cases[] = {{"Goals:", "Goals:"}, {"", "Route goals"}};
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.constructorTitle);
    myBox.reset(new OvQGoalListBox(QString::fromLatin1(c.constructorTitle), map));
    OvQLabel *label = myBox->titleLabel();
    // An empty title still makes a label, unlike the constructor that takes none. The second case
    // depends on this.
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), QString::fromLatin1(c.constructorTitle));
    EXPECT_EQ(label->buddy(), myBox->listBox());

    myBox->setTitle(QStringLiteral("Route goals"));
    myBox->setTitle(QStringLiteral("Goals of patrol"));
    EXPECT_EQ(label->text(), QStringLiteral("Goals of patrol"));
    myBox->clear();
    EXPECT_EQ(label->text(), QString::fromLatin1(c.restored));
    EXPECT_EQ(myBox->listBox()->count(), 0);
  }

  // A box without a title has no label to set, now or after clear().
  myBox.reset(new OvQGoalListBox(map));
  QtMessageCapture qt;
  myBox->setTitle(QStringLiteral("Goals:"));
  // The failed assertion is only logged and the call returns, so the test can go on with the same
  // box.
  EXPECT_TRUE(qt.contains(QStringLiteral("ASSERT: \"myTitleLabel != NULL\"")));
  myBox->clear();
  EXPECT_EQ(myBox->titleLabel(), nullptr);
}

TEST_F(GoalListBoxTest, NamesAndTitleAreShownAsPlainText)
{
  const QString markup = QStringLiteral("<b>x</b>");
  OvQMapData *map = makeMap({markup});
  myBox.reset(new OvQGoalListBox(markup, map));
  myBox->setTitle(markup);

  OvQLabel *label = myBox->titleLabel();
  EXPECT_EQ(label->textFormat(), Qt::PlainText);
  // The text reads back the same whether or not the label renders it as markup. The width check
  // below is what shows how it is drawn.
  EXPECT_EQ(label->text(), markup);
  // Rendered markup would be as wide as "x" alone.
  EXPECT_GE(label->sizeHint().width(), QFontMetrics(label->font()).horizontalAdvance(markup));

  OvQListBox *listBox = myBox->listBox();
  ASSERT_EQ(listBox->count(), 1);
  EXPECT_EQ(listBox->item(0)->text(), markup);
  // Applies the same width test to the list, whose column must have room for the tags as written.
  EXPECT_GE(listBox->sizeHintForColumn(0), QFontMetrics(listBox->font()).horizontalAdvance(markup));
  EXPECT_EQ(myBox->currentGoal(), map->findGoal(markup));
}

TEST_F(GoalListBoxTest, PixmapGoesBeforeEveryGoalFromTheNextFill)
{
  OvQMapData *map = makeMap({QStringLiteral("Bravo"), QStringLiteral("Alpha")});
  myBox.reset(new OvQGoalListBox(map));
  QPixmap icon(6, 6);
  icon.fill(Qt::red);
  myBox->setPixmap(icon);
  EXPECT_NE(dynamic_cast<OvQListBoxText *>(myBox->listBox()->item(0)), nullptr);

  // Calling the slot directly forces a refill without a new container. The list still holds two
  // items afterwards, so the fill replaces the old ones instead of adding to them.
  myBox->handleInitialized();
  ASSERT_EQ(itemTexts(myBox->listBox()), QStringList({QStringLiteral("Alpha"), QStringLiteral("Bravo")}));
  for (int row = 0; row < 2; ++row)
  {
    auto *item = dynamic_cast<OvQListBoxPixmap *>(myBox->listBox()->item(row));
    ASSERT_NE(item, nullptr);
    // Pixmaps have no comparison by content, so both are turned into images first.
    EXPECT_EQ(item->pixmap().toImage(), icon.toImage());
  }
}

/// A window whose palette tells each colour group and role apart, so that
/// the box's look shows which group it draws with.
class GoalsLookTest : public GoalListBoxTest
{
protected:
  // Colours that are told apart by value let one sampled pixel show which group and role painted
  // it.
  static constexpr QRgb ACTIVE_BASE = qRgb(255, 255, 255);
  static constexpr QRgb DISABLED_BASE = qRgb(200, 200, 200);
  static constexpr QRgb ACTIVE_HIGHLIGHT = qRgb(0, 0, 200);
  static constexpr QRgb INACTIVE_HIGHLIGHT = qRgb(0, 160, 0);
  static constexpr QRgb DISABLED_HIGHLIGHT = qRgb(200, 0, 0);

  void SetUp() override
  {
    QPalette palette = myWindow.palette();
    // Active and inactive share one base, so the background does not depend on whether the window
    // has the focus. Only their highlights differ.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
    {
      palette.setColor(group, QPalette::Base, QColor(ACTIVE_BASE));
      palette.setColor(group, QPalette::Text, Qt::black);
    }
    palette.setColor(QPalette::Active, QPalette::Highlight, QColor(ACTIVE_HIGHLIGHT));
    palette.setColor(QPalette::Inactive, QPalette::Highlight, QColor(INACTIVE_HIGHLIGHT));
    palette.setColor(QPalette::Disabled, QPalette::Base, QColor(DISABLED_BASE));
    palette.setColor(QPalette::Disabled, QPalette::Highlight, QColor(DISABLED_HIGHLIGHT));
    palette.setColor(QPalette::Disabled, QPalette::Text, Qt::gray);
    // Set before a test creates its box, which then inherits these colours as a child of the
    // window.
    myWindow.setPalette(palette);
    myWindow.resize(200, 200);
  }
  /// The colours in the middle of the empty room below the items and at
  /// the right end of the current (first) item.
  void look(QRgb *background, QRgb *selection)
  {
    // Needs at least one item, and the first must be the current one, or the second colour is not
    // that of the selection.
    OvQListBox *listBox = myBox->listBox();
    const QImage image = listBox->viewport()->grab().toImage();
    const QRect first = listBox->visualItemRect(listBox->item(0));
    const QRect last = listBox->visualItemRect(listBox->item(listBox->count() - 1));
    // Makes sure there is empty room to sample. With the last item ending at 50 and an image 190
    // high, the background is read at row 120. A failure here leaves only this helper, and the
    // caller goes on with the colours it had before.
    ASSERT_GT(image.height(), last.bottom() + 20);
    *background = image.pixel(image.width() / 2, (last.bottom() + image.height()) / 2);
    *selection = image.pixel(first.right() - 2, first.center().y());
  }

  // The box is a child of this window but is owned by the fixture. TearDown() deletes it before
  // the window goes, so it is not deleted twice.
  QWidget myWindow;
};

TEST_F(GoalsLookTest, DisabledLookKeepsTheListWorkingAndItsSelectionVisible)
{
  OvQMapData *map = makeMap({QStringLiteral("Alpha"), QStringLiteral("Bravo"), QStringLiteral("Charlie")});
  myBox.reset(new OvQGoalListBox(QStringLiteral("Goals:"), map, &myWindow));
  myBox->resize(myWindow.size());
  myWindow.show();
  OvQListBox *listBox = myBox->listBox();
  // Until the window is laid out the viewport can be too small to hold empty room below three
  // items.
  ASSERT_TRUE(processEventsUntil([&] { return listBox->viewport()->height() > 100; }));

  QRgb background = 0;
  QRgb selection = 0;
  look(&background, &selection);
  EXPECT_EQ(background, ACTIVE_BASE);
  EXPECT_EQ(selection, ACTIVE_HIGHLIGHT);

  myBox->setGoalsEnabled(false);
  look(&background, &selection);
  EXPECT_EQ(background, DISABLED_BASE);
  // The background turns to the disabled colour, but the selection takes the inactive highlight,
  // not the disabled one.
  EXPECT_EQ(selection, INACTIVE_HIGHLIGHT);
  const QPalette palette = listBox->palette();
  // The list box itself stays enabled, so it draws with one of these two groups. Both must carry
  // the disabled look.
  for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
  {
    EXPECT_EQ(palette.color(group, QPalette::Text), QColor(Qt::gray));
    EXPECT_EQ(palette.color(group, QPalette::HighlightedText),
              myWindow.palette().color(QPalette::Inactive, QPalette::HighlightedText));
  }

  // Only a look: the list still works.
  EXPECT_TRUE(listBox->isEnabled());
  EXPECT_TRUE(myBox->setCurrentGoal(map->findGoal(QStringLiteral("Charlie"))));
  EXPECT_EQ(myBox->currentGoal(), map->findGoal(QStringLiteral("Charlie")));
  // Puts the first item back as current, because look() samples that row for the selection colour
  // further down.
  EXPECT_TRUE(myBox->setCurrentGoal(map->findGoal(QStringLiteral("Alpha"))));

  // Switching off again changes nothing, not even a palette set meanwhile.
  QPalette changed = listBox->palette();
  // Yellow serves as a marker: if a second switch-off built the look again, it would be
  // overwritten.
  changed.setColor(QPalette::Active, QPalette::Base, Qt::yellow);
  listBox->setPalette(changed);
  myBox->setGoalsEnabled(false);
  EXPECT_EQ(listBox->palette().color(QPalette::Active, QPalette::Base), QColor(Qt::yellow));

  // Back on: the list box inherits the window's palette again.
  myBox->setGoalsEnabled(true);
  // Qt sets this attribute on a widget with a palette of its own. With it cleared, the yellow set
  // above is gone as well.
  EXPECT_FALSE(listBox->testAttribute(Qt::WA_SetPalette));
  look(&background, &selection);
  EXPECT_EQ(background, ACTIVE_BASE);
  EXPECT_EQ(selection, ACTIVE_HIGHLIGHT);
}

TEST_F(GoalsLookTest, BackOnRestoresAPaletteTheListBoxHadOfItsOwn)
{
  OvQMapData *map = makeMap({QStringLiteral("Alpha")});
  myBox.reset(new OvQGoalListBox(map, &myWindow));
  OvQListBox *listBox = myBox->listBox();
  // Giving the list box a palette of its own before the switch-off is what separates this test
  // from the one above, where it had only inherited colours.
  QPalette own = listBox->palette();
  own.setColor(QPalette::Active, QPalette::Base, Qt::cyan);
  listBox->setPalette(own);

  myBox->setGoalsEnabled(false);
  // The disabled look covers even a palette set by hand, so the box must have stored that palette
  // to bring it back.
  EXPECT_NE(listBox->palette().color(QPalette::Active, QPalette::Base), QColor(Qt::cyan));
  myBox->setGoalsEnabled(true);
  EXPECT_TRUE(listBox->testAttribute(Qt::WA_SetPalette));
  EXPECT_EQ(listBox->palette().color(QPalette::Active, QPalette::Base), QColor(Qt::cyan));
}

} // namespace
