/*
 * Drives the directory box as an operator would, with mouse clicks and keys sent to its widgets,
 * and checks what it shows and what it asks of its directory data. Most tests use RobotBox, a
 * shown box over an in-memory robot tree whose recorded requests reveal the order of calls; others
 * use real local folders or a file server reached over loopback. The box and its data work as a
 * pair: the box requests a change of folder, the data answers at once or later, and the table,
 * folder chain, cursor and buttons must then agree with the data's path.
 */
#include "OvClientBase.h"
#include "OvQClientDirData.h"
#include "OvQComboBox.h"
#include "OvQDirBox.h"
#include "OvQEnv.h"
#include "OvQLabel.h"
#include "OvQLineEdit.h"
#include "OvQListBox.h"
#include "OvQListBoxDirItem.h"
#include "OvQLocalDirData.h"
#include "OvQTable.h"
#include "OvQTableFileItem.h"

#include "FileServingRobotServer.h"
#include "MessageBoxAnswers.h"
#include "QtMessageCapture.h"
#include "QtWaitFor.h"
#include "TempDir.h"
#include "TestDirData.h"

#include <QDir>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include <sys/stat.h>

namespace {

/// All parts but the delete button, as the directory dialog builds the box.
const int DIALOG_FLAGS = 223;
// Includes bit 32, which DIALOG_FLAGS leaves out (223 is 255 - 32). Boxes built with this value
// have a delete button, so the tests of deletion need it.
const int ALL_FLAGS = 63;
/// Generous: a loaded machine may be slow to answer over loopback.
const int LOOPBACK_WAIT_MS = 20000;

/// A robot's tree: the top directory (path "") holds the directories maps,
/// logs and bad (which cannot be entered) and four files; maps holds sub,
/// bad and x.map.
void fillRobotTree(TestDirData *data)
{
  data->addDir("maps");
  data->addDir("logs");
  data->addBadDir("bad");
  // The files are added out of order, and name, size and date each give a different order: a b c d
  // by name, c a d b by size, b d c a by date. A table sorted by the wrong column therefore cannot
  // pass.
  data->addFile("b.txt", 20000, QDateTime(QDate(2025, 12, 1), QTime(9, 5)));
  data->addFile("a.map", 1, QDateTime(QDate(2026, 11, 2), QTime(10, 0)));
  data->addFile("c.map", 0, QDateTime(QDate(2026, 3, 5), QTime(14, 7)));
  data->addFile("d.txt", 3000, QDateTime(QDate(2026, 1, 1), QTime(8, 0)));
  data->addDir("maps/sub");
  data->addBadDir("maps/bad");
  data->addFile("maps/x.map", 2048);
}

QStringList column(OvQDirBox *box, int col)
{
  QStringList texts;
  OvQTable *table = box->fileTable();
  for (int row = 0; row < table->rowCount(); ++row)
    texts << (table->item(row, col) != nullptr ? table->item(row, col)->text() : QString("<none>"));
  return texts;
}

// The paths of the folder list, top directory or drives first. An entry of another type is
// reported as "<other>", so it fails the comparison rather than the cast.
QStringList chainPaths(OvQDirBox *box)
{
  QStringList paths;
  for (int i = 0; i < box->dirListBox()->count(); ++i)
  {
    auto *item = dynamic_cast<OvQListBoxDirItem *>(box->dirListBox()->item(i));
    paths << (item != nullptr ? item->path() : QString("<other>"));
  }
  return paths;
}

QStringList chainTexts(OvQDirBox *box)
{
  QStringList texts;
  for (int i = 0; i < box->dirListBox()->count(); ++i)
    texts << box->dirListBox()->item(i)->text();
  return texts;
}

// Rows are found by name because sorting, filtering and changing folder all move them; a row
// number kept across such a change may mean another entry. Returns -1 if the name is not shown.
int rowOf(OvQDirBox *box, const QString &name)
{
  OvQTable *table = box->fileTable();
  for (int row = 0; row < table->rowCount(); ++row)
    if (table->item(row, 0) != nullptr && table->item(row, 0)->text() == name)
      return row;
  return -1;
}

/// The centre of a row's name cell in the table's viewport.
QPoint rowPoint(OvQDirBox *box, const QString &name)
{
  const int row = rowOf(box, name);
  EXPECT_GE(row, 0) << qPrintable(name);
  return box->fileTable()->visualItemRect(box->fileTable()->item(row, 0)).center();
}

/// The operator's double click on a row, as the widget receives it: press,
/// release, double click, release. (Sent straight to the viewport, so that
/// no click of an earlier test counts towards it.)
void doubleClickRow(OvQDirBox *box, const QString &name)
{
  QWidget *viewport = box->fileTable()->viewport();
  // Worked out once, before any event is sent, because the double click may change folder and
  // refill the table, after which the name may no longer be there.
  const QPointF local = rowPoint(box, name);
  const QPointF global = viewport->mapToGlobal(local);
  const QEvent::Type types[] = {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick,
                                QEvent::MouseButtonRelease};
  for (QEvent::Type type : types)
  {
    // A mouse event carries the buttons still held after it: the left one for a press or double
    // click, none for a release.
    const bool isDown = type != QEvent::MouseButtonRelease;
    QMouseEvent event(type, local, global, Qt::LeftButton, isDown ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
    // sendEvent returns after the handlers have run, so callers can check the outcome directly
    // when the data answers synchronously.
    QCoreApplication::sendEvent(viewport, &event);
  }
}

void clickRow(OvQDirBox *box, const QString &name, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
  QTest::mouseClick(box->fileTable()->viewport(), Qt::LeftButton, modifiers, rowPoint(box, name));
}

/// A shown box over a robot tree.
struct RobotBox
{
  // The tree is filled before the box is built, so the box finds its entries at once. The wait for
  // exposure matters because clicks are aimed at row positions, which need a laid-out, visible
  // table.
  explicit RobotBox(int flags = DIALOG_FLAGS, bool multiSelect = false)
  {
    fillRobotTree(data.get());
    box = std::make_unique<OvQDirBox>(data.get(), multiSelect, flags, nullptr, "dirBox");
    box->resize(500, 400);
    box->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(box.get()));
  }

  // Declared before the box, so it is created first and destroyed last; the box never outlives the
  // data it points to.
  std::unique_ptr<TestDirData> data = std::make_unique<TestDirData>();
  std::unique_ptr<OvQDirBox> box;
};

} // namespace

