/*
 * Drives an OvQRouteListBox over route lists built by hand and checks its item texts, current
 * route, title label and debug lines. The fixture holds both sides: makeList() records each list,
 * a test puts its box in myBox, and TearDown() drops the box before the lists. A list's changes
 * may reach the box late, so tests wait with processEventsUntil() or drain posted events before
 * they look. How the box reacts to the end of its list is judged by a captured debug line as well
 * as by its state.
 */
#include "OvQLabel.h"
#include "OvQListBox.h"
#include "OvQListBoxText.h"
#include "OvQRouteData.h"
#include "OvQRouteListBox.h"
#include "OvQRouteListData.h"

#include "ListBoxContents.h"
#include "QtMessageCapture.h"
#include "QtWaitFor.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QPointer>
#include <QSignalSpy>

#include <memory>

namespace
{

// Must equal the logged text exactly. One test waits for this line, but
// AnotherListCutsTheOneBefore checks that it is absent, and with an outdated text that check would
// pass without proving anything.
const char *const ROUTE_LIST_BOX_DESTROYED_LINE = "OvQRouteListBox::handleDataDestroyed() about to clear box";
const char *const ALL = "< All >";

// Expected side of the comparisons with itemTexts(). List equality goes position by position, so
// the order of the names checks the sorting too.
QStringList texts(std::initializer_list<const char *> names)
{
  QStringList result;
  for (const char *name : names)
    result << QString::fromLatin1(name);
  return result;
}

/// Route lists of a map whose routes the tests choose, released at the end
/// of each test.
class RouteListBoxTest : public ::testing::Test
{
protected:
  void TearDown() override
  {
    // The box goes first, so ending the lists below cannot reach a box that still shows one of
    // them.
    myBox.reset();
    // A list that a test ended itself has left a null pointer here, and deleting null does
    // nothing, so no list is deleted twice.
    for (const QPointer<OvQRouteListData> &list : myLists)
      delete list.data();
    flushDeletes();
  }

  /// A list holding routes of those names, appended in that order;
  /// initialized when asked.
  OvQRouteListData *makeList(std::initializer_list<const char *> routeNames, bool initialized = true)
  {
    OvQRouteListData *list = new OvQRouteListData(nullptr);
    for (const char *name : routeNames)
      addRoute(list, name);
    // Marked after the routes are in, so a box made over the returned list finds it complete.
    if (initialized)
      list->setInitialized(true);
    myLists << list;
    return list;
  }

  static OvQRouteData *addRoute(OvQRouteListData *list, const char *name)
  {
    // The route is appended quietly. A test that wants a box to notice it calls
    // notifyDataChanged() or setInitialized() afterwards.
    OvQRouteData *route = new OvQRouteData(QString::fromLatin1(name));
    EXPECT_TRUE(list->append(route, false));
    return route;
  }

