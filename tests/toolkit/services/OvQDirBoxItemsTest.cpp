/*
 * Checks the items that fill the directory box's table and folder list: size, date and name cells,
 * and the indented folder entries. Each table item is built from a value or a test entry, then
 * compared by its shown text and by its separate sort key, since operator< has to follow the key.
 * Keys are strings, so the tests fix the padding and prefixes that make string order agree with
 * the wanted order. The folder entries are checked for text, picture and indentation inside a real
 * list box.
 */
#include "OvQListBox.h"
#include "OvQListBoxDirItem.h"
#include "OvQTableDateTimeItem.h"
#include "OvQTableFileItem.h"
#include "OvQTableFileSizeItem.h"

#include "TestDirData.h"
#include "TestIconFolders.h"

#include <gtest/gtest.h>

#include <memory>

TEST(DirBoxSizeItemTest, FilesShowKilobytesRoundedUpAndSortByTheZeroPaddedByteCount)
{
  struct Case
  {
    unsigned int size;
    const char *text;
  };
  // The nonzero sizes follow size / 1024 + 1 in whole numbers: 1023 gives 0 + 1, 1024 gives 1 + 1,
  // 20000 gives 19 + 1. The largest 32-bit size gives 4194303 + 1, so the sum must not wrap before
  // the division.
  const Case cases[] = {{0, "0 KB"}, {1, "1 KB"}, {1023, "1 KB"}, {1024, "2 KB"}, {20000, "20 KB"},
                        {4294967295u, "4194304 KB"}};
  for (const Case &c : cases)
  {
    TestFileData file(nullptr, "maps/a.map", false, c.size);
    OvQTableFileSizeItem item(&file);
    EXPECT_EQ(item.text(), QString(c.text)) << c.size;
    // Without padding, "20000" would sort before "3" as a string; twenty digits make string order
    // equal numeric order.
    EXPECT_EQ(item.key(), QString::asprintf("%020u", c.size)) << c.size;
    EXPECT_EQ(item.key().length(), 20);
    EXPECT_FALSE(item.flags() & Qt::ItemIsEditable);
  }
}

TEST(DirBoxSizeItemTest, DirectoriesShowOneBlankAndSortBeforeEveryFile)
{
  TestFileData dir(nullptr, "maps", true, 4096);
  TestFileData empty(nullptr, "empty", false, 0);
  TestFileData device(nullptr, "dev", false, 10);
  device.setSpecial();
  OvQTableFileSizeItem dirItem(&dir);
  OvQTableFileSizeItem emptyItem(&empty);
  OvQTableFileSizeItem deviceItem(&device);

  EXPECT_EQ(dirItem.text(), QString(" "));
  // A space precedes the digit 0 in character order, so a directory sorts before even the empty
  // file, whose key is twenty zeros.
  EXPECT_EQ(dirItem.key(), QString(" "));
  EXPECT_TRUE(dirItem < emptyItem);
  EXPECT_FALSE(emptyItem < dirItem);
  // Neither a file nor a directory: nothing to show.
  EXPECT_EQ(deviceItem.text(), QString(""));
}

TEST(DirBoxDateTimeItemTest, ShowsMonthDayYearAndSortsByTimeNotText)
{
  const QDateTime december(QDate(2025, 12, 1), QTime(9, 5));
  const QDateTime march(QDate(2026, 3, 5), QTime(14, 7));
  // Half past midnight is the edge of the 12-hour clock: hour 0 must read 12 AM.
  const QDateTime november(QDate(2026, 11, 2), QTime(0, 30));
  OvQTableDateTimeItem decemberItem(december);
  OvQTableDateTimeItem marchItem(march);
  OvQTableDateTimeItem novemberItem(november);

  EXPECT_EQ(decemberItem.text(), QString("12/1/2025 9:05 AM"));
  EXPECT_EQ(marchItem.text(), QString("3/5/2026 2:07 PM"));
  EXPECT_EQ(novemberItem.text(), QString("11/2/2026 12:30 AM"));
  EXPECT_EQ(marchItem.key(), QString::asprintf("%030u", static_cast<unsigned int>(march.toSecsSinceEpoch())));
  EXPECT_EQ(marchItem.key().length(), 30);
  // By text "11/2/2026" would come first and "3/5/2026" last.
  EXPECT_TRUE(decemberItem < marchItem);
  EXPECT_TRUE(marchItem < novemberItem);
  EXPECT_FALSE(novemberItem < decemberItem);
}

