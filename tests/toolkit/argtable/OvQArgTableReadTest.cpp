/*
 * Tests how the argument table turns the text of a value cell into a typed value, checks it
 * against the bounds and stores it in a parameter. The typed readers report a reason through an
 * error text, while readValue picks the reader by type and can show that reason in a message box.
 * Leaving a row checks its value first; a refused one keeps the row selected, and a posted event
 * brings the cursor back, so those tests deliver posted events before they look at it. The last
 * tests cover that cursor event and writing values into the table with updateValue.
 */
#include "ArgTableTestSupport.h"
#include "MessageBoxAnswers.h"
#include "OvQArgTable.h"
#include "OvQEmitSignalEvent.h"
#include "OvQMessageBox.h"
#include "OvQTableEditItem.h"

#include <QLabel>
#include <QLineEdit>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

using namespace ArgTableTest;

namespace
{
const double INF = std::numeric_limits<double>::infinity();

/// One row's text read back: valid or refused with the message.
struct ReadCase
{
  const char *text;
  bool isValid;
  const char *message; ///< null for a valid text
};

/// Reads the text from a table of the one parameter, without and with a
/// parameter to store into; both must agree, and a stored value must be
/// the parameter's afterwards.
template <typename Check>
void expectReads(OvConfigArg param, const ReadCase &c, Check checkStored)
{
  SCOPED_TRACE(c.text);
  std::list<OvConfigArg> args = {param};
  OvQArgTable table;
  fill(table, args);
  // The text goes straight into the cell, so no editor takes part in these reads.
  table.item(0, OvQArgTable::VALUE_COLUMN)->setText(QString::fromLatin1(c.text));
  QString errorText;
  const bool isInt = param.getType() == OvConfigArg::INT;
  // With a null parameter nothing can be stored, so this pass tests the check alone, on bounds the
  // table holds itself.
  bool isValid = isInt ? table.readIntValue(0, nullptr, &errorText) : table.readDoubleValue(0, nullptr, &errorText);
  EXPECT_EQ(isValid, c.isValid) << "without a parameter";
  // A null and an empty QString compare equal, so a valid read passes with either.
  EXPECT_EQ(errorText, c.message != nullptr ? QString::fromLatin1(c.message) : QString());
  EXPECT_EQ(table.readValue(0, param.getType(), nullptr, false), c.isValid);

  OvConfigArg target(param);
  // Emptied so that the message of the first pass cannot satisfy the check of the second.
  errorText = QString();
  isValid = isInt ? table.readIntValue(0, &target, &errorText) : table.readDoubleValue(0, &target, &errorText);
  EXPECT_EQ(isValid, c.isValid) << "with a parameter";
  EXPECT_EQ(errorText, c.message != nullptr ? QString::fromLatin1(c.message) : QString());
  if (isValid)
    checkStored(target);
  else
    EXPECT_TRUE(target.isEqual(param)) << "a refused value is not stored";
}
} // namespace

TEST(ArgTableReadTest, IntegerTextsAreReadWithTheirBaseAndCheckedAgainstTheBounds)
{
  const struct
  {
    int min;
    int max;
    ReadCase read;
    // Looked at only for accepted texts; the 0 in the refused cases is a filler.
    int stored;
  } cases[] = {
    {0, 100, {"0x20", true, nullptr}, 32},
    {0, 100, {"010", true, nullptr}, 8},
    {0, 100, {"0", true, nullptr}, 0},
    {0, 100, {"100", true, nullptr}, 100},
    {0, 100, {"101", false, "Speed: The value must be between 0 and 100."}, 0},
    {0, 100, {"-1", false, "Speed: The value must be between 0 and 100."}, 0},
    {5, INT_MAX, {"3", false, "Speed: The value must be greater than 5."}, 0},
    {5, INT_MAX, {"5", true, nullptr}, 5},
    {INT_MIN, 5, {"7", false, "Speed: The value must be less than 5."}, 0},
    {INT_MIN, INT_MAX, {"-2147483648", true, nullptr}, INT_MIN},
    {0, 100, {"12a", false, "Speed: Error converting \"12a\" to an integer."}, 0},
    {0, 100, {"99999999999", false, "Speed: Error converting \"99999999999\" to an integer."}, 0},
    {0, 100, {"", false, "Speed: The value field cannot be blank."}, 0},
  };
  for (const auto &c : cases)
  {
    // The parameter starts at 50, which no accepted case expects, so a store that never happened
    // would be noticed.
    expectReads(intArg("Speed", 50, 0, c.min, c.max), c.read,
                [&](const OvConfigArg &stored) { EXPECT_EQ(stored.getInt(), c.stored); });
  }
}