  // In reset(new ...) the new box is built before the old one is deleted, so in the loops two
  // boxes exist for a moment, at times over the same list.
  std::unique_ptr<OvQRouteListBox> myBox;
  QList<QPointer<OvQRouteListData>> myLists;
};

TEST_F(RouteListBoxTest, AllEntryLeadsTheSortedRoutesAndStandsForNoRoute)
{
  // Appended out of name order, so the sorted result below cannot come from the order of
  // insertion.
  OvQRouteListData *list = makeList({"patrol", "delivery", "inspect"});
  myBox.reset(new OvQRouteListBox(list, nullptr, "routes", Qt::WindowFlags(), true));
  EXPECT_TRUE(myBox->isEnabled());
  EXPECT_TRUE(myBox->isShowingAll());
  EXPECT_EQ(itemTexts(myBox->listBox()), texts({ALL, "delivery", "inspect", "patrol"}));
  EXPECT_EQ(currentText(myBox->listBox()), QString::fromLatin1(ALL));
  EXPECT_TRUE(myBox->isAllSelected());
  EXPECT_EQ(myBox->currentRoute(), nullptr);

  // The same after a rebuild, which keeps no route current.
  ASSERT_TRUE(myBox->setCurrentRoute(list->findRoute(QStringLiteral("inspect"))));
  EXPECT_FALSE(myBox->isAllSelected());
  addRoute(list, "charge");
  list->notifyDataChanged();
  // The entry and three routes make four items, and "charge" makes five. The count is waited for
  // because the rebuild need not have happened when notifyDataChanged() returns.
  ASSERT_TRUE(processEventsUntil([&] { return myBox->listBox()->count() == 5; }));
  EXPECT_EQ(itemTexts(myBox->listBox()), texts({ALL, "charge", "delivery", "inspect", "patrol"}));
  EXPECT_TRUE(myBox->isAllSelected());
  EXPECT_EQ(myBox->currentRoute(), nullptr);
}

TEST_F(RouteListBoxTest, WithoutTheAllEntryNoRouteIsCurrentAfterAFill)
{
  OvQRouteListData *list = makeList({"patrol", "delivery"});
  myBox.reset(new OvQRouteListBox(list));
  EXPECT_FALSE(myBox->isShowingAll());
  EXPECT_EQ(itemTexts(myBox->listBox()), texts({"delivery", "patrol"}));
  // No row becomes current by itself after a fill. The null current item is what makes both
  // isAllSelected() false and currentRoute() null here.
  EXPECT_EQ(myBox->listBox()->currentItem(), nullptr);
  EXPECT_FALSE(myBox->isAllSelected());
  EXPECT_EQ(myBox->currentRoute(), nullptr);
  EXPECT_EQ(myBox->titleLabel(), nullptr);
  EXPECT_NE(dynamic_cast<OvQListBoxText *>(myBox->listBox()->item(0)), nullptr);
}

TEST_F(RouteListBoxTest, SetCurrentRouteMatchesNamesInAnyCase)
{
  OvQRouteListData *list = makeList({"patrol", "delivery", "inspect"});
  // Routes of another list, named as the listed ones in other letter cases.
  OvQRouteListData *other = makeList({"PATROL", "Delivery", "unknown"});
  myBox.reset(new OvQRouteListBox(list));

  struct Case
  {
    bool showingAll;
    const char *routeName; // null: no route
    bool found;
    const char *current; // null: no current item
  };
  // The rows run in order on one box and lean on each other: "unknown" is refused, and the
  // expected "delivery" is what the row before it left current.
  const Case cases[] = {
      {false, "PATROL", true, "patrol"},
      {false, "Delivery", true, "delivery"},
      {false, "unknown", false, "delivery"}, // not listed: the current item stays
      {false, nullptr, true, nullptr},
      {true, "PATROL", true, "patrol"},
      {true, nullptr, true, ALL},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(testing::Message() << (c.routeName != nullptr ? c.routeName : "no route")
                                    << (c.showingAll ? " with all" : ""));
    myBox->setShowingAll(c.showingAll);
    OvQRouteData *route = c.routeName != nullptr ? other->findRoute(QString::fromLatin1(c.routeName)) : nullptr;
    // Checked for named rows alone, so that a misspelt name in the table cannot slip through as
    // the "no route" case.
    if (c.routeName != nullptr)
    {
      ASSERT_NE(route, nullptr);
    }
    EXPECT_EQ(myBox->setCurrentRoute(route), c.found);
    // A null expectation becomes a null QString, which compares equal to an empty one, so it
    // stands for a box without a current item.
    const QString current = c.current != nullptr ? QString::fromLatin1(c.current) : QString();
    EXPECT_EQ(currentText(myBox->listBox()), current);
    // The current route is the box's list's, not the one passed.
    EXPECT_EQ(myBox->currentRoute(), c.current != nullptr ? list->findRoute(current) : nullptr);
  }
}

TEST_F(RouteListBoxTest, ShowingAllAddsAndRemovesTheTopEntry)
{
  OvQRouteListData *list = makeList({"patrol", "delivery"});
  myBox.reset(new OvQRouteListBox(list, nullptr, nullptr, Qt::WindowFlags(), true));
  OvQListBox *listBox = myBox->listBox();

  // The entry is current at this point, so this also covers taking away the current item.
  myBox->setShowingAll(false);
  EXPECT_FALSE(myBox->isShowingAll());
  EXPECT_EQ(itemTexts(listBox), texts({"delivery", "patrol"}));
  EXPECT_FALSE(myBox->isAllSelected());

  // Back on top, and current because nothing is.
  myBox->setCurrentRoute(nullptr);
  myBox->setShowingAll(true);
  EXPECT_EQ(itemTexts(listBox), texts({ALL, "delivery", "patrol"}));
  EXPECT_TRUE(myBox->isAllSelected());
  // Asking twice adds nothing.
  myBox->setShowingAll(true);
  EXPECT_EQ(listBox->count(), 3);

  // A current route stays current when the entry comes back.
  myBox->setShowingAll(false);
  ASSERT_TRUE(myBox->setCurrentRoute(list->findRoute(QStringLiteral("patrol"))));
  myBox->setShowingAll(true);
  EXPECT_EQ(itemTexts(listBox), texts({ALL, "delivery", "patrol"}));
  // With the entry inserted above, "patrol" moves from row 1 to row 2. Keeping the row number
  // instead of the item would make "delivery" current.
  EXPECT_EQ(myBox->currentRoute(), list->findRoute(QStringLiteral("patrol")));
}

TEST_F(RouteListBoxTest, ARouteNamedAsTheAllEntryCountsAsAllRoutes)
{
  OvQRouteListData *list = makeList({"patrol", ALL});
  myBox.reset(new OvQRouteListBox(list));
  ASSERT_TRUE(myBox->setCurrentRoute(list->findRoute(QString::fromLatin1(ALL))));
  // The box was built without the entry, yet this real route reads as all routes. A caller cannot
  // tell the two apart through isAllSelected() or currentRoute().
  EXPECT_TRUE(myBox->isAllSelected());
  EXPECT_EQ(myBox->currentRoute(), nullptr);

  // With the entry shown, switching it off takes the entry away, not the
  // route.
  myBox->setShowingAll(true);
  EXPECT_EQ(itemTexts(myBox->listBox()), texts({ALL, ALL, "patrol"}));
  myBox->setShowingAll(false);
  // Taking away all rows with that text would leave "patrol" alone, so the removal has to hit the
  // top row and nothing else.
  EXPECT_EQ(itemTexts(myBox->listBox()), texts({ALL, "patrol"}));
}

TEST_F(RouteListBoxTest, StaysEmptyAndDisabledUntilTheListIsInitialized)
{
  OvQRouteListData *list = makeList({"patrol"}, false);
  myBox.reset(new OvQRouteListBox(QStringLiteral("Routes:"), list, nullptr, nullptr, Qt::WindowFlags(), true));
  QSignalSpy initialized(myBox.get(), &OvQRouteListBox::initialized);
  EXPECT_FALSE(myBox->isEnabled());
  EXPECT_EQ(myBox->listBox()->count(), 0);
  EXPECT_EQ(myBox->currentRoute(), nullptr);

  // A change before the initialization is not followed yet.
  list->notifyDataChanged();
  // Draining the queue gives a change that was wrongly followed the chance to act, so the zero
  // count below is not just a matter of looking too early.
  processPostedEvents();
  EXPECT_EQ(myBox->listBox()->count(), 0);

  addRoute(list, "delivery");
  list->setInitialized(true);
  // Both routes are expected after this, including "patrol", which was in the list before the box
  // was made: the first fill reads the whole list.
  ASSERT_TRUE(processEventsUntil([&] { return initialized.count() == 1; }));
  EXPECT_TRUE(myBox->isEnabled());
  EXPECT_EQ(itemTexts(myBox->listBox()), texts({ALL, "delivery", "patrol"}));
  EXPECT_TRUE(myBox->isAllSelected());

  // Every change of the list rebuilds the items, once per change.
  addRoute(list, "charge");
  list->notifyDataChanged();
  ASSERT_TRUE(processEventsUntil([&] { return myBox->listBox()->count() == 4; }));
  EXPECT_EQ(itemTexts(myBox->listBox()), texts({ALL, "charge", "delivery", "patrol"}));
  // A later change refills the items without announcing an initialization again.
  EXPECT_EQ(initialized.count(), 1);
}

TEST_F(RouteListBoxTest, ADestroyedListEmptiesTheBoxAndIsNeverReadAgain)
{
  // destroy() announces the end before the list goes; delete ends it at once.
  for (bool outright : {false, true})
  {
    SCOPED_TRACE(outright ? "deleted" : "destroyed");
    OvQRouteListData *list = makeList({"patrol", "delivery"});
    myBox.reset(new OvQRouteListBox(list, nullptr, nullptr, Qt::WindowFlags(), true));
    // A route is made current first, so a box that held on to it would hand out a dead pointer
    // from currentRoute() at the end.
    ASSERT_TRUE(myBox->setCurrentRoute(list->findRoute(QStringLiteral("patrol"))));

    // One capture for each pass of the loop, so the count of one below belongs to this list alone.
    QtMessageCapture qt;
    QPointer<OvQRouteListData> guard(list);
    if (outright)
      delete list;
    else
      list->destroy();
    // The debug line tells that the box has handled the end. Only then are pending deletions
    // flushed, and the guard proves that the list is really gone before the box is asked anything.
    ASSERT_TRUE(processEventsUntil([&] { return qt.contains(QString::fromLatin1(ROUTE_LIST_BOX_DESTROYED_LINE)); }));
    flushDeletes();
    ASSERT_TRUE(guard.isNull());
    EXPECT_EQ(qt.count(QString::fromLatin1(ROUTE_LIST_BOX_DESTROYED_LINE)), 1);

    EXPECT_FALSE(myBox->isEnabled());
    EXPECT_EQ(myBox->listBox()->count(), 0);
    EXPECT_EQ(myBox->routeListData(), nullptr);
    EXPECT_EQ(myBox->currentRoute(), nullptr);
    // A second announcement finds no list and says nothing.
    myBox->handleDataDestroyed();
    EXPECT_EQ(qt.count(QString::fromLatin1(ROUTE_LIST_BOX_DESTROYED_LINE)), 1);
  }
}

TEST_F(RouteListBoxTest, AnotherListCutsTheOneBefore)
{
  OvQRouteListData *shown = makeList({"patrol"});
  OvQRouteListData *pending = makeList({"zigzag"}, false);
  OvQRouteListData *last = makeList({"loop"});
  myBox.reset(new OvQRouteListBox(shown));
  QSignalSpy initialized(myBox.get(), &OvQRouteListBox::initialized);

  // Setting the list already shown must not announce an initialization a second time.
  myBox->setData(shown);
  EXPECT_EQ(initialized.count(), 0);

  // A list that is not initialized empties and disables the box, although the list before it was
  // filled and shown.
  myBox->setData(pending);
  EXPECT_FALSE(myBox->isEnabled());
  EXPECT_EQ(myBox->listBox()->count(), 0);
  EXPECT_EQ(myBox->routeListData(), pending);

  // Neither a change nor the end of the list shown before reaches the box.
  QtMessageCapture qt;
  addRoute(shown, "extra");
  shown->notifyDataChanged();
  // As the box shows another list now, delivering this change must leave it empty. "patrol" or
  // "extra" appearing would mean a connection to the old list was left.
  processPostedEvents();
  EXPECT_EQ(myBox->listBox()->count(), 0);
  shown->destroy();
  flushDeletes();
  EXPECT_FALSE(qt.contains(QString::fromLatin1(ROUTE_LIST_BOX_DESTROYED_LINE)));
  EXPECT_EQ(myBox->routeListData(), pending);

  myBox->setData(last);
  // Checked without processing events in between: for a list that is already initialized,
  // setData() fills the box and emits the signal before it returns.
  EXPECT_EQ(initialized.count(), 1);
  EXPECT_TRUE(myBox->isEnabled());
  EXPECT_EQ(itemTexts(myBox->listBox()), texts({"loop"}));
  // This list becomes ready after the box has moved on, so the signal count stays at one and
  // "loop" stays shown.
  pending->setInitialized(true);
  processPostedEvents();
  EXPECT_EQ(initialized.count(), 1);
  pending->destroy();
  flushDeletes();
  EXPECT_FALSE(qt.contains(QString::fromLatin1(ROUTE_LIST_BOX_DESTROYED_LINE)));
  EXPECT_EQ(itemTexts(myBox->listBox()), texts({"loop"}));

  // Null is a valid argument and leaves the box empty and disabled.
  myBox->setData(nullptr);
  EXPECT_FALSE(myBox->isEnabled());
  EXPECT_EQ(myBox->listBox()->count(), 0);
}

TEST_F(RouteListBoxTest, TitleLabelSitsAboveTheListOrBelowItWhenSetLater)
{
  OvQRouteListData *list = makeList({"patrol"});
  struct Case
  {
    bool constructorTitle;
    bool labelAbove;
  };
  // A title given to the constructor creates the label above the list, and setTitle() then changes
  // its text. Without one, the label first comes into being in setTitle() and lands below the
  // list.
  for (const Case &c : {Case{true, true}, Case{false, false}})
  {
    SCOPED_TRACE(c.constructorTitle ? "title at construction" : "title set later");
    myBox.reset(c.constructorTitle ? new OvQRouteListBox(QStringLiteral(""), list) : new OvQRouteListBox(list));
    EXPECT_EQ(myBox->titleLabel() != nullptr, c.constructorTitle);
    myBox->setTitle(QStringLiteral("Routes:"));
    OvQLabel *label = myBox->titleLabel();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), QStringLiteral("Routes:"));
    EXPECT_EQ(label->buddy(), myBox->listBox());