TEST(DirBoxDateTimeItemTest, AMissingTimeShowsNothingAndSortsFirst)
{
  OvQTableDateTimeItem missing{QDateTime()};
  // 1960 lies before the epoch, so its seconds are negative. The key must stop at zero; a plain
  // unsigned cast would turn it into a huge number that sorts last.
  OvQTableDateTimeItem early{QDateTime(QDate(1960, 1, 1), QTime(0, 0))};
  EXPECT_EQ(missing.text(), QString(""));
  EXPECT_EQ(missing.key(), QString::asprintf("%030u", 0u));
  EXPECT_EQ(early.key(), missing.key());
}

TEST(DirBoxFileItemTest, NameKeyPutsDirectoriesFirstAndForgetsAGoneEntry)
{
  TestIconFolders icons;
  icons.addIcon("file/", "folder.png");
  icons.use(TestIconFolders::FIRST);

  // Held by a smart pointer so that the entry can be deleted below while its item lives on.
  auto dir = std::make_unique<TestFileData>(nullptr, "maps/zeta", true);
  TestFileData file(nullptr, "maps/alpha.map", false, 10);
  OvQTableFileItem dirItem(dir.get());
  OvQTableFileItem fileItem(&file);

  EXPECT_EQ(dirItem.text(), QString("zeta"));
  // The leading 0 or 1 outweighs the name: "0zeta" sorts before "1alpha.map" although alpha
  // precedes zeta.
  EXPECT_EQ(dirItem.key(), QString("0zeta"));
  EXPECT_EQ(fileItem.key(), QString("1alpha.map"));
  EXPECT_FALSE(dirItem.icon().isNull());
  EXPECT_TRUE(fileItem.icon().isNull());
  EXPECT_TRUE(dirItem < fileItem);
  EXPECT_EQ(dirItem.fileData(), dir.get());

  dir.reset();
  EXPECT_EQ(dirItem.fileData(), nullptr);
  EXPECT_EQ(dirItem.key(), QString(""));
  EXPECT_EQ(dirItem.text(), QString("zeta"));
}

TEST(DirBoxListItemTest, TextIsTheLastComponentOrTheWholePathOrTheSeparator)
{
  struct Case
  {
    const char *path;
    const char *text;
  };
  // A trailing slash does not count as an empty last component, and the empty path reads like the
  // top directory.
  const Case cases[] = {{"maps/sub", "sub"}, {"/tmp/maps/", "maps"}, {"/", "/"}, {"", "/"},
                        {"X:", "X:"},        {"X:/maps", "maps"},   {"maps", "maps"}};
  for (const Case &c : cases)
    EXPECT_EQ(OvQListBoxDirItem::pathText(c.path), QString(c.text)) << c.path;
}

TEST(DirBoxListItemTest, DrivesGetTheDrivePictureFoldersTheFolderPictureAndEachLevelIndents)
{
  TestIconFolders icons;
  icons.addIcon("file/", "drive.png");
  icons.addIcon("file/", "folder.png");
  icons.use(TestIconFolders::FIRST);
  OvQListBox listBox;

  auto *drive = new OvQListBoxDirItem(&listBox, "/", 0);
  auto *top = new OvQListBoxDirItem(&listBox, "maps", 1);
  // The path ends in "maps" so that both entries show the same text and differ in width by
  // indentation alone.
  auto *deep = new OvQListBoxDirItem(&listBox, "other/maps", 3);

  ASSERT_EQ(listBox.count(), 3);
  EXPECT_EQ(listBox.item(1), top);
  EXPECT_EQ(deep->path(), QString("other/maps"));
  EXPECT_EQ(deep->level(), 3);
  EXPECT_EQ(TestIconFolders::colorOf(drive->pixmap()), TestIconFolders::color(TestIconFolders::FIRST));
  EXPECT_FALSE(top->pixmap().isNull());
  EXPECT_FALSE(drive->icon().isNull());
  // Same text, two levels further in.
  EXPECT_EQ(deep->width(&listBox) - top->width(&listBox), 2 * OvQListBoxDirItem::INDENT);
}
