/*
 * Tests the editable cells of the table: which editor a cell opens, what text it shows and takes
 * back, and when it counts as modified. Most of the tests go through a shown, active table, where
 * a cell is made current, its editor changed, and the edit ended by committing and then closing.
 * The rest ask an item directly, without a window. An item answers from its open editor while
 * there is one and from its own text afterwards, and much of what is checked here is that
 * change-over. Opening an editor and leaving it unchanged must not mark a cell.
 */
#include "OvQColorEditBox.h"
#include "OvQComboBox.h"
#include "OvQLineEdit.h"
#include "OvQSlider.h"
#include "OvQTable.h"
#include "OvQTableBoolItem.h"
#include "OvQTableColorItem.h"
#include "OvQTableComboBoxItem.h"
#include "OvQTableDoubleItem.h"
#include "OvQTableIntItem.h"
#include "OvQTableItemDelegate.h"
#include "OvQTableSliderItem.h"
#include "OvQTableTextItem.h"

#include "HeldButtonSupport.h"
#include "QtWaitFor.h"
#include "TestIconFolders.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace {

/// A shown, active table to edit cells in.
class EditTable : public ::testing::Test
{
protected:
  void SetUp() override
  {
    table = new OvQTable(4, 2);
    // The smart pointer owns the table and destroys it with the fixture; the plain pointer is
    // there for the tests to use.
    window.reset(table);
    table->resize(500, 300);
    table->show();
    table->activateWindow();
    // Editors rely on keyboard focus, which a widget gets only in an active window.
    ASSERT_TRUE(QTest::qWaitForWindowActive(table));
  }

  /// Opens the cell's editor and answers it.
  QWidget *openEditor(int row, int column)
  {
    table->setCurrentCell(row, column);
    table->setFocus();
    // Making the cell current may already have opened its editor, so an edit is started by hand
    // only if none is open.
    if (!table->isEditing())
      table->editItem(table->item(row, column));
    EXPECT_TRUE(processEventsUntil([this] { return table->isEditing(); }));
    // An editor not found as the index's widget is taken to be the widget with focus. The answer
    // can be null or of another class, so callers cast it and assert on the result.
    return table->indexWidget(table->currentIndex()) != nullptr
             ? table->indexWidget(table->currentIndex())
             : QApplication::focusWidget();
  }

  /// Ends the edit as focus leaving the table does: the content is taken.
  void closeEditor(QWidget *editor)
  {
    // The order matters: committing takes the content into the cell, closing gives up the editor.
    // Closed first, the edit would be lost. No hint is passed, so the current cell stays where it
    // is.
    QMetaObject::invokeMethod(table->itemDelegate(), "commitData", Q_ARG(QWidget *, editor));
    QMetaObject::invokeMethod(table->itemDelegate(), "closeEditor", Q_ARG(QWidget *, editor),
                              Q_ARG(QAbstractItemDelegate::EndEditHint, QAbstractItemDelegate::NoHint));
    processPostedEvents();
  }

  std::unique_ptr<OvQTable> window;
  OvQTable *table = nullptr;
};

QStringList itemTexts(const QComboBox *comboBox)
{
  QStringList texts;
  for (int index = 0; index < comboBox->count(); ++index)
    texts << comboBox->itemText(index);
  return texts;
}

} // namespace

TEST(OvQTableBoolItemTest, TextsAndConversion)
{
  OvQTable table(1, 2);
  table.setItem(0, 0, new OvQTableBoolItem(&table, OvQTableEditItem::WhenCurrent, true));
  table.setItem(0, 1, new OvQTableBoolItem(&table, OvQTableEditItem::WhenCurrent, false));
  EXPECT_EQ(table.item(0, 0)->text(), QStringLiteral("True"));
  EXPECT_EQ(table.item(0, 1)->text(), QStringLiteral("False"));
  // The comparison is exact: only "True" counts, while "true" and a null text both give false.
  EXPECT_TRUE(OvQTableBoolItem::toBool(QStringLiteral("True")));
  EXPECT_FALSE(OvQTableBoolItem::toBool(QStringLiteral("true")));
  EXPECT_FALSE(OvQTableBoolItem::toBool(QString()));
}