TEST(DirBoxTableTest, RowsShowNameSizeAndDateWithDirectoriesFirstInNameOrder)
{
  RobotBox w;
  OvQTable *table = w.box->fileTable();

  EXPECT_EQ(table->horizontalHeaderItem(0)->text(), QString("Name"));
  EXPECT_EQ(table->horizontalHeaderItem(1)->text(), QString("Size"));
  EXPECT_EQ(table->horizontalHeaderItem(2)->text(), QString("Date Modified"));
  EXPECT_TRUE(table->isColumnHidden(OvQDirBox::DIR_FLAG_COLUMN));
  EXPECT_EQ(column(w.box.get(), 0), QStringList({"bad", "logs", "maps", "a.map", "b.txt", "c.map", "d.txt"}));
  EXPECT_EQ(column(w.box.get(), 1), QStringList({" ", " ", " ", "1 KB", "20 KB", "0 KB", "3 KB"}));
  EXPECT_EQ(column(w.box.get(), 2)[3], QString("11/2/2026 10:00 AM"));
  // The hidden column marks directories with "1" and leaves files empty.
  EXPECT_EQ(column(w.box.get(), 3), QStringList({"1", "1", "1", "", "", "", ""}));
  EXPECT_EQ(table->getSortColumn(), 0);
  EXPECT_TRUE(table->isSortAscending());
}

TEST(DirBoxTableTest, ARefreshKeepsTheOperatorsSortBySizeOrDate)
{
  RobotBox w;
  OvQTable *table = w.box->fileTable();

  // The operator clicks the "Size" header.
  QHeaderView *header = table->horizontalHeader();
  QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier,
                    QPoint(header->sectionViewportPosition(1) + 5, header->height() / 2));
  ASSERT_EQ(table->getSortColumn(), 1);
  const QStringList bySize({"0 KB", "1 KB", "3 KB", "20 KB"});
  // Written for ascending order, where the blank directory sizes come first. The test does not fix
  // which direction the first click on a header gives, so a descending table is compared with the
  // reversed list, directories last.
  QStringList expected = QStringList({" ", " ", " "}) + bySize;
  if (!table->isSortAscending())
    std::reverse(expected.begin(), expected.end());
  EXPECT_EQ(column(w.box.get(), 1), expected);
  w.data->refresh();
  EXPECT_EQ(column(w.box.get(), 1), expected);

  table->sortColumn(2, true);
  w.data->refresh();
  // Skips the three directories, which come first in this order too. The files then run from
  // December 2025 through January and March to November 2026, an order that sorting the date texts
  // would not give.
  QStringList dates = column(w.box.get(), 0).mid(3);
  EXPECT_EQ(dates, QStringList({"b.txt", "d.txt", "c.map", "a.map"}));
}

TEST(DirBoxTableTest, AnEntryOfNeitherKindShowsNoSizeAndARemovedEntryLeavesTheList)
{
  RobotBox w;
  w.data->entry("d.txt")->setSpecial();
  w.data->removeEntry("a.map");
  w.data->refresh();
  // The entry was dropped from the data before the refresh, so the row must go when the list is
  // rebuilt rather than stay as a leftover.
  EXPECT_EQ(rowOf(w.box.get(), "a.map"), -1);
  EXPECT_EQ(w.box->fileTable()->item(rowOf(w.box.get(), "d.txt"), 1)->text(), QString(""));
}