TEST(ArgTableReadTest, DoubleTextsAreCheckedAgainstTheParametersExactBounds)
{
  // 2.4999999 and 2.5000001 both show as "2.5": the checks use the bound
  // itself, and a message names it exactly.
  const struct
  {
    double min;
    double max;
    ReadCase read;
    // Compared for exact equality, so a value that lost digits on its way through the text would
    // fail.
    double stored;
  } cases[] = {
    {-INF, 2.5, {"2.5", true, nullptr}, 2.5},
    {-INF, 2.5, {"2.7", false, "Gain: The value must be less than 2.5."}, 0},
    {1, 2.5, {"2.7", false, "Gain: The value must be between 1 and 2.5."}, 0},
    {1, 2.5, {"0.5", false, "Gain: The value must be between 1 and 2.5."}, 0},
    {1, INF, {"0.5", false, "Gain: The value must be greater than 1."}, 0},
    {-INF, 2.4999999, {"2.5", false, "Gain: The value must be less than 2.4999999."}, 0},
    {-INF, 2.5000001, {"2.5000001", true, nullptr}, 2.5000001},
    {0.1, 1, {"0.1", true, nullptr}, 0.1},
    {-INF, INF, {"1e300", true, nullptr}, 1e300},
    {-INF, 2.5, {"nan", false, "Gain: Error converting \"nan\" to a floating point (double) number."}, 0},
    {-INF, 2.5, {"two", false, "Gain: Error converting \"two\" to a floating point (double) number."}, 0},
    {-INF, 2.5, {"", false, "Gain: The value field cannot be blank."}, 0},
  };
  // With a bound of 2.4999999 the text "2.5" is refused, though a bound rounded for display would
  // let it pass. "nan" has to be stopped as a conversion error, because comparisons with NaN are
  // false and no range check would catch it.
  for (const auto &c : cases)
  {
    expectReads(doubleArg("Gain", 1.0, 0, c.min, c.max), c.read,
                [&](const OvConfigArg &stored) { EXPECT_EQ(stored.getDouble(), c.stored); });
  }
}

TEST(ArgTableReadTest, BoundTextThatIsNoNumberNeverBlocksAValue)
{
  std::list<OvConfigArg> args = {intArg("Speed", 50)};
  OvQArgTable table;
  fill(table, args);
  table.item(0, OvQArgTable::VALUE_COLUMN)->setText(QStringLiteral("7"));
  // The table takes ownership of the new items and deletes the ones they replace.
  table.setItem(0, OvQArgTable::MIN_COLUMN, new QTableWidgetItem(QStringLiteral("low")));
  table.setItem(0, OvQArgTable::MAX_COLUMN, new QTableWidgetItem(QStringLiteral("5")));
  QString errorText;
  // The 7 is refused for exceeding 5 only; the message still quotes the lower bound's text as it
  // stands in the cell.
  EXPECT_FALSE(table.readIntValue(0, nullptr, &errorText));
  EXPECT_EQ(errorText, QStringLiteral("Speed: The value must be between low and 5."));
  table.item(0, OvQArgTable::VALUE_COLUMN)->setText(QStringLiteral("-7"));
  // Now -7 is below the upper bound, and "low" gives no number to compare with, so the value
  // passes.
  EXPECT_TRUE(table.checkValue(0));
}