TEST_F(EditTable, BoolEditorOffersTrueAndFalseAndKeepsAnUnknownText)
{
  auto *item = new OvQTableBoolItem(table, OvQTableEditItem::WhenCurrent, false);
  table->setItem(0, 0, item);
  auto *odd = new OvQTableBoolItem(table, OvQTableEditItem::WhenCurrent);
  // A text that is neither "True" nor "False", as it differs in case.
  odd->setText(QStringLiteral("true"));
  table->setItem(1, 0, odd);

  auto *comboBox = qobject_cast<OvQComboBox *>(openEditor(0, 0));
  ASSERT_NE(comboBox, nullptr);
  EXPECT_EQ(itemTexts(comboBox), (QStringList{QStringLiteral("True"), QStringLiteral("False")}));
  EXPECT_EQ(comboBox->currentText(), QStringLiteral("False"));
  QSignalSpy changed(table, &OvQTable::valueChanged);
  comboBox->setCurrentIndex(0);
  // Qt emits this signal for a choice made by the user, not for a change of index from code, so
  // the test emits it itself. Index change and signal together must give a single report.
  emit comboBox->activated(0);
  EXPECT_EQ(changed.count(), 1);
  // Read from the open combo box; the cell's own text is replaced when the editor closes.
  EXPECT_EQ(item->getEditorText(), QStringLiteral("True"));
  closeEditor(comboBox);
  EXPECT_EQ(item->text(), QStringLiteral("True"));
  EXPECT_TRUE(item->isModified());

  comboBox = qobject_cast<OvQComboBox *>(openEditor(1, 0));
  ASSERT_NE(comboBox, nullptr);
  // The unknown text takes the place of "True" in the list, so it can be shown as the current
  // entry and is not changed by merely opening the editor.
  EXPECT_EQ(itemTexts(comboBox), (QStringList{QStringLiteral("true"), QStringLiteral("False")}));
  EXPECT_EQ(comboBox->currentIndex(), 0);
}

TEST_F(EditTable, ColorCellShowsTheBoxTextAndTakesItsEditBack)
{
  auto *item = new OvQTableColorItem(table, OvQTableEditItem::Never, QColor(0, 0, 255));
  table->setItem(0, 1, item);
  EXPECT_EQ(item->text(), QStringLiteral("0x0000FF"));
  // The item was made with Never, yet colour cells are edited when current whatever they are
  // given.
  EXPECT_EQ(item->editType(), OvQTableEditItem::WhenCurrent);

  auto *box = qobject_cast<OvQColorEditBox *>(openEditor(0, 1));
  ASSERT_NE(box, nullptr);
  // The editor is the very box the item holds, not a second one, and opening it leaves the cell
  // unmarked.
  EXPECT_EQ(box, item->getColorEditBox());
  EXPECT_FALSE(item->isModified());
  QSignalSpy changed(table, &OvQTable::valueChanged);
  box->setRgb(0x00FF00);
  EXPECT_EQ(changed.count(), 1);
  closeEditor(box);
  EXPECT_EQ(item->text(), QStringLiteral("0x00FF00"));
  // The mask drops the alpha byte that QColor puts on top: 0xFF00FF00 becomes 0x00FF00.
  EXPECT_EQ(item->getColor().rgb() & 0xFFFFFF, 0x00FF00u);
  EXPECT_TRUE(item->isModified());
  // The table destroyed the box; the next editor is made again.
  ASSERT_TRUE(processEventsUntil([&] { return item->getColorEditBox() == nullptr; }));
  // Without a box the item answers from its stored text.
  EXPECT_EQ(item->getEditorText(), QStringLiteral("0x00FF00"));
  // Moves away first, so that coming back makes the colour cell current anew.
  table->setCurrentCell(1, 0);
  box = qobject_cast<OvQColorEditBox *>(openEditor(0, 1));
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->getText(), QStringLiteral("0x00FF00"));
}