TEST(DirBoxTableTest, LocalFolderListsAThenBWithoutDotFiles)
{
  TempDir dir("dirbox");
  mkdir(dir.file("A").c_str(), 0700);
  dir.write("b", "bytes");
  dir.write(".hidden", "x");
  OvQLocalDirData data(nullptr, nullptr);
  data.setPath(QString::fromStdString(dir.path()));
  // This box is never shown: building it over data that already has a path is enough to fill the
  // table.
  OvQDirBox box(&data, false, DIALOG_FLAGS);

  EXPECT_EQ(column(&box, 0), QStringList({"A", "b"}));
  EXPECT_EQ(column(&box, 1), QStringList({" ", "1 KB"}));
  EXPECT_EQ(box.currentPath(), QString::fromStdString(dir.path()));
}

TEST(DirBoxFilterTest, MapFilterShowsMapFilesAndAllDirectoriesUntilTheSecondFilterIsChosen)
{
  RobotBox w;
  // The two lists run in parallel, separated by ";;": the first holds the labels for the combo
  // box, the second the pattern that belongs to each label.
  w.box->setFilters("Map files (*.map);;All files (*)", "*.map;;*");
  w.data->refresh();
  EXPECT_EQ(column(w.box.get(), 0), QStringList({"bad", "logs", "maps", "a.map", "c.map"}));
  OvQComboBox *filters = w.box->filterComboBox();
  ASSERT_EQ(filters->count(), 2);
  EXPECT_EQ(filters->itemText(0), QString("Map files (*.map)"));

  // The operator picks "All files (*)" with the keyboard.
  QTest::keyClick(filters, Qt::Key_Down);
  EXPECT_EQ(filters->currentIndex(), 1);
  // No refresh is requested here; the operator's choice alone must filter the rows again.
  EXPECT_EQ(column(w.box.get(), 0), QStringList({"bad", "logs", "maps", "a.map", "b.txt", "c.map", "d.txt"}));

  w.box->setSelectedFilter("Map files (*.map)");
  EXPECT_EQ(filters->currentIndex(), 0);
  // After a filter is set by program, the rows are checked only once the data has been refreshed.
  // Five remain: three directories, a.map and c.map.
  w.data->refresh();
  EXPECT_EQ(column(w.box.get(), 0).count(), 5);
}

TEST(DirBoxFilterTest, PatternListOfAnotherLengthLeavesTheLabelsAsPatterns)
{
  RobotBox w;
  QtMessageCapture messages;
  // Two labels against one pattern cannot be paired. The failed condition is logged and the labels
  // serve as patterns themselves, so "*.map" still filters the table.
  w.box->setFilters("*.map;;*", "only-one");
  EXPECT_TRUE(messages.contains("myFilterList.count() == myStrippedFilterList.count()"));
  w.data->refresh();
  EXPECT_EQ(column(w.box.get(), 0), QStringList({"bad", "logs", "maps", "a.map", "c.map"}));
}

TEST(DirBoxFilterTest, FirstShowingOffersAllFilesAndBadFilterNamesAreReported)
{
  auto data = std::make_unique<TestDirData>();
  // A name without a dot shows that "All files (*.*)" is not applied literally, since that pattern
  // would demand a dot.
  data->addFile("noext", 5);
  data->addFile("with.ext", 5);
  OvQDirBox box(data.get(), false, DIALOG_FLAGS);
  box.show();
  ASSERT_EQ(box.filterComboBox()->count(), 1);
  EXPECT_EQ(box.filterComboBox()->itemText(0), QString("All files (*.*)"));
  data->refresh();
  EXPECT_EQ(column(&box, 0), QStringList({"noext", "with.ext"}));

  QtMessageCapture messages;
  box.setSelectedFilter("");
  EXPECT_TRUE(messages.contains("!OvQ::isStringEmpty(filter)"));
  box.setSelectedFilter("Text files (*.txt)");
  // An unknown name is reported and leaves the box without a current filter, while the combo box
  // stays on its first entry.
  EXPECT_TRUE(messages.contains("myCurrentFilter >= 0"));
  EXPECT_EQ(box.filterComboBox()->currentIndex(), 0);
  // Without a current filter everything shows.
  data->refresh();
  EXPECT_EQ(column(&box, 0).count(), 2);
}