TEST(ArgTableReadTest, EmptyValueTakesTheDefaultOrIsRefusedByType)
{
  std::list<OvConfigArg> args = {intArg("Count", 3), doubleArg("Ratio", 0.5), stringArg("Name", "x", 0),
                                 stringArg("Note", "y", 1)};
  // Only the first row gets a default; the other three have nothing to fall back on when their
  // cells are emptied.
  std::list<OvConfigArg> defaults = {intArg("Count", 12)};
  OvQArgTable table;
  table.addArgs(&args, QStringLiteral("Main"), &defaults);
  for (int row = 0; row < 4; ++row)
    table.item(row, OvQArgTable::VALUE_COLUMN)->setText(QString(""));

  OvConfigArg count = args.front();
  EXPECT_TRUE(table.readValue(0, OvConfigArg::INT, &count, false));
  // The result is the default 12, not the 3 that the parameter came with, and the default is
  // written into the cell as well.
  EXPECT_EQ(count.getInt(), 12);
  EXPECT_EQ(table.cellText(0, OvQArgTable::VALUE_COLUMN), QStringLiteral("12"));

  QString errorText;
  EXPECT_FALSE(table.readDoubleValue(1, nullptr, &errorText));
  EXPECT_EQ(errorText, QStringLiteral("Ratio: The value field cannot be blank."));

  OvConfigArg name = *std::next(args.begin(), 2);
  OvConfigArg note = *std::next(args.begin(), 3);
  // An empty text is a valid string as long as important strings are not required.
  EXPECT_TRUE(table.readValue(2, OvConfigArg::STRING, &name, false));
  EXPECT_STREQ(name.getString(), "");
  // From here on an empty string is refused for priority 0 only: row 2 has that priority, row 3
  // has priority 1.
  table.setRequireImportantStrings(true);
  EXPECT_TRUE(table.getRequireImportantStrings());
  errorText = QString();
  EXPECT_FALSE(table.readStringValue(2, &name, &errorText)) << "a Basic text is required";
  EXPECT_EQ(errorText, QStringLiteral("Name: The value field cannot be blank."));
  EXPECT_TRUE(table.readValue(3, OvConfigArg::STRING, &note, false)) << "an Intermediate one is not";
  EXPECT_TRUE(table.readValue(2, OvConfigArg::STRING, nullptr, false)) << "without a parameter nothing is checked";
}

TEST(ArgTableReadTest, ValueTheParameterRefusesIsAFailureWithItsReason)
{
  // Parameters whose setters refuse any value: a text buffer too small for
  // the text, and variables that are missing.
  char smallBuffer[8] = "abc";
  // The parameter writes into the test's own buffer of 8 characters, while "far too long" has 12.
  OvConfigArg shortText("Label", smallBuffer, "", sizeof(smallBuffer));
  // The casts choose the constructor for a pointer of that type; a bare nullptr would not say
  // which one is meant.
  OvConfigArg noBool("Flag", static_cast<bool *>(nullptr), "");
  OvConfigArg noInt("Level", static_cast<int *>(nullptr), "");
  OvConfigArg noDouble("Scale", static_cast<double *>(nullptr), "");
  const struct
  {
    OvConfigArg *param;
    const char *text;
    const char *reason;
  } cases[] = {
    {&shortText, "far too long", "Label: The value could not be stored. Label string is 12 long when max length is 8."},
    {&noBool, "True", "Flag: The value could not be stored. Flag pointer is NULL."},
    {&noInt, "4", "Level: The value could not be stored. Level pointer is NULL."},
    {&noDouble, "4.5", "Scale: The value could not be stored. Scale pointer is NULL."},
  };
  for (const auto &c : cases)
  {
    SCOPED_TRACE(c.text);
    // The table is filled from a copy; the value is then read into the parameter itself.
    std::list<OvConfigArg> args = {*c.param};
    OvQArgTable table;
    fill(table, args);
    table.item(0, OvQArgTable::VALUE_COLUMN)->setText(QString::fromLatin1(c.text));
    MessageBoxAnswers answers;
    // With true as the last argument the refusal is also shown, in exactly one box.
    EXPECT_FALSE(table.readValue(0, c.param->getType(), c.param, true));
    ASSERT_EQ(answers.count(), 1);
    EXPECT_EQ(answers.lastText(), QString::fromLatin1(c.reason));
  }
  // None of the text may have reached the buffer, not even a part that would have fitted.
  EXPECT_STREQ(smallBuffer, "abc");
}

TEST(ArgTableReadTest, TextsAreStoredInLatin1AndOthersRefused)
{
  std::list<OvConfigArg> args = {stringArg("Name", "old")};
  OvQArgTable table;
  fill(table, args);
  OvConfigArg name = args.front();

  // The accented letter is a single byte in Latin-1, 0xE9, which is what the stored string must
  // hold.
  table.item(0, OvQArgTable::VALUE_COLUMN)->setText(QString::fromUtf8("caf\u00e9"));
  EXPECT_TRUE(table.readValue(0, OvConfigArg::STRING, &name, false));
  EXPECT_STREQ(name.getString(), "caf\xe9");

  // The euro sign has no place in Latin-1. The zero character has one but would end the C string
  // early, so "a", zero, "b" would come back as just "a".
  for (const QString &text : {QString::fromUtf8("5 \u20ac"), QString::fromUtf8("a") + QChar(0) + "b"})
  {
    table.item(0, OvQArgTable::VALUE_COLUMN)->setText(text);
    QString errorText;
    EXPECT_FALSE(table.readStringValue(0, &name, &errorText));
    EXPECT_EQ(errorText, QStringLiteral("Name: The value holds characters that cannot be stored."));
    EXPECT_STREQ(name.getString(), "caf\xe9") << "the parameter keeps its value";
  }
}