TEST_F(EditTable, ColorCellTakesItsEditBoxWithIt)
{
  // However the cell goes, its box goes with it, the box being the open
  // editor or not.
  struct Case
  {
    const char *what;
    bool isEditing;
    // Gets the table and the item, though the item is used just by the case that deletes it
    // directly.
    std::function<void(OvQTable *, OvQTableColorItem *)> removeCell;
  };
  const Case cases[] = {
    {"deleted", false, [](OvQTable *, OvQTableColorItem *item) { delete item; }},
    {"replaced", false,
     [](OvQTable *t, OvQTableColorItem *) { t->setItem(0, 1, new QTableWidgetItem(QStringLiteral("x"))); }},
    {"row removed", false, [](OvQTable *t, OvQTableColorItem *) { t->removeRow(0); }},
    {"taken and deleted", false, [](OvQTable *t, OvQTableColorItem *) { delete t->takeItem(0, 1); }},
    {"replaced while editing", true,
     [](OvQTable *t, OvQTableColorItem *) { t->setItem(0, 1, new QTableWidgetItem(QStringLiteral("x"))); }},
    {"row removed while editing", true, [](OvQTable *t, OvQTableColorItem *) { t->removeRow(0); }},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.what);
    // The cases that remove a row leave three behind, so the count is restored for each round.
    table->setRowCount(4);
    // Row 3 is away from the colour cell, so in the cases without an editor the new cell is not
    // current and does not open one.
    table->setCurrentCell(3, 0);
    auto *item = new OvQTableColorItem(table, OvQTableEditItem::WhenCurrent, QColor(0, 0, 255));
    table->setItem(0, 1, item);
    QPointer<OvQColorEditBox> box = item->getColorEditBox();
    ASSERT_FALSE(box.isNull());
    if (c.isEditing)
    {
      ASSERT_EQ(box.data(), openEditor(0, 1));
    }
    c.removeCell(table, item);
    // Checked before posted events are handled: the box must be gone as soon as the cell is, not
    // at some later deletion.
    EXPECT_TRUE(box.isNull());
    EXPECT_TRUE(table->viewport()->findChildren<OvQColorEditBox *>().isEmpty());
    processPostedEvents();
    EXPECT_FALSE(table->isEditing());
  }
}

TEST(OvQTableColorItemTest, SwatchNeedsMoreThan52Pixels)
{
  OvQTable table(1, 1);
  OvQTableColorItem item(&table, OvQTableEditItem::WhenCurrent, QColor(0, 0, 255));
  QPalette palette;
  palette.setColor(QPalette::Base, Qt::white);
  palette.setColor(QPalette::Text, Qt::black);
  const QColor blue(0, 0, 255);
  // At 52 pixels there is no swatch. Above that it is 50 columns wide and starts at width - 52,
  // which leaves two pixels on the right: columns 1 to 50 for a width of 53, and 28 to 77 for a
  // width of 80.
  for (int width : {52, 53, 80}) {
    SCOPED_TRACE(width);
    QImage image(width, 20, QImage::Format_RGB32);
    // Red is neither base, text nor cell colour, so a pixel the item failed to paint would stand
    // out.
    image.fill(Qt::red);
    {
      // The inner block ends the painter before the image is read.
      QPainter painter(&image);
      EXPECT_TRUE(item.paint(&painter, palette, QRect(0, 0, width, 20), false));
    }
    int blueColumns = 0;
    int firstBlue = -1;
    for (int x = 0; x < width; ++x) {
      if (image.pixelColor(x, 19) == blue) {
        if (firstBlue < 0)
          firstBlue = x;
        ++blueColumns;
      }
    }
    if (width <= 52) {
      EXPECT_EQ(blueColumns, 0);
    } else {
      EXPECT_EQ(blueColumns, 50);
      EXPECT_EQ(firstBlue, width - 52);
    }
    EXPECT_EQ(image.pixelColor(0, 0), QColor(Qt::white));
  }
}