TEST(DirBoxChainTest, RobotPathReachedFromElsewhereGivesTheTopThenEachLevel)
{
  RobotBox w;
  EXPECT_EQ(chainPaths(w.box.get()), QStringList({"/"}));

  w.data->setPath("maps/sub");
  // The data jumps two levels at once, so the box has to work out "maps" from the path; it was
  // never visited.
  EXPECT_EQ(chainPaths(w.box.get()), QStringList({"/", "maps", "maps/sub"}));
  EXPECT_EQ(chainTexts(w.box.get()), QStringList({"/", "maps", "sub"}));
  EXPECT_EQ(w.box->dirComboBox()->currentIndex(), 2);
  EXPECT_EQ(w.box->dirComboBox()->currentText(), QString("sub"));
  auto *deepest = dynamic_cast<OvQListBoxDirItem *>(w.box->dirListBox()->item(2));
  ASSERT_NE(deepest, nullptr);
  // The level equals the number of steps below the top: 0 for "/", 1 for "maps", 2 for "maps/sub".
  EXPECT_EQ(deepest->level(), 2);

  // Up: the level below goes.
  QTest::mouseClick(w.box->cdUpButton(), Qt::LeftButton);
  EXPECT_EQ(chainPaths(w.box.get()), QStringList({"/", "maps"}));
  EXPECT_EQ(w.box->dirComboBox()->currentIndex(), 1);

  // Down one level through the table.
  doubleClickRow(w.box.get(), "sub");
  EXPECT_EQ(w.data->getPath(), QString("maps/sub"));
  EXPECT_EQ(chainPaths(w.box.get()), QStringList({"/", "maps", "maps/sub"}));

  // The operator picks the top from the combo box.
  QTest::keyClick(w.box->dirComboBox(), Qt::Key_Home);
  EXPECT_EQ(w.data->requests().last(), QString("setPath /"));
  // The chain names the top "/" and that is what the box requests, but the data reports the top as
  // an empty path. Code comparing the two must treat them as the same folder.
  EXPECT_EQ(w.data->getPath(), QString(""));
  EXPECT_EQ(chainPaths(w.box.get()), QStringList({"/"}));
  EXPECT_EQ(column(w.box.get(), 0).count(), 7);
}

TEST(DirBoxChainTest, DriveLetterPathGivesTheDriveUpperCasedThenTheDriveJoined)
{
  auto data = std::make_unique<TestDirData>("x:", QStringList({"x:", "y:"}));
  data->addDir("x:/maps");
  OvQDirBox box(data.get(), false, DIALOG_FLAGS);
  EXPECT_EQ(chainPaths(&box), QStringList({"X:", "Y:"}));

  data->setPath("x:/maps");
  // The folder goes directly below its own drive and ahead of the next one, so the current entry
  // is 1 and not the last in the list.
  EXPECT_EQ(chainPaths(&box), QStringList({"X:", "X:/maps", "Y:"}));
  EXPECT_EQ(chainTexts(&box), QStringList({"X:", "maps", "Y:"}));
  EXPECT_EQ(box.dirComboBox()->currentIndex(), 1);
}

TEST(DirBoxChainTest, ARobotFolderNamedWithAColonIsAFolderNotADrive)
{
  struct Case
  {
    QString path;
    QStringList chain;
    QStringList texts;
  };
  const Case cases[] = {
      {"maps/old:2023", {"/", "maps", "maps/old:2023"}, {"/", "maps", "old:2023"}},
      {"old:2023/x", {"/", "old:2023", "old:2023/x"}, {"/", "old:2023", "x"}},
      // A name that looks like a drive letter, on a robot that has none.
      {"c:/maps", {"/", "c:", "c:/maps"}, {"/", "c:", "maps"}},
  };
  for (const Case &testCase : cases)
  {
    SCOPED_TRACE(testCase.path.toStdString());
    const QStringList components = testCase.path.split('/');
    // Reached from elsewhere, and one level at a time.
    for (bool isStepped : {false, true})
    {
      // A new box for each run, so no chain left by an earlier path can hide a mistake.
      RobotBox w;
      QString level;
      for (const QString &component : components)
      {
        // Grows the path one component at a time, for example from "" to "maps" to
        // "maps/old:2023". A level that the tree already holds, such as "maps", is not added
        // twice.
        level = OvQFileData::joinPath(level, component);
        if (w.data->entry(level) == nullptr)
          w.data->addDir(level);
      }
      if (isStepped)
      {
        for (const QString &component : components)
          w.data->cd(component);
      }
      else
      {
        w.data->setPath(testCase.path);
      }
      ASSERT_EQ(w.data->getPath(), testCase.path);
      EXPECT_EQ(chainPaths(w.box.get()), testCase.chain) << "stepped " << isStepped;
      EXPECT_EQ(chainTexts(w.box.get()), testCase.texts) << "stepped " << isStepped;
      EXPECT_EQ(w.box->dirComboBox()->currentIndex(), 2);
    }
  }
}