TEST(ArgTableReadTest, BoolTextOtherThanTheTrueTextStoresFalse)
{
  std::list<OvConfigArg> args = {boolArg("Enabled", false)};
  OvQArgTable table;
  fill(table, args);
  const struct
  {
    const char *text;
    bool stored;
  } cases[] = {{"True", true}, {"False", false}, {"true", false}, {"yes", false}};
  for (const auto &c : cases)
  {
    SCOPED_TRACE(c.text);
    // Starts as the opposite of the expected value, so a read that stored nothing would fail.
    OvConfigArg flag = boolArg("Enabled", !c.stored);
    table.item(0, OvQArgTable::VALUE_COLUMN)->setText(QString::fromLatin1(c.text));
    // Any other text is no error: the read succeeds and stores false. The comparison minds case,
    // so "true" gives false.
    EXPECT_TRUE(table.readValue(0, OvConfigArg::BOOL, &flag, true));
    EXPECT_EQ(flag.getBool(), c.stored);
  }
}

TEST(ArgTableReadTest, RefusedValueWarnsInPlainTextAndTheCursorGoesBack)
{
  std::list<OvConfigArg> args = {intArg("<b>Speed</b> %2", 5, 0, 0, 10), intArg("Other", 1)};
  OvQArgTable table;
  fill(table, args);
  table.filterRows(4, QString(), false);
  ASSERT_EQ(table.currentRow(), 0);
  ASSERT_EQ(table.selectedRow(), 0);
  QLineEdit *editor = qobject_cast<QLineEdit *>(table.cellWidget(0, OvQArgTable::VALUE_COLUMN));
  ASSERT_NE(editor, nullptr);
  // Above the upper bound of 10, but not checked until the cursor leaves the row.
  editor->setText(QStringLiteral("50"));

  QStringList shown;
  // Starts at a format the test does not expect, so plain text can only come from the label found
  // in the box.
  Qt::TextFormat format = Qt::RichText;
  MessageBoxAnswers answers;
  // Called while the box is up: it notes the texts, then presses the button itself so that the
  // call that opened the box can return.
  OvQMessageBox::setAnswerHook([&](OvQMessageBox *box) {
    shown << box->windowTitle() << box->text() << box->buttonText(0);
    for (QLabel *label : box->findChildren<QLabel *>())
      if (label->text() == box->text())
        format = label->textFormat();
    box->button(0)->click();
  });
  // Leaving row 0 checks the text in its open editor, and this opens the box.
  table.makeRowCurrent(1);
  // Markup and place markers in a name are shown as they are.
  EXPECT_EQ(shown, (QStringList{"Invalid Parameter", "<b>Speed</b> %2: The value must be between 0 and 10.", "&OK"}));
  EXPECT_EQ(format, Qt::PlainText);
  EXPECT_EQ(table.selectedRow(), 0) << "the refused row stays the selected one";

  // The cursor's way back is posted, not done within the move, so the current row is tested only
  // after delivery.
  deliverPostedEvents();
  EXPECT_EQ(table.currentRow(), 0);
  EXPECT_EQ(table.currentColumn(), static_cast<int>(OvQArgTable::VALUE_COLUMN));
  // The refused text is kept, so the user can correct it instead of typing it anew.
  EXPECT_EQ(table.cellText(0, OvQArgTable::VALUE_COLUMN), QStringLiteral("50"));

  // Mended in its editor, the value lets the cursor go.
  editor = qobject_cast<QLineEdit *>(table.cellWidget(0, OvQArgTable::VALUE_COLUMN));
  // Looked up again, because leaving the row closes its editor and the cursor's return opens
  // another.
  ASSERT_NE(editor, nullptr);
  editor->setText(QStringLiteral("7"));
  shown.clear();
  table.makeRowCurrent(1);
  EXPECT_TRUE(shown.isEmpty());
  EXPECT_EQ(table.selectedRow(), 1);
  EXPECT_EQ(table.cellText(0, OvQArgTable::VALUE_COLUMN), QStringLiteral("7"));
}