TEST_F(EditTable, ObsoleteChoiceShowsItsIconAndTip)
{
  TestIconFolders folders;
  folders.addIcon("tasks/", "obsolete_task.png");
  // The icon must be available before the item is made, because the item looks obsolete from the
  // start.
  folders.use(TestIconFolders::FIRST);
  const QString red = QStringLiteral("red"), blue = QStringLiteral("blue"), green = QStringLiteral("green");
  auto *item = new OvQTableComboBoxItem(table, OvQTableEditItem::WhenCurrent, green, {red, blue});
  table->setItem(0, 0, item);
  EXPECT_TRUE(item->isObsolete());
  QPixmap icon = item->data(Qt::DecorationRole).value<QPixmap>();
  EXPECT_EQ(TestIconFolders::colorOf(icon), TestIconFolders::color(TestIconFolders::FIRST));

  auto *comboBox = qobject_cast<OvQComboBox *>(openEditor(0, 0));
  ASSERT_NE(comboBox, nullptr);
  EXPECT_EQ(itemTexts(comboBox), (QStringList{red, blue, green}));
  EXPECT_EQ(comboBox->currentText(), green);
  // "green" is not among the choices and was added behind them at index 2; it alone has the icon.
  EXPECT_FALSE(comboBox->itemIcon(2).isNull());
  EXPECT_TRUE(comboBox->itemIcon(0).isNull());
  EXPECT_EQ(comboBox->toolTip(), QStringLiteral("green is no longer a valid choice."));
  // Opening the editor on an obsolete value must not replace or mark it.
  EXPECT_FALSE(item->isModified());

  comboBox->setCurrentIndex(0);
  closeEditor(comboBox);
  EXPECT_EQ(item->text(), red);
  EXPECT_TRUE(item->isModified());
  EXPECT_TRUE(item->data(Qt::DecorationRole).value<QPixmap>().isNull());

  // Back to the obsolete value, then choices that hold it again.
  item->setText(green);
  // Setting the text checks it against the choices again, so the icon is back without an editor
  // being opened.
  EXPECT_FALSE(item->data(Qt::DecorationRole).value<QPixmap>().isNull());
  item->setChoices({red, green});
  EXPECT_FALSE(item->isObsolete());
  EXPECT_TRUE(item->data(Qt::DecorationRole).value<QPixmap>().isNull());
}

TEST(OvQTableComboBoxItemTest, EmptyTextAndEmptyChoicesNeverMarkObsolete)
{
  OvQTable table(1, 1);
  OvQTableComboBoxItem empty(&table, OvQTableEditItem::WhenCurrent, QString(), {QStringLiteral("a")});
  // An empty text means that nothing was chosen, which is not the same as a choice that has
  // vanished.
  EXPECT_FALSE(empty.isObsolete());
  OvQTableComboBoxItem item(&table, OvQTableEditItem::WhenCurrent, QStringLiteral("x"), {QStringLiteral("a")});
  EXPECT_TRUE(item.isObsolete());
  // The key identifies the pixmap, so an equal key later shows that the very same icon is still
  // there.
  qint64 shown = item.data(Qt::DecorationRole).value<QPixmap>().cacheKey();
  item.setChoices({});
  EXPECT_FALSE(item.isObsolete());
  // Emptying the choices drops the obsolete state but leaves the decoration as it was.
  EXPECT_EQ(item.data(Qt::DecorationRole).value<QPixmap>().cacheKey(), shown);
  OvQComboBox comboBox;
  item.fillComboBox(nullptr); // reported, nothing else
  item.fillComboBox(&comboBox);
  // With no choices the combo box stays empty; not even the cell's own text "x" is added.
  EXPECT_EQ(comboBox.count(), 0);
}

