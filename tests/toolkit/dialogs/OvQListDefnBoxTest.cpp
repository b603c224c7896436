// The list definition box: its layout and buttons, inserting items of every
// kind, moving selections both ways with and without the overall order,
// refused list indexes, clearing, and icons that follow the icon folder.
#include "OvQLabel.h"
#include "OvQListBox.h"
#include "OvQListBoxPixmap.h"
#include "OvQListBoxRefreshablePixmap.h"
#include "OvQListBoxText.h"
#include "OvQListDefnBox.h"
#include "OvQPushButton.h"

#include "QtMessageCapture.h"
#include "TestIconFolders.h"

#include <QPixmap>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// List indexes are plain integers in the box's interface, which lets the tests also pass values
// that name no list.
constexpr int FROM = OvQListDefnBox::FROM_LIST;
constexpr int TO = OvQListDefnBox::TO_LIST;

// Collects the texts from the top row down. An item that has only a pixmap gives an empty string,
// so it still counts as a row.
QStringList texts(OvQListDefnBox &box, int list)
{
  QStringList result;
  for (int i = 0; i < box.count(list); ++i)
    result << box.item(list, i)->text();
  return result;
}

// The result follows the rows, not the order in which items were selected, so expected lists must
// be written in row order.
QStringList selectedTexts(OvQListDefnBox &box, int list)
{
  QStringList result;
  for (int i = 0; i < box.count(list); ++i)
    if (box.item(list, i)->isSelected())
      result << box.item(list, i)->text();
  return result;
}

/// Selects exactly the items of the list with these texts.
void select(OvQListDefnBox &box, int list, const QStringList &wanted)
{
  // Without this, items selected earlier would stay selected. It also makes an empty list of texts
  // mean that nothing is selected.
  box.getList(list)->clearSelection();
  for (int i = 0; i < box.count(list); ++i)
    if (wanted.contains(box.item(list, i)->text()))
      box.item(list, i)->setSelected(true);
}

// Makes a box without a parent, so the returned pointer is its only owner. An index of -1 appends.
// The from texts are inserted before the to texts, which also sets their places in the overall
// order when it is kept.
std::unique_ptr<OvQListDefnBox> makeBox(bool isOrderKept, const QStringList &fromTexts = {},
                                        const QStringList &toTexts = {})
{
  auto box = std::make_unique<OvQListDefnBox>(QStringLiteral("Available:"), QStringLiteral("Chosen:"), nullptr,
                                              "defnBox", Qt::WindowFlags(), isOrderKept);
  for (const QString &text : fromTexts)
    box->insertItem(FROM, text, -1);
  for (const QString &text : toTexts)
    box->insertItem(TO, text, -1);
  return box;
}

/// Indexes a signal reported, in order.
QList<int> indexes(const QSignalSpy &spy)
{
  // Reads the first argument of each emission, so it suits only signals that carry the index
  // there.
  QList<int> result;
  for (const QList<QVariant> &arguments : spy)
    result << arguments.at(0).toInt();
  return result;
}

} // namespace