TEST(ArgTableReadTest, CheckingTheCurrentValueTakesTheOpenEditorsText)
{
  std::list<OvConfigArg> args = {intArg("Speed", 5, 0, 0, 10)};
  OvQArgTable table;
  fill(table, args);
  table.filterRows(4, QString(), false);
  QLineEdit *editor = qobject_cast<QLineEdit *>(table.cellWidget(0, OvQArgTable::VALUE_COLUMN));
  ASSERT_NE(editor, nullptr);
  editor->setText(QStringLiteral("11"));
  MessageBoxAnswers answers;
  EXPECT_FALSE(table.checkCurrentValue());
  EXPECT_EQ(answers.count(), 1);
  // The editor's text is taken into the cell even though the value, 11 against a limit of 10, is
  // refused.
  EXPECT_EQ(table.cellText(0, OvQArgTable::VALUE_COLUMN), QStringLiteral("11"));
  // Lets the cursor's return finish first, so the editor fetched next is the one that stays open.
  deliverPostedEvents();

  editor = qobject_cast<QLineEdit *>(table.cellWidget(0, OvQArgTable::VALUE_COLUMN));
  ASSERT_NE(editor, nullptr);
  editor->setText(QStringLiteral("9"));
  OvConfigArg speed = args.front();
  // Reads the open editor as well: the cell last held 11, and the 9 has only been typed.
  EXPECT_TRUE(table.readValue(0, OvConfigArg::INT, &speed, true));
  EXPECT_EQ(speed.getInt(), 9);
  EXPECT_EQ(answers.count(), 1);
}

TEST(ArgTableReadTest, CursorReturnEventNeedsBothPlaces)
{
  std::list<OvConfigArg> args = {intArg("a", 1), intArg("b", 2)};
  OvQArgTable table;
  fill(table, args);
  table.filterRows(4, QString(), false);
  ASSERT_EQ(table.currentRow(), 0);
  // The first event has a row but a column of -1, the second a column but no row. Either alone
  // must leave the cursor at row 0.
  OvQEmitSignalEvent missingColumn(OvQArgTable::EMIT_SET_CURRENT_CELL, new QVariant(1), new QVariant(-1));
  QCoreApplication::sendEvent(&table, &missingColumn);
  OvQEmitSignalEvent missingRow(OvQArgTable::EMIT_SET_CURRENT_CELL, nullptr, new QVariant(4));
  QCoreApplication::sendEvent(&table, &missingRow);
  EXPECT_EQ(table.currentRow(), 0);
  OvQEmitSignalEvent both(OvQArgTable::EMIT_SET_CURRENT_CELL, new QVariant(1),
                          new QVariant(static_cast<int>(OvQArgTable::VALUE_COLUMN)));
  // sendEvent delivers at once, so the result can be checked without processing posted events.
  QCoreApplication::sendEvent(&table, &both);
  EXPECT_EQ(table.currentRow(), 1);
}

TEST(ArgTableReadTest, UpdateValueWritesEachTypeAndReadsBackTheSameValue)
{
  std::list<OvConfigArg> args = {intArg("i", 1), doubleArg("d", 1.0), stringArg("s", "a"), boolArg("b", false),
                                 separator()};
  OvQArgTable table;
  fill(table, args, QStringLiteral("Main"));
  OvConfigArg i = intArg("i", -42);
  // The sum is not exactly 0.3 as a double, so the cell's text needs enough digits to give back
  // the very same value.
  OvConfigArg d = doubleArg("d", 0.1 + 0.2);
  OvConfigArg s = stringArg("s", "text");
  OvConfigArg b = boolArg("b", true);
  for (OvConfigArg *param : {&i, &d, &s, &b})
    EXPECT_TRUE(table.updateValue(param, QStringLiteral("Main"))) << param->getName();
  EXPECT_EQ(table.cellText(0, OvQArgTable::VALUE_COLUMN), QStringLiteral("-42"));
  EXPECT_EQ(table.cellText(2, OvQArgTable::VALUE_COLUMN), QStringLiteral("text"));
  EXPECT_EQ(table.cellText(3, OvQArgTable::VALUE_COLUMN), QStringLiteral("True"));
  // Starts at 0, so the compared value can only come from the cell.
  OvConfigArg readBack = doubleArg("d", 0);
  EXPECT_TRUE(table.readValue(1, OvConfigArg::DOUBLE, &readBack, false));
  EXPECT_EQ(readBack.getDouble(), 0.1 + 0.2);

  OvConfigArg sep = separator();
  // A separator has no value to write, and the update still counts as done.
  EXPECT_TRUE(table.updateValue(&sep, QStringLiteral("Main")));
  // The row is looked up by name and section together: i exists, but only under Main.
  EXPECT_FALSE(table.updateValue(&i, QStringLiteral("Other"))) << "no row of that section";
  EXPECT_FALSE(table.updateValue(nullptr, QStringLiteral("Main")));
}