TEST_F(EditTable, ModifiedFollowsRealChangesOnly)
{
  auto *item = new OvQTableTextItem(table, OvQTableEditItem::WhenCurrent, QStringLiteral("Name"));
  table->setItem(0, 0, item);
  auto *lineEdit = qobject_cast<OvQLineEdit *>(openEditor(0, 0));
  ASSERT_NE(lineEdit, nullptr);
  // The editor hands back the text it started with, so the cell stays unmarked.
  closeEditor(lineEdit);
  EXPECT_FALSE(item->isModified());

  // An open editor's change counts before the edit ends.
  lineEdit = qobject_cast<OvQLineEdit *>(openEditor(0, 0));
  ASSERT_NE(lineEdit, nullptr);
  lineEdit->setText(QStringLiteral("name"));
  EXPECT_TRUE(item->isModified());
  // Takes the mark away while the editor still holds "name" and the cell still "Name". The commit
  // finds that difference and sets the mark again.
  item->setModified(false);
  closeEditor(lineEdit);
  EXPECT_TRUE(item->isModified());
  EXPECT_EQ(item->text(), QStringLiteral("name"));
  item->setModified(false);
  EXPECT_FALSE(item->isModified());

  // A null and an empty string count as the same value, but a difference in case is a real change.
  EXPECT_TRUE(item->isSameValue(QString(), QStringLiteral("")));
  EXPECT_FALSE(item->isSameValue(QStringLiteral("Name"), QStringLiteral("name")));
}

TEST(OvQTableEditItemTest, ReadOnlyTableSetsNoMarkButClearsIt)
{
  OvQTable table(1, 1);
  auto *item = new OvQTableTextItem(&table, OvQTableEditItem::WhenCurrent, QStringLiteral("a"));
  table.setItem(0, 0, item);
  // Marked while the table can still be written, so that there is something to clear afterwards.
  item->setModified(true);
  table.setReadOnly(true);
  item->setModified(false);
  EXPECT_FALSE(item->isModified());
  // Read-only blocks setting the mark, not clearing it, so this call has no effect until the table
  // is writable again.
  item->setModified(true);
  EXPECT_FALSE(item->isModified());
  table.setReadOnly(false);
  item->setModified(true);
  EXPECT_TRUE(item->isModified());
}

TEST_F(EditTable, DoubleCellWhoseShownTextIsExactHasThatTextAndEditorStart)
{
  // Where six significant digits read back as the same double, the cell's
  // text is the shown text; where they do not, the text stays exact while
  // the cell shows six digits.
  struct Case
  {
    double value;
    const char *shown;
    const char *text;
  };
  // The last two rows do not survive six digits: 1.23457e+08 reads back as 123457000 and
  // 1.23457e+06 as 1234570, so their text keeps the full number. The others read back unchanged,
  // and 0.00001234 even has 1.234e-05 as its text.
  const Case cases[] = {{0.0001, "0.0001", "0.0001"},
                        {1e-10, "1e-10", "1e-10"},
                        {-0.5, "-0.5", "-0.5"},
                        {0.0, "0", "0"},
                        {0.00001234, "1.234e-05", "1.234e-05"},
                        {123456.0, "123456", "123456"},
                        {1e+20, "1e+20", "1e+20"},
                        {123456789.125, "1.23457e+08", "123456789.125"},
                        {1234567.0, "1.23457e+06", "1234567"}};
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.text);
    OvQTableDoubleItem item(table, OvQTableEditItem::WhenCurrent, c.value);
    EXPECT_EQ(item.displayText(), QString::fromLatin1(c.shown));
    EXPECT_EQ(item.text(), QString::fromLatin1(c.text));
    bool isNumber = false;
    // Compared exactly, not within a tolerance, since the text must give back the same double.
    EXPECT_EQ(item.text().toDouble(&isNumber), c.value);
    EXPECT_TRUE(isNumber);
  }

  // The editor starts from the text, and an edit that changes nothing keeps
  // it: the small value stays as shown, unmarked.
  auto *item = new OvQTableDoubleItem(table, OvQTableEditItem::WhenCurrent, 0.0001);
  table->setItem(0, 0, item);
  auto *lineEdit = qobject_cast<OvQLineEdit *>(openEditor(0, 0));
  ASSERT_NE(lineEdit, nullptr);
  EXPECT_EQ(lineEdit->text(), QStringLiteral("0.0001"));
  QTest::keyClick(lineEdit, Qt::Key_Return);
  // Return ends the edit and moves on to the next row, so the new current row is the sign that the
  // edit is finished.
  ASSERT_TRUE(processEventsUntil([&] { return table->currentRow() == 1; }));
  EXPECT_EQ(item->text(), QStringLiteral("0.0001"));
  EXPECT_EQ(item->displayText(), QStringLiteral("0.0001"));
  EXPECT_FALSE(item->isModified());
}