TEST(OvQListDefnBox, LaysOutTwoTitledListsAndTwoDisabledButtons)
{
  auto box = makeBox(false);
  EXPECT_EQ(box->objectName(), QStringLiteral("defnBox"));
  EXPECT_EQ(box->size(), QSize(300, 300));
  EXPECT_EQ(box->sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
  EXPECT_EQ(box->sizePolicy().verticalPolicy(), QSizePolicy::Expanding);
  EXPECT_EQ(box->getFromLabel()->text(), QStringLiteral("Available:"));
  EXPECT_EQ(box->getToLabel()->text(), QStringLiteral("Chosen:"));
  EXPECT_EQ(box->getFromList()->objectName(), QStringLiteral("fromList"));
  EXPECT_EQ(box->getToList()->objectName(), QStringLiteral("toList"));
  EXPECT_EQ(box->getAddButton()->objectName(), QStringLiteral("addBtn"));
  EXPECT_EQ(box->getRemoveButton()->objectName(), QStringLiteral("removeBtn"));
  EXPECT_EQ(box->getAddButton()->text(), QStringLiteral("&Add ->"));
  EXPECT_EQ(box->getRemoveButton()->text(), QStringLiteral("<- &Remove"));
  EXPECT_EQ(box->getFromList()->selectionMode(), QAbstractItemView::ExtendedSelection);
  EXPECT_EQ(box->getToList()->selectionMode(), QAbstractItemView::ExtendedSelection);
  EXPECT_FALSE(box->getAddButton()->isEnabled());
  EXPECT_FALSE(box->getRemoveButton()->isEnabled());
  EXPECT_EQ(box->getList(FROM), box->getFromList());
  EXPECT_EQ(box->getList(TO), box->getToList());
  // An index that names no list gives null, whether it is too high or negative.
  EXPECT_EQ(box->getList(2), nullptr);
  EXPECT_EQ(box->getList(-1), nullptr);

  // Positions and widths are settled by the layout when the box is shown, so the geometry is
  // compared only after this.
  box->show();
  // The buttons are equally wide, the lists side by side with the buttons between.
  EXPECT_EQ(box->getAddButton()->width(), box->getRemoveButton()->width());
  EXPECT_LT(box->getFromList()->geometry().right(), box->getAddButton()->geometry().left());
  EXPECT_GT(box->getToList()->geometry().left(), box->getAddButton()->geometry().right());
  EXPECT_LT(box->getAddButton()->geometry().bottom(), box->getRemoveButton()->geometry().top());
}

TEST(OvQListDefnBox, TheButtonsFollowTheSelections)
{
  auto box = makeBox(false, {"P", "Q"}, {"R"});
  // Each button follows the selection in its own list: Q turns on the add button and leaves the
  // remove button off.
  select(*box, FROM, {"Q"});
  EXPECT_TRUE(box->getAddButton()->isEnabled());
  EXPECT_FALSE(box->getRemoveButton()->isEnabled());
  EXPECT_EQ(box->getSelectedCount(FROM), 1);
  select(*box, TO, {"R"});
  EXPECT_TRUE(box->getRemoveButton()->isEnabled());
  select(*box, FROM, {});
  EXPECT_FALSE(box->getAddButton()->isEnabled());
  EXPECT_EQ(box->getSelectedCount(FROM), 0);
  // Asking for the selection of a list that does not exist gives zero, the same as for a list with
  // nothing selected.
  EXPECT_EQ(box->getSelectedCount(7), 0);

  // With nothing selected the add button is off and a click moves nothing.
  QSignalSpy added(box.get(), &OvQListDefnBox::itemAdded);
  // Qt ignores click() on a disabled button, so the move is never started and no signal comes.
  box->getAddButton()->click();
  EXPECT_EQ(texts(*box, FROM), QStringList({"P", "Q"}));
  EXPECT_EQ(added.count(), 0);
}

// One round of moves and its result. The adding comes first, so the items to remove may be ones
// that were just added.
struct MoveCase
{
  const char *name;
  bool isOrderKept;
  QStringList from;
  QStringList to;
  QStringList added;       // moved with the add button, when not empty
  QStringList removed;     // then moved back with the remove button
  QStringList expectFrom;
  QStringList expectTo;
};

TEST(OvQListDefnBox, MovedItemsKeepTheOverallOrderWhenAsked)
{
  // In the first case Q and S go over and Q comes back. Its nearest earlier item still in the from
  // list is P, so it lands in row 1 and the list reads P, Q, R. Without the overall order the same
  // moves append Q and give P, R, Q.
  const std::vector<MoveCase> cases = {
    {"added and one removed again", true, {"P", "Q", "R", "S"}, {}, {"Q", "S"}, {"Q"}, {"P", "Q", "R"}, {"S"}},
    {"added between its neighbours", true, {"P", "Q", "R", "S"}, {}, {"Q", "S"}, {}, {"P", "R"}, {"Q", "S"}},
    {"first item back to the top", true, {"P", "Q", "R"}, {}, {"P"}, {"P"}, {"P", "Q", "R"}, {}},
    {"everything over and back", true, {"P", "Q", "R"}, {}, {"P", "Q", "R"}, {"R", "P"}, {"P", "R"}, {"Q"}},
    {"without order: appended in their order", false, {"P", "Q", "R", "S"}, {"T"}, {"Q", "S"}, {},
     {"P", "R"}, {"T", "Q", "S"}},
    {"without order: removed to the end", false, {"P", "Q", "R", "S"}, {}, {"Q", "S"}, {"Q"},
     {"P", "R", "Q"}, {"S"}},
  };
  for (const MoveCase &move : cases)
  {
    SCOPED_TRACE(move.name);
    auto box = makeBox(move.isOrderKept, move.from, move.to);
    if (!move.added.isEmpty())
    {
      select(*box, FROM, move.added);
      box->getAddButton()->click();
      // Holds for the case that starts with T too: T was there before the move and must not be
      // selected along with the new items.
      EXPECT_EQ(selectedTexts(*box, TO), move.added) << "the moved items are selected";
      EXPECT_FALSE(box->getAddButton()->isEnabled());
      EXPECT_TRUE(box->getRemoveButton()->isEnabled());
    }
    if (!move.removed.isEmpty())
    {
      // Replaces the selection left by the first move, so only the named items go back. They are
      // picked by text, so writing R before P has no effect on the result.
      select(*box, TO, move.removed);
      box->getRemoveButton()->click();
      // The items arrive selected in the from list, which turns the add button on. What stays
      // behind in the to list is unselected, so the remove button goes off.
      EXPECT_TRUE(box->getAddButton()->isEnabled());
      EXPECT_FALSE(box->getRemoveButton()->isEnabled());
    }
    EXPECT_EQ(texts(*box, FROM), move.expectFrom);
    EXPECT_EQ(texts(*box, TO), move.expectTo);
  }
}

TEST(OvQListDefnBox, AnItemAddedToAListWithItsNeighboursGoesBetweenThem)
{
  // Q and S stand in the to list already; R lands between them.
  auto box = makeBox(true, {"P", "Q", "R", "S"});
  select(*box, FROM, {"Q", "S"});
  // Calls the button's slot directly, so the test does not depend on the button being enabled.
  box->addButtonClicked();
  // Created after Q and S have moved, so it records the move of R alone.
  QSignalSpy added(box.get(), &OvQListDefnBox::itemAdded);
  select(*box, FROM, {"R"});
  box->addButtonClicked();
  EXPECT_EQ(texts(*box, TO), QStringList({"Q", "R", "S"}));
  // The to list holds Q and S. The nearest item before R in the overall order is Q in row 0, so R
  // goes to row 1.
  EXPECT_EQ(indexes(added), QList<int>({1}));
  EXPECT_EQ(box->getToList()->currentItem()->text(), QStringLiteral("R"));

  // The previous item in the overall order that the list holds.
  EXPECT_EQ(box->findPreviousItem(TO, box->item(TO, 2))->text(), QStringLiteral("R"));
  // Q has only P before it in the overall order, and P is in the other list, so there is no
  // previous item here.
  EXPECT_EQ(box->findPreviousItem(TO, box->item(TO, 0)), nullptr);
  // Looks for the item before R that is in the from list. Q comes first going back but is in the
  // to list, so the search passes it and finds P.
  EXPECT_EQ(box->findPreviousItem(FROM, box->item(TO, 1))->text(), QStringLiteral("P"));
  // An item that was never inserted has no place in the overall order, so the search gives null
  // instead of failing.
  OvQListBoxText stranger(QStringLiteral("X"));
  EXPECT_EQ(box->findPreviousItem(TO, &stranger), nullptr);
}

TEST(OvQListDefnBox, EachMoveReportsTheItemsNewIndex)
{
  auto box = makeBox(true, {"P", "Q", "R", "S"});
  QSignalSpy added(box.get(), &OvQListDefnBox::itemAdded);
  QSignalSpy removed(box.get(), &OvQListDefnBox::itemRemoved);
  select(*box, FROM, {"Q", "S"});
  // An index is reported as each item lands and is not corrected afterwards. S is reported at 0
  // although Q then pushes it to row 1.
  box->moveSelected(FROM, TO);
  // Visited from the last to the first: S lands at 0, then Q before it.
  EXPECT_EQ(indexes(added), QList<int>({0, 0}));
  // The from list holds P and R at this point. S belongs after R in row 1, so it is reported at
  // index 2.
  select(*box, TO, {"S"});
  box->moveSelected(TO, FROM);
  EXPECT_EQ(indexes(removed), QList<int>({2}));
  EXPECT_EQ(texts(*box, FROM), QStringList({"P", "R", "S"}));
}

TEST(OvQListDefnBox, ListIndexesThatNameNoListAreRefused)
{
  auto box = makeBox(false, {"P"});
  QtMessageCapture qt;
  // The refusal logs one failed assertion and the call returns. The count below shows that neither
  // list took the item.
  box->insertItem(2, QStringLiteral("X"), -1);
  EXPECT_EQ(qt.count("ASSERT: \"box != NULL\""), 1);
  EXPECT_EQ(box->count(FROM) + box->count(TO), 1);

  qt.clear();
  EXPECT_EQ(box->count(-1), 0);
  EXPECT_EQ(box->item(5, 0), nullptr);
  // Both calls log the assertion and still return a harmless value, zero for the count and null
  // for the item.
  EXPECT_EQ(qt.count("ASSERT: \"box != NULL\""), 2);
  // Here the list exists but the row is past its end, which also gives null.
  EXPECT_EQ(box->item(FROM, 3), nullptr);

  qt.clear();
  // The cast picks the overload that takes a ready-made item, since a bare null could not say
  // which one is meant.
  box->insertItem(FROM, static_cast<QListWidgetItem *>(nullptr), -1);
  EXPECT_TRUE(qt.contains("ASSERT: \"lbi != NULL\""));

  // Something has to be selected, or the refused moves below would leave the list unchanged simply
  // because there was nothing to move.
  select(*box, FROM, {"P"});
  qt.clear();
  box->moveSelected(3, TO);
  EXPECT_TRUE(qt.contains("ASSERT: \"srcBox != NULL\""));
  // The captured messages need no clearing before this call, because a bad destination logs a
  // different text from a bad source.
  box->moveSelected(FROM, -1);
  EXPECT_TRUE(qt.contains("ASSERT: \"destBox != NULL\""));
  EXPECT_EQ(texts(*box, FROM), QStringList({"P"}));

  // An item some list shows already stays where it is.
  qt.clear();
  box->insertItem(TO, box->item(FROM, 0), -1);
  EXPECT_EQ(texts(*box, FROM), QStringList({"P"}));
  EXPECT_EQ(box->count(TO), 0);
  // Inserting an item that is already shown gives one warning, not an assertion message like the
  // bad indexes above.
  EXPECT_EQ(qt.messages(QtWarningMsg).size(), 1);
}

TEST(OvQListDefnBox, ItemsOfEveryKindGoWhereTheyAreAsked)
{
  TestIconFolders icons;
  icons.addIcon("tools/", "go.png");
  // The folder is chosen before the items are inserted, so the icons are loaded from it and have
  // its colour.
  icons.use(TestIconFolders::FIRST);
  QPixmap square(6, 6);
  square.fill(Qt::green);

  auto box = makeBox(false);
  // The rows build up step by step: the pixmap at 0 goes above the text, the pixmap with text
  // takes row 1, index 9 is past the end and so appends, and Go at 2 pushes the text down to row
  // 3.
  box->insertItem(FROM, QStringLiteral("text"), -1);
  box->insertItem(FROM, square, 0);
  box->insertItem(FROM, square, QStringLiteral("pixmap and text"), 1);
  box->insertItem(FROM, QStringLiteral("go.png"), QStringLiteral("tools/"), 9);
  box->insertItem(FROM, QStringLiteral("go.png"), QStringLiteral("tools/"), QStringLiteral("Go"), 2);
  ASSERT_EQ(box->count(FROM), 5);
  EXPECT_EQ(texts(*box, FROM), QStringList({"", "pixmap and text", "Go", "text", ""}));
  EXPECT_NE(dynamic_cast<OvQListBoxPixmap *>(box->item(FROM, 0)), nullptr);
  EXPECT_NE(dynamic_cast<OvQListBoxText *>(box->item(FROM, 3)), nullptr);
  // An item inserted by file and folder name keeps both, unlike one made from a finished pixmap.
  // They are what it needs to load its icon again.
  auto *icon = dynamic_cast<OvQListBoxRefreshablePixmap *>(box->item(FROM, 4));
  ASSERT_NE(icon, nullptr);
  EXPECT_EQ(icon->getFileName(), QStringLiteral("go.png"));
  EXPECT_EQ(icon->getRelPathName(), QStringLiteral("tools/"));
  EXPECT_EQ(TestIconFolders::colorOf(icon->pixmap()), TestIconFolders::color(TestIconFolders::FIRST));

  // With the overall order kept every item goes to the end.
  auto ordered = makeBox(true, {"A", "B"});
  // Index 0 would put C at the top of an unordered box. Here it is ignored, because rows must
  // agree with the overall order.
  ordered->insertItem(FROM, QStringLiteral("C"), 0);
  EXPECT_EQ(texts(*ordered, FROM), QStringList({"A", "B", "C"}));
}

TEST(OvQListDefnBox, IconsReloadInPlaceWhenTheIconFolderChanges)
{
  TestIconFolders icons;
  icons.addIcon("tools/", "go.png");
  icons.addIcon("tools/", "stop.png");
  icons.use(TestIconFolders::FIRST);

  // The items are inserted as P, Go, R and the stop icon, and this becomes the overall order
  // checked at the end.
  auto box = makeBox(true, {"P"});
  box->insertItem(FROM, QStringLiteral("go.png"), QStringLiteral("tools/"), QStringLiteral("Go"), -1);
  box->insertItem(FROM, QStringLiteral("R"), -1);
  box->insertItem(FROM, QStringLiteral("stop.png"), QStringLiteral("tools/"), -1);
  select(*box, FROM, {"Go"});
  // Leaves one icon in each list, so the reload is checked on both sides.
  box->addButtonClicked();
  ASSERT_EQ(texts(*box, TO), QStringList({"Go"}));

  icons.use(TestIconFolders::SECOND);
  const QColor second = TestIconFolders::color(TestIconFolders::SECOND);
  // The item is looked up after the folder change, so the test does not rely on the item object
  // from before the reload still being there.
  auto *go = dynamic_cast<OvQListBoxRefreshablePixmap *>(box->item(TO, 0));
  ASSERT_NE(go, nullptr);
  EXPECT_EQ(TestIconFolders::colorOf(go->pixmap()), second);
  EXPECT_EQ(go->text(), QStringLiteral("Go"));
  // The selection made by the move must survive the reload, as must the text beside the icon.
  EXPECT_TRUE(go->isSelected());
  auto *stop = dynamic_cast<OvQListBoxRefreshablePixmap *>(box->item(FROM, 2));
  ASSERT_NE(stop, nullptr);
  EXPECT_EQ(TestIconFolders::colorOf(stop->pixmap()), second);
  EXPECT_EQ(stop->getFileName(), QStringLiteral("stop.png"));
  EXPECT_EQ(texts(*box, FROM), QStringList({"P", "R", ""}));

  // The reloaded items keep their place in the overall order.
  select(*box, TO, {"Go"});
  // Go goes back below P, its nearest earlier item. If the reload had lost its place in the
  // overall order, it could not return to row 1.
  box->removeButtonClicked();
  EXPECT_EQ(texts(*box, FROM), QStringList({"P", "Go", "R", ""}));
}

TEST(OvQListDefnBox, ClearEmptiesBothListsAndTheOverallOrder)
{
  auto box = makeBox(true, {"P", "Q"}, {"R"});
  select(*box, FROM, {"P"});
  select(*box, TO, {"R"});
  // Shows that the add button was on before, so that finding it off below is the work of clear().
  ASSERT_TRUE(box->getAddButton()->isEnabled());
  box->clear();
  EXPECT_EQ(box->count(FROM), 0);
  EXPECT_EQ(box->count(TO), 0);
  EXPECT_FALSE(box->getAddButton()->isEnabled());
  EXPECT_FALSE(box->getRemoveButton()->isEnabled());

  // New items start a new order.
  box->insertItem(FROM, QStringLiteral("B"), -1);
  // B is inserted before A, so the new overall order is B, A. It differs from the alphabet, which
  // rules out sorting as the reason for the result.
  box->insertItem(FROM, QStringLiteral("A"), -1);
  select(*box, FROM, {"A", "B"});
  box->addButtonClicked();
  select(*box, TO, {"B"});
  // B returns to the from list and is then added once more while A stays in the to list. It must
  // land above A, which appending would not give.
  box->removeButtonClicked();
  select(*box, FROM, {"B"});
  box->addButtonClicked();
  EXPECT_EQ(texts(*box, TO), QStringList({"B", "A"}));
}