TEST(DirBoxChainTest, LocalChainHoldsAbsoluteFoldersThatTheComboBoxCanReturnTo)
{
  TempDir dir("dirbox");
  mkdir(dir.file("inner").c_str(), 0700);
  const QString top = QString::fromStdString(dir.path());
  OvQLocalDirData data(nullptr, nullptr);
  data.setPath(top + "/inner");
  OvQDirBox box(&data, false, DIALOG_FLAGS);
  box.show();

  QStringList expected({"/"});
  // The first component is joined to a bare "/", later ones to the path before them. For
  // /tmp/x/inner this gives "/", "/tmp", "/tmp/x" and "/tmp/x/inner", without a doubled slash.
  for (const QString &component : (top + "/inner").split('/', Qt::SkipEmptyParts))
    expected << (expected.count() == 1 ? "/" + component : expected.last() + "/" + component);
  EXPECT_EQ(chainPaths(&box), expected);

  // One level up through the combo box: the folder holding "inner".
  MessageBoxAnswers answers;
  QTest::keyClick(box.dirComboBox(), Qt::Key_Up);
  // A relative path in the chain could not be reached from here and would bring up the error
  // message, so no message box may have appeared.
  EXPECT_EQ(answers.count(), 0) << qPrintable(answers.lastText());
  EXPECT_EQ(data.getPath(), top);
  EXPECT_EQ(column(&box, 0), QStringList({"inner"}));
}

TEST(DirBoxCdTest, FailedChangeShowsTheMessageAndReturnsToTheTopDirectory)
{
  RobotBox w;
  OvQEnv::getIt()->setAppName("DirBoxTestApp");
  MessageBoxAnswers answers;
  // Drops the requests made while the box was set up, so that the list below can be compared in
  // full.
  w.data->clearRequests();

  doubleClickRow(w.box.get(), "bad");

  ASSERT_EQ(answers.count(), 1);
  EXPECT_EQ(answers.lastText(), QString("Error changing to folder bad.  It may be unreadable."));
  EXPECT_EQ(answers.lastCaption(), QString("DirBoxTestApp"));
  EXPECT_EQ(answers.lastButtons(), QStringList({"OK"}));
  // The request ends in a blank because the path of the top directory is empty. The failed change
  // is followed by exactly one return to the last good folder.
  EXPECT_EQ(w.data->requests(), QStringList({"cd bad", "setPath "}));
  EXPECT_EQ(column(w.box.get(), 0).count(), 7);
  // The busy cursor must be taken back on the failure path too.
  EXPECT_EQ(w.box->cursor().shape(), Qt::ArrowCursor);
}

TEST(DirBoxCdTest, FailedChangeInASubfolderReturnsToThatSubfolderOnce)
{
  RobotBox w;
  MessageBoxAnswers answers;
  doubleClickRow(w.box.get(), "maps");
  ASSERT_EQ(w.data->getPath(), QString("maps"));
  w.data->clearRequests();

  doubleClickRow(w.box.get(), "bad");

  EXPECT_EQ(answers.count(), 1);
  // The folder to return to is the one last entered, "maps", and not the top. A second setPath
  // here would mean that the recovery ran twice.
  EXPECT_EQ(w.data->requests(), QStringList({"cd bad", "setPath maps"}));
  EXPECT_EQ(column(w.box.get(), 0), QStringList({"bad", "sub", "x.map"}));
  EXPECT_EQ(chainPaths(w.box.get()), QStringList({"/", "maps"}));

  // Going up and failing again returns to the top.
  QTest::mouseClick(w.box->cdUpButton(), Qt::LeftButton);
  w.data->clearRequests();
  doubleClickRow(w.box.get(), "bad");
  EXPECT_EQ(answers.count(), 2);
  // Moving up must also update the remembered folder; a stale one would send the box back to
  // "maps".
  EXPECT_EQ(w.data->requests(), QStringList({"cd bad", "setPath "}));
  EXPECT_EQ(column(w.box.get(), 0).count(), 7);
}

TEST(DirBoxCdTest, LocalFolderRemovedBeforeTheDoubleClickLeavesTheBoxInItsFolder)
{
  TempDir dir("dirbox");
  mkdir(dir.file("gone").c_str(), 0700);
  dir.write("kept.txt", "x");
  const QString top = QString::fromStdString(dir.path());
  OvQLocalDirData data(nullptr, nullptr);
  data.setPath(top);
  OvQDirBox box(&data, false, DIALOG_FLAGS);
  box.resize(500, 400);
  box.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
  ASSERT_EQ(column(&box, 0), QStringList({"gone", "kept.txt"}));
  // Removed after the listing was read, so the table still offers a row for a folder that no
  // longer exists.
  rmdir(dir.file("gone").c_str());
  MessageBoxAnswers answers;

  doubleClickRow(&box, "gone");

  ASSERT_EQ(answers.count(), 1);
  EXPECT_EQ(answers.lastText(), QString("Error changing to folder gone.  It may be unreadable."));
  EXPECT_EQ(data.getPath(), top);
  // Returning to the folder reads it again, which also removes the stale row.
  EXPECT_EQ(column(&box, 0), QStringList({"kept.txt"}));
}

TEST(DirBoxCdTest, UpButtonIsDisabledAtTheTopAndEnabledBelowIt)
{
  RobotBox w;
  doubleClickRow(w.box.get(), "maps");
  EXPECT_TRUE(w.box->cdUpButton()->isEnabled());
  QTest::mouseClick(w.box->cdUpButton(), Qt::LeftButton);
  EXPECT_EQ(w.data->getPath(), QString(""));
  // The button's state must follow the path after every change, whichever way the change was made;
  // here the button disables itself through its own click.
  EXPECT_FALSE(w.box->cdUpButton()->isEnabled());
}