TEST_F(EditTable, DoubleCellShowsSixDigitsButNeverRoundsTheValue)
{
  struct Case
  {
    double value;
    const char *shown;
  };
  const Case cases[] = {{1234567.0, "1.23457e+06"}, {0.1, "0.1"}, {0.00001234, "1.234e-05"},
                        {123456.0, "123456"},       {2.0 / 3.0, "0.666667"}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.shown);
    OvQTableDoubleItem item(table, OvQTableEditItem::WhenCurrent, c.value);
    EXPECT_EQ(item.displayText(), QString::fromLatin1(c.shown));
    // For 2/3 the cell shows 0.666667, but the text must carry enough digits to give back the same
    // double.
    EXPECT_EQ(item.text().toDouble(), c.value);
  }
  auto *item = new OvQTableDoubleItem(table, OvQTableEditItem::WhenCurrent, 1234567.0);
  table->setItem(0, 0, item);
  // The model hands out the exact text; the six digits come from the item's display text.
  EXPECT_EQ(table->model()->data(table->model()->index(0, 0)).toString(), QStringLiteral("1234567"));

  // An edit that changes nothing keeps the exact value.
  auto *lineEdit = qobject_cast<OvQLineEdit *>(openEditor(0, 0));
  ASSERT_NE(lineEdit, nullptr);
  EXPECT_EQ(lineEdit->text().toDouble(), 1234567.0);
  QTest::keyClick(lineEdit, Qt::Key_Return);
  ASSERT_TRUE(processEventsUntil([&] { return table->currentRow() == 1; }));
  EXPECT_EQ(item->text().toDouble(), 1234567.0);
  EXPECT_FALSE(item->isModified());
  EXPECT_EQ(item->displayText(), QStringLiteral("1.23457e+06"));

  // A typed value is shown as typed.
  lineEdit = qobject_cast<OvQLineEdit *>(openEditor(0, 0));
  ASSERT_NE(lineEdit, nullptr);
  lineEdit->setText(QStringLiteral("2.5e7"));
  closeEditor(lineEdit);
  // Typed text is kept letter by letter. Formatting the number again would have turned it into
  // 2.5e+07.
  EXPECT_EQ(item->text(), QStringLiteral("2.5e7"));
  EXPECT_EQ(item->displayText(), QStringLiteral("2.5e7"));
  EXPECT_TRUE(item->isModified());
}

TEST(OvQTableItemDelegateTest, CellShowsTheItemsDisplayText)
{
  // The delegate's style option is filled in by a protected method, so a derived class is needed
  // to call it and read the text a cell would be painted with.
  struct Probe : OvQTableItemDelegate
  {
    using OvQTableItemDelegate::OvQTableItemDelegate;
    QString shown(const QModelIndex &index) const
    {
      QStyleOptionViewItem option;
      initStyleOption(&option, index);
      return option.text;
    }
  };
  OvQTable table(1, 2);
  table.setItem(0, 0, new OvQTableDoubleItem(&table, OvQTableEditItem::WhenCurrent, 1234567.0));
  // A plain Qt item has no display text of its own, and the delegate must leave its text as Qt
  // gives it.
  table.setItem(0, 1, new QTableWidgetItem(QStringLiteral("plain")));
  Probe probe(&table);
  EXPECT_EQ(probe.shown(table.model()->index(0, 0)), QStringLiteral("1.23457e+06"));
  EXPECT_EQ(probe.shown(table.model()->index(0, 1)), QStringLiteral("plain"));
}