    myBox->resize(200, 300);
    myBox->show();
    // Positions mean nothing until the layout has run, so the box is shown and the label must have
    // a height before geometries are compared.
    ASSERT_TRUE(processEventsUntil([&] { return label->isVisible() && label->height() > 0; }));
    EXPECT_EQ(label->geometry().bottom() < myBox->listBox()->geometry().top(), c.labelAbove);
    // Both orders are tested strictly, so a label overlapping the list would fail whichever case
    // is running.
    EXPECT_EQ(label->geometry().top() > myBox->listBox()->geometry().bottom(), !c.labelAbove);
  }
}

TEST_F(RouteListBoxTest, NamesAndTitleAreShownAsPlainText)
{
  const char *markup = "<b>x</b>";
  const QString markupText = QString::fromLatin1(markup);
  OvQRouteListData *list = makeList({markup});
  for (bool constructorTitle : {true, false})
  {
    SCOPED_TRACE(constructorTitle ? "title at construction" : "title set later");
    // The label can be created in two places, the constructor and setTitle(), and each has to set
    // the plain text format.
    myBox.reset(constructorTitle ? new OvQRouteListBox(markupText, list) : new OvQRouteListBox(list));
    myBox->setTitle(markupText);
    OvQLabel *label = myBox->titleLabel();
    EXPECT_EQ(label->textFormat(), Qt::PlainText);
    EXPECT_EQ(label->text(), markupText);
    // Rendered markup would be as wide as "x" alone.
    EXPECT_GE(label->sizeHint().width(), QFontMetrics(label->font()).horizontalAdvance(markupText));

    OvQListBox *listBox = myBox->listBox();
    ASSERT_EQ(listBox->count(), 1);
    EXPECT_EQ(listBox->item(0)->text(), markupText);
    // The same width check for the row: its size hint must leave room for the tags as literal
    // characters.
    EXPECT_GE(listBox->sizeHintForColumn(0), QFontMetrics(listBox->font()).horizontalAdvance(markupText));
    listBox->setCurrentRow(0);
    EXPECT_EQ(myBox->currentRoute(), list->findRoute(markupText));
  }
}

TEST_F(RouteListBoxTest, FocusChangesWriteDebugLines)
{
  // A box may be made without a list. It then starts disabled.
  myBox.reset(new OvQRouteListBox(nullptr));
  EXPECT_FALSE(myBox->isEnabled());
  QtMessageCapture qt;
  QFocusEvent focusIn(QEvent::FocusIn);
  QFocusEvent focusOut(QEvent::FocusOut);
  // Sent straight to the box, so the test needs no shown window and no real keyboard focus.
  QCoreApplication::sendEvent(myBox.get(), &focusIn);
  QCoreApplication::sendEvent(myBox.get(), &focusOut);
  // Compares all debug messages since the capture began, so an extra line or the wrong order fails
  // as well.
  EXPECT_EQ(qt.messages(QtDebugMsg),
            QStringList({QStringLiteral("OvQRouteListBox::focusInEvent()"),
                         QStringLiteral("OvQRouteListBox::focusOutEvent()")}));
}

} // namespace