TEST(DirBoxCdTest, RobotAnswersArriveLaterWhileTheBoxShowsTheBusyCursor)
{
  RobotBox w;
  w.data->setAsynchronous(true);
  doubleClickRow(w.box.get(), "maps");
  EXPECT_EQ(w.box->cursor().shape(), Qt::WaitCursor);
  // The old rows go as soon as the change is requested, so the operator cannot act on entries of
  // the folder being left while the answer is on its way.
  EXPECT_EQ(w.box->fileTable()->rowCount(), 0);
  ASSERT_TRUE(processEventsUntil([&] { return w.box->fileTable()->rowCount() == 3; }));
  EXPECT_EQ(w.box->cursor().shape(), Qt::ArrowCursor);
  EXPECT_EQ(w.box->currentPath(), QString("maps"));
}

TEST(DirBoxCdTest, DataInitializedLaterFillsTheBoxThenAndADestroyedOneClearsIt)
{
  // Starts out uninitialized. A plain pointer is used because destroy() ends this object's life
  // further down; a smart pointer would delete it a second time.
  auto *data = new TestDirData("", QStringList({"/"}), false);
  fillRobotTree(data);
  OvQDirBox box(data, false, DIALOG_FLAGS);
  EXPECT_EQ(box.dirListBox()->count(), 0);
  data->setInitialized(true);
  ASSERT_TRUE(processEventsUntil([&] { return box.fileTable()->rowCount() == 7; }));
  EXPECT_EQ(chainPaths(&box), QStringList({"/"}));
  // Becoming initialized causes a single refresh, not one for each part of the box.
  EXPECT_EQ(data->requests(), QStringList({"refresh"}));

  data->destroy();
  // The box has to drop its pointer by itself when the data goes, so the test waits for that in
  // the event loop before checking that the parts are empty.
  ASSERT_TRUE(processEventsUntil([&] { return box.dirData() == nullptr; }));
  EXPECT_EQ(box.fileTable()->rowCount(), 0);
  EXPECT_EQ(box.dirComboBox()->count(), 0);
}

TEST(DirBoxCdTest, EveryShowingButTheFirstRefreshesTheData)
{
  RobotBox w;
  w.data->clearRequests();
  // RobotBox has already shown the box once, so this is the second showing.
  w.box->hide();
  w.box->show();
  EXPECT_EQ(w.data->requests(), QStringList({"refresh"}));
}

TEST(DirBoxSelectionTest, SelectAllTakesFilesOnlyUnlessDirectoriesAreAskedFor)
{
  RobotBox w(DIALOG_FLAGS, true);
  w.box->setAllSelected(true);
  EXPECT_TRUE(w.box->isFileSelected());
  EXPECT_FALSE(w.box->isDirSelected());
  QList<OvQFileData *> files = w.box->selectedFiles();
  QStringList names;
  for (OvQFileData *file : files)
  {
    names << file->getName();
    // The returned objects have no parent to delete them, so the caller owns them and must free
    // them, as qDeleteAll does here.
    EXPECT_EQ(file->parent(), nullptr);
  }
  qDeleteAll(files);
  EXPECT_EQ(names, QStringList({"a.map", "b.txt", "c.map", "d.txt"}));

  w.box->setAllSelected(true, true);
  EXPECT_TRUE(w.box->isDirSelected());
  files = w.box->selectedFiles();
  EXPECT_EQ(files.count(), 7);
  qDeleteAll(files);

  w.box->setAllSelected(false);
  EXPECT_EQ(w.box->numSelections(), 0);
  EXPECT_FALSE(w.box->isFileSelected());
}

TEST(DirBoxSelectionTest, SingleSelectionKeepsOnlyTheLastRowSelected)
{
  RobotBox w(DIALOG_FLAGS, false);
  w.box->setAllSelected(true, true);
  QList<OvQFileData *> files = w.box->selectedFiles();
  ASSERT_EQ(files.count(), 1);
  // Each selected row replaces the one before it, so of the seven rows the last, d.txt, is left.
  EXPECT_EQ(files.first()->getName(), QString("d.txt"));
  qDeleteAll(files);
}