TEST_F(EditTable, IntCellRangeLimitsTypingButTakesALowNumber)
{
  auto *ranged = new OvQTableIntItem(table, OvQTableEditItem::WhenCurrent, 500);
  ranged->setRange(100, 9999);
  table->setItem(0, 0, ranged);
  auto *free = new OvQTableIntItem(table, OvQTableEditItem::WhenCurrent, 1);
  table->setItem(1, 1, free);

  auto *lineEdit = qobject_cast<OvQLineEdit *>(openEditor(0, 0));
  ASSERT_NE(lineEdit, nullptr);
  lineEdit->selectAll();
  QTest::keyClicks(lineEdit, QStringLiteral("-"));
  // The range has no negative numbers, so the minus sign is refused and the selected 500 is not
  // overwritten.
  EXPECT_EQ(lineEdit->text(), QStringLiteral("500"));
  lineEdit->clear();
  QTest::keyClicks(lineEdit, QStringLiteral("99999"));
  // The fifth 9 would make 99999, above the maximum of 9999, and is dropped.
  EXPECT_EQ(lineEdit->text(), QStringLiteral("9999"));
  lineEdit->clear();
  QTest::keyClicks(lineEdit, QStringLiteral("5"));
  QTest::keyClick(lineEdit, Qt::Key_Return);
  ASSERT_TRUE(processEventsUntil([&] { return table->currentRow() == 1; }));
  // The lower limit does not stop a number from being entered: 5 is below 100 and is still taken.
  EXPECT_EQ(ranged->text(), QStringLiteral("5"));
  EXPECT_TRUE(ranged->isModified());

  lineEdit = qobject_cast<OvQLineEdit *>(openEditor(1, 1));
  ASSERT_NE(lineEdit, nullptr);
  lineEdit->clear();
  // Without a range the whole span of a 32-bit int can be typed, down to its smallest value.
  QTest::keyClicks(lineEdit, QStringLiteral("-2147483648"));
  EXPECT_EQ(lineEdit->text(), QStringLiteral("-2147483648"));
}

TEST_F(EditTable, WhenCurrentCellsEditOnArrivalAndReturnMovesToTheNextVisibleRow)
{
  for (int row = 0; row < 4; ++row)
    table->setItem(row, 0, new OvQTableTextItem(table, OvQTableEditItem::WhenCurrent, QString::number(row)));
  // With row 1 hidden, Return in row 0 has to go on to row 2.
  table->setRowHidden(1, true);
  table->setFocus();
  // Goes elsewhere first, so that row 0 is really arrived at and its editor opens by the change of
  // the current cell.
  table->setCurrentCell(3, 0);
  table->setCurrentCell(0, 0);
  ASSERT_TRUE(processEventsUntil([&] { return table->isEditing(); }));
  EXPECT_EQ(table->currentRow(), 0);
  auto *lineEdit = qobject_cast<OvQLineEdit *>(QApplication::focusWidget());
  ASSERT_NE(lineEdit, nullptr);
  QTest::keyClicks(lineEdit, QStringLiteral("x"));
  QTest::keyClick(lineEdit, Qt::Key_Return);
  ASSERT_TRUE(processEventsUntil([&] { return table->currentRow() == 2 && table->isEditing(); }));
  EXPECT_EQ(table->item(0, 0)->text(), QStringLiteral("x")); // the editor starts with its text selected
  EXPECT_TRUE(static_cast<OvQTableEditItem *>(table->item(0, 0))->isModified());
  // Row 2 has its editor open by now, but nothing was typed there.
  EXPECT_FALSE(static_cast<OvQTableEditItem *>(table->item(2, 0))->isModified());
}

TEST_F(EditTable, SliderCellStaysInTheCellAndReportsMoves)
{
  auto *item = new OvQTableSliderItem(table, 10, 0, 100);
  table->setItem(2, 1, item);
  ASSERT_NE(item->getSlider(), nullptr);
  // The slider sits in the cell as a permanent widget, and asking for an editor gives that same
  // widget, not a new one.
  EXPECT_EQ(table->cellWidget(2, 1), item->createEditor());
  EXPECT_EQ(item->getSlider()->pageStep(), 10);
  EXPECT_EQ(item->text(), QStringLiteral("10"));
  EXPECT_FALSE(item->isModified());

  QSignalSpy changed(table, &OvQTable::valueChanged);
  item->getSlider()->setValue(40);
  ASSERT_EQ(changed.count(), 1);
  // The signal carries row and column of the cell, here 2 and 1.
  EXPECT_EQ(changed.at(0), (QList<QVariant>{2, 1}));
  EXPECT_TRUE(item->isModified());
  EXPECT_EQ(item->getValueLabel()->text(), QStringLiteral("40"));
  EXPECT_EQ(item->text(), QStringLiteral("40"));

  // Cleared so that the next mark can come only from setting the text.
  item->setModified(false);
  item->setText(QStringLiteral("12"));
  EXPECT_EQ(item->getSlider()->value(), 12);
  EXPECT_TRUE(item->isModified());
  item->setText(QStringLiteral("twelve"));
  // A text that is not a number is ignored, leaving both slider and text at 12.
  EXPECT_EQ(item->getSlider()->value(), 12);
  EXPECT_EQ(item->text(), QStringLiteral("12"));

  OvQTableSliderItem small(table, 2, 0, 5);
  // A tenth of the range in whole numbers gives 10 for 0 to 100, but 5 / 10 = 0 for this one.
  EXPECT_EQ(small.getSlider()->pageStep(), 0);
}

// Held on its groove the cell's slider pages on, each page a new value; a
// modal box that pops up meanwhile ends the paging.
TEST_F(EditTable, SliderCellHeldOnItsGrooveStopsPagingOnceAModalBoxPopsUp)
{
  auto *item = new OvQTableSliderItem(table, 0, 0, 1000);
  table->setItem(1, 1, item);
  table->setColumnWidth(1, 300);
  OvQSlider *slider = item->getSlider();
  ASSERT_NE(slider, nullptr);
  // A page of one, so that the groove has pages to go when the box comes.
  slider->setPageStep(1);
  // The press position is computed from the slider's width, which is not settled until the table
  // has laid out its cells.
  ASSERT_TRUE(processEventsUntil([&] { return slider->isVisible() && slider->width() > 20; }));
  // The value is 0 and the handle at the left, so a press near the right end falls on the groove
  // and pages upwards.
  const QPoint grooveEnd(slider->width() - 3, slider->height() / 2);
  QSignalSpy changed(table, &OvQTable::valueChanged);
  QTest::mousePress(slider, Qt::LeftButton, Qt::NoModifier, grooveEnd);
  // Three changes from one press show that the slider repeats by itself while the button is held.
  ASSERT_TRUE(processEventsUntil([&] { return changed.count() >= 3; }));

  // The slider's values start at 0, so -1 stands for a value not yet read.
  int whenUp = -1;
  int whileUp = -1;
  ASSERT_TRUE(runModalBox(table, [&] {
    whenUp = slider->value();
    // Time in which a slider that is still paging would move on; the value is read before and
    // after.
    letIntervalsPass(50, 6);
    whileUp = slider->value();
  }));
  EXPECT_EQ(whileUp, whenUp);
  // The button is still held after the box has closed, and the paging must not start again.
  letIntervalsPass(50, 3);
  QTest::mouseRelease(slider, Qt::LeftButton, Qt::NoModifier, grooveEnd);
  EXPECT_EQ(slider->value(), whenUp);
  EXPECT_EQ(item->text(), QString::number(whenUp));
}

TEST(OvQTableEditItemTest, ColourAndSliderCellsWithoutATableHaveNoEditor)
{
  OvQTableColorItem color(nullptr, OvQTableEditItem::WhenCurrent, QColor(1, 2, 3));
  EXPECT_EQ(color.getColorEditBox(), nullptr);
  // Without a table there is no box to give the text, so even the colour passed in does not show
  // up.
  EXPECT_TRUE(color.text().isEmpty());
  OvQTableSliderItem slider(nullptr, 3, 0, 9);
  EXPECT_EQ(slider.getSlider(), nullptr);
}