TEST(DirBoxSelectionTest, ClickedFileNameGoesToTheLineAndReturnThereChoosesItInTheFolder)
{
  RobotBox w(ALL_FLAGS, true);
  doubleClickRow(w.box.get(), "maps");
  // The spies are attached after the change to "maps", so signals from that double click are not
  // counted.
  QSignalSpy edited(w.box.get(), &OvQDirBox::editedFileNameChanged);
  QSignalSpy selected(w.box.get(), &OvQDirBox::fileSelected);
  QSignalSpy selection(w.box.get(), &OvQDirBox::selectionChanged);

  clickRow(w.box.get(), "x.map");
  EXPECT_EQ(w.box->editedFileName(), QString("x.map"));
  EXPECT_GE(edited.count(), 1);
  EXPECT_GE(selection.count(), 1);
  EXPECT_TRUE(w.box->deleteButton()->isEnabled());

  clickRow(w.box.get(), "sub");
  // Clicking a directory keeps the file name already in the line, so a name survives browsing, but
  // deletion is no longer offered.
  EXPECT_EQ(w.box->editedFileName(), QString("x.map"));
  EXPECT_FALSE(w.box->deleteButton()->isEnabled());

  w.box->fileNameEdit()->setFocus();
  w.box->fileNameEdit()->clear();
  QTest::keyClicks(w.box->fileNameEdit(), "new.map");
  QTest::keyClick(w.box->fileNameEdit(), Qt::Key_Return);
  ASSERT_EQ(selected.count(), 1);
  // The typed name is joined to the current folder. No entry called new.map exists: the line may
  // name a file yet to be created.
  EXPECT_EQ(selected.first().first().toString(), QString("maps/new.map"));
}

TEST(DirBoxKeysTest, ReturnOpensADirectoryOrChoosesAFile)
{
  RobotBox w;
  QSignalSpy selected(w.box.get(), &OvQDirBox::fileSelected);
  OvQTable *table = w.box->fileTable();
  table->setFocus();

  table->setCurrentCell(rowOf(w.box.get(), "maps"), 0);
  QTest::keyClick(table, Qt::Key_Return);
  EXPECT_EQ(w.data->getPath(), QString("maps"));
  EXPECT_EQ(selected.count(), 0);

  // The row is looked up again because opening "maps" refilled the table.
  table->setCurrentCell(rowOf(w.box.get(), "x.map"), 0);
  // Enter on the keypad must act like Return.
  QTest::keyClick(table, Qt::Key_Enter);
  ASSERT_EQ(selected.count(), 1);
  EXPECT_EQ(selected.first().first().toString(), QString("maps/x.map"));

  // Nothing current: nothing happens, and the current cell stays unset.
  table->setCurrentCell(-1, -1);
  QTest::keyClick(table, Qt::Key_Return);
  EXPECT_EQ(selected.count(), 1);
  EXPECT_EQ(table->currentRow(), -1);
}

TEST(DirBoxKeysTest, DeleteAsksForDeletionOfSelectedFilesOnly)
{
  RobotBox w(ALL_FLAGS, true);
  QSignalSpy deleted(w.box.get(), &OvQDirBox::deleteButtonClicked);
  OvQTable *table = w.box->fileTable();
  table->setFocus();

  clickRow(w.box.get(), "logs");
  QTest::keyClick(table, Qt::Key_Delete);
  // With just a directory selected the key is swallowed without a request; the signal is raised
  // for files.
  EXPECT_EQ(deleted.count(), 0);

  clickRow(w.box.get(), "b.txt");
  QTest::keyClick(table, Qt::Key_Delete);
  EXPECT_EQ(deleted.count(), 1);

  QTest::mouseClick(w.box->deleteButton(), Qt::LeftButton);
  // The button and the key raise the same signal, so the count goes on from 1 to 2.
  EXPECT_EQ(deleted.count(), 2);
}

TEST(DirBoxKeysTest, WithoutADeleteButtonTheDeleteKeyIsNotTheBoxs)
{
  RobotBox w(DIALOG_FLAGS, true);
  QSignalSpy deleted(w.box.get(), &OvQDirBox::deleteButtonClicked);
  clickRow(w.box.get(), "b.txt");
  QTest::keyClick(w.box->fileTable(), Qt::Key_Delete);
  EXPECT_EQ(deleted.count(), 0);
  EXPECT_EQ(w.box->deleteButton(), nullptr);
}

TEST(DirBoxPartsTest, FlagsChooseThePartsAndMissingPartsAreHarmless)
{
  auto data = std::make_unique<TestDirData>();
  fillRobotTree(data.get());
  OvQDirBox lookInOnly(data.get(), false, OvQDirBox::SHOW_LOOK_IN | 64);
  EXPECT_NE(lookInOnly.dirComboBox(), nullptr);
  EXPECT_EQ(lookInOnly.fileTable(), nullptr);
  EXPECT_EQ(lookInOnly.cdUpButton(), nullptr);
  EXPECT_EQ(lookInOnly.fileNameEdit(), nullptr);
  EXPECT_EQ(lookInOnly.filterComboBox(), nullptr);
  // Queries about a part that was not built give neutral answers: zero, an empty string or an
  // empty list.
  EXPECT_EQ(lookInOnly.numSelections(), 0);
  EXPECT_EQ(lookInOnly.editedFileName(), QString(""));
  EXPECT_TRUE(lookInOnly.selectedFiles().isEmpty());

  QtMessageCapture messages;
  lookInOnly.activateTableRow(0);
  // The logged text is the condition that failed. The call must return after logging it, since
  // there is no table to take an item from.
  EXPECT_TRUE(messages.contains("(item != NULL) && (item->fileData() != NULL)"));
  lookInOnly.handleFileNameEditReturnPressed();
  EXPECT_TRUE(messages.contains("myFileNameEdit != NULL"));
  data->setPath("maps");
  // The folder chain follows the data even though this box has no table.
  EXPECT_EQ(chainPaths(&lookInOnly), QStringList({"/", "maps"}));

  OvQDirBox noData(nullptr, false, ALL_FLAGS);
  EXPECT_EQ(noData.dirData(), nullptr);
  noData.handleDirComboBoxActivated(0);
  EXPECT_TRUE(messages.contains("(myDirData != NULL) && (myDirListBox != NULL)"));
  noData.setLookInLabel("Robot folder:");
  EXPECT_EQ(noData.lookInLabel()->text(), QString("Robot folder:"));
  // The data already stands at "maps", so the box must build its chain from the present path
  // without waiting for a change. Both boxes now share this object, which the test owns and which
  // outlives them.
  noData.setDirData(data.get(), false);
  EXPECT_EQ(noData.dirData(), data.get());
  EXPECT_EQ(chainPaths(&noData), QStringList({"/", "maps"}));
}

TEST(DirBoxRobotTest, BrowsesTheRobotsFolderOverTheNetworkAndReturnsWhenAFolderVanished)
{
  TempDir root("dirbox-robot");
  mkdir(root.file("maps").c_str(), 0700);
  mkdir(root.file("maps/sub").c_str(), 0700);
  mkdir(root.file("logs").c_str(), 0700);
  // 1500 bytes are shown as 2 KB: 1500 / 1024 is 1, plus 1.
  root.write("maps/x.map", std::string(1500, 'x'));
  root.write("top.txt", "text");
  FileServingRobotServer server(root.path());
  server.serveFiles();
  ASSERT_TRUE(server.start());
  OvClientBase client;
  ASSERT_TRUE(client.blockingConnect("127.0.0.1", server.port(), true, "", ""));
  // From here the client runs in its own thread, so results arrive at some later time and each
  // check below first waits while processing events.
  client.runAsync();
  // The QPointer turns null when the object is deleted, which the end of the test relies on.
  QPointer<OvQClientDirData> data = new OvQClientDirData(0, &client);
  ASSERT_TRUE(processEventsUntil([&] { return data->isInitialized(); }, LOOPBACK_WAIT_MS));
  {
    // The inner block destroys the box before the client is stopped and the data goes away.
    OvQDirBox box(data, false, DIALOG_FLAGS);
    box.resize(500, 400);
    box.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
    ASSERT_TRUE(processEventsUntil([&] { return box.fileTable()->rowCount() == 3; }, LOOPBACK_WAIT_MS));
    EXPECT_EQ(column(&box, 0), QStringList({"logs", "maps", "top.txt"}));
    EXPECT_EQ(chainPaths(&box), QStringList({"/"}));

    doubleClickRow(&box, "maps");
    // Waits for both the path and the row count, because the new path alone does not show that the
    // listing has arrived.
    ASSERT_TRUE(processEventsUntil([&] { return box.currentPath() == "maps" && box.fileTable()->rowCount() == 2; },
                                   LOOPBACK_WAIT_MS));
    EXPECT_EQ(column(&box, 0), QStringList({"sub", "x.map"}));
    EXPECT_EQ(column(&box, 1), QStringList({" ", "2 KB"}));
    EXPECT_EQ(chainPaths(&box), QStringList({"/", "maps"}));
    EXPECT_TRUE(box.cdUpButton()->isEnabled());

    rmdir(root.file("maps/sub").c_str());
    MessageBoxAnswers answers;
    doubleClickRow(&box, "sub");
    // One row is left once the return to "maps" has listed it again without "sub"; waiting for the
    // message alone could end before that.
    ASSERT_TRUE(processEventsUntil([&] { return answers.count() == 1 && box.fileTable()->rowCount() == 1; },
                                   LOOPBACK_WAIT_MS));
    EXPECT_EQ(answers.lastText(), QString("Error changing to folder sub.  It may be unreadable."));
    EXPECT_EQ(box.currentPath(), QString("maps"));
    EXPECT_EQ(column(&box, 0), QStringList({"x.map"}));
    EXPECT_EQ(box.cursor().shape(), Qt::ArrowCursor);
  }
  // The client's thread is stopped and joined before the connection is closed, so it is no longer
  // using the connection at that point; the data is destroyed after that.
  client.stopRunning();
  client.join();
  client.disconnect();
  data->destroy();
  EXPECT_TRUE(processEventsUntil([&] {
    // Deferred deletions are sent explicitly because processing events outside a running event
    // loop can leave them queued, and the pointer would then never turn null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return data.isNull();
  }));
  server.stop();
}
