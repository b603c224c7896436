/*
 * Checks how a parameter table turns parameters into rows: which class of cell holds the value,
 * what a display hint hands to that cell, and what the other columns show. Most tests fill a table
 * in one step, either through the one-row helper or with a list, and then look at the finished
 * items. The robot ids are set before the fill because the choice of cell depends on them.
 * Settings a cell keeps protected are read through small derived structs, and refusals are
 * recognised by captured Qt messages.
 */
#include "ArgTableTestSupport.h"
#include "OvQArgTable.h"
#include "OvQTableBoolItem.h"
#include "OvQTableColorItem.h"
#include "OvQTableComboBoxItem.h"
#include "OvQTableDoubleItem.h"
#include "OvQTableIntItem.h"
#include "OvQTableMapListItem.h"
#include "OvQTableRobotFileItem.h"
#include "OvQTableTaskListItem.h"
#include "OvQTableTextItem.h"

#include "QtMessageCapture.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <typeinfo>

using namespace ArgTableTest;

namespace
{
// The two ids differ and are not 0, so a test can tell which one reached a cell; 0 is used for
// having no robot.
const int ROBOT_ID = 31;
const int REMOTE_ROBOT_ID = 32;

// What a cell was made with, read through the cells' own members.
struct MapListPeek : OvQTableMapListItem
{
  // Naming the member through the derived struct gives access to a protected field, while the
  // resulting member pointer still belongs to the base class. It can therefore be applied to an
  // ordinary item, with no cast and without the item being a MapListPeek.
  static QString type(OvQTableMapListItem *item) { return item->*(&MapListPeek::myType); }
  static int mode(OvQTableMapListItem *item) { return item->*(&MapListPeek::myTypeMode); }
  static bool isOptional(OvQTableMapListItem *item) { return item->*(&MapListPeek::myIsEmptyAllowed); }
  static int robot(OvQTableMapListItem *item) { return item->*(&MapListPeek::myRobotId); }
};
struct TaskListPeek : OvQTableTaskListItem
{
  static QStringList names(OvQTableTaskListItem *item) { return item->*(&TaskListPeek::myClassFilter); }
  static bool isOptional(OvQTableTaskListItem *item) { return item->*(&TaskListPeek::myIsEmptyAllowed); }
  static int list(OvQTableTaskListItem *item) { return item->*(&TaskListPeek::myTaskListId); }
};
struct RobotFilePeek : OvQTableRobotFileItem
{
  static QString filters(OvQTableRobotFileItem *item) { return item->*(&RobotFilePeek::myFilter); }
  static QString patterns(OvQTableRobotFileItem *item) { return item->*(&RobotFilePeek::mySelectedFilter); }
  static QString defaultPath(OvQTableRobotFileItem *item) { return item->*(&RobotFilePeek::myDefaultPath); }
  static int robot(OvQTableRobotFileItem *item) { return item->*(&RobotFilePeek::myRobotId); }
};

/// A table of the one parameter; the Value cell's item.
class OneRowTable
{
public:
  // Both ids go in before fill(), since a hint such as RobotFile makes a plain text cell when no
  // robot is known at that point. The parameter is copied into a list owned by this object, so it
  // stays alive while a test works with the table.
  OneRowTable(const OvConfigArg &param, int robotId = 0, int remoteRobotId = 0) : myArgs{param}
  {
    table.setRobotId(robotId);
    table.setRemoteRobotId(remoteRobotId);
    fill(table, myArgs);
  }
  // Row 0 is the only row. The result is null if filling made no Value item, so callers check it
  // before use.
  QTableWidgetItem *value() { return table.item(0, OvQArgTable::VALUE_COLUMN); }

  OvQArgTable table;

private:
  std::list<OvConfigArg> myArgs;
};
} // namespace

// Pins the hint rules. "Color" matches as a prefix and with its case, so "ColorOfThePath" gives a
// colour cell and "color" an integer one. RobotFile, MapItem and Macro need a robot and otherwise
// fall back to text. So do "Choices:" with nothing to choose and "MapItem" without a type.
TEST(ArgTableRowsTest, TypeAndDisplayHintChooseTheValueCell)
{
  const struct
  {
    OvConfigArg param;
    int robotId;
    // A type_info cannot be copied, so the case holds a reference; the object behind typeid lives
    // until the program ends.
    const std::type_info &cell;
  } cases[] = {
    {intArg("colour", 0x102030, 0, INT_MIN, INT_MAX, "Color"), 0, typeid(OvQTableColorItem)},
    {intArg("colour", 0x102030, 0, INT_MIN, INT_MAX, "ColorOfThePath"), 0, typeid(OvQTableColorItem)},
    {intArg("count", 1, 0, INT_MIN, INT_MAX, "color"), 0, typeid(OvQTableIntItem)},
    {intArg("count", 1), 0, typeid(OvQTableIntItem)},
    {doubleArg("ratio", 0.5), 0, typeid(OvQTableDoubleItem)},
    {boolArg("flag", true), 0, typeid(OvQTableBoolItem)},
    {stringArg("mode", "a", 0, "Choices:a;;b"), 0, typeid(OvQTableComboBoxItem)},
    {stringArg("mode", "a", 0, "Choices:"), 0, typeid(OvQTableTextItem)},
    {stringArg("file", "x.map", 0, "RobotFile"), ROBOT_ID, typeid(OvQTableRobotFileItem)},
    {stringArg("file", "x.map", 0, "RobotFile"), 0, typeid(OvQTableTextItem)},
    {stringArg("goal", "g", 0, "MapItem:Goal"), ROBOT_ID, typeid(OvQTableMapListItem)},
    {stringArg("goal", "g", 0, "MapItem:Goal"), 0, typeid(OvQTableTextItem)},
    {stringArg("goal", "g", 0, "MapItem"), ROBOT_ID, typeid(OvQTableTextItem)},
    {stringArg("macro", "m", 0, "Macro:a;;b"), ROBOT_ID, typeid(OvQTableTaskListItem)},
    {stringArg("macro", "m", 0, "Macro:a;;b"), 0, typeid(OvQTableTextItem)},
    {stringArg("text", "t", 0, "Something else"), ROBOT_ID, typeid(OvQTableTextItem)},
    {stringArg("text", "t"), ROBOT_ID, typeid(OvQTableTextItem)},
  };
  for (const auto &c : cases)
  {
    // The hint may be null, and building a string from a null pointer is undefined, hence the
    // substitute text.
    SCOPED_TRACE(std::string(c.param.getName()) + " " +
                 (c.param.getDisplayHint() != nullptr ? c.param.getDisplayHint() : "(no hint)"));
    OneRowTable one(c.param, c.robotId);
    QTableWidgetItem *value = one.value();
    // Must come before the typeid below, which throws bad_typeid when given a dereferenced null
    // pointer.
    ASSERT_NE(value, nullptr);
    // Compares the exact dynamic class. A dynamic_cast would also accept a subclass of the
    // expected cell.
    EXPECT_EQ(typeid(*value), c.cell);
    auto *editItem = dynamic_cast<OvQTableEditItem *>(value);
    ASSERT_NE(editItem, nullptr);
    // The edit type is the same for each class of Value cell in the list, including the plain text
    // fallback.
    EXPECT_EQ(editItem->editType(), OvQTableEditItem::WhenCurrent);
  }
}

TEST(ArgTableRowsTest, ColourCellHoldsTheValueAsRgb)
{
  // The top byte 0x7f must be dropped: 0x7f102030 becomes red 0x10, green 0x20, blue 0x30. The
  // expected QColor is opaque and the comparison includes alpha, so taking 0x7f as transparency
  // would fail too.
  OneRowTable one(intArg("colour", 0x7f102030, 0, INT_MIN, INT_MAX, "Color"));
  auto *colour = dynamic_cast<OvQTableColorItem *>(one.value());
  ASSERT_NE(colour, nullptr);
  EXPECT_EQ(colour->getColor(), QColor(0x10, 0x20, 0x30));
}

TEST(ArgTableRowsTest, ChoicesHintDropsEmptyPiecesAndAnEmptyListDisablesTheCell)
{
  // Splitting "a;;b;;;;c" at ";;" gives a, b, an empty piece and c; the empty one must not become
  // a choice.
  OneRowTable choices(stringArg("mode", "b", 0, "Choices:a;;b;;;;c"));
  auto *combo = dynamic_cast<OvQTableComboBoxItem *>(choices.value());
  ASSERT_NE(combo, nullptr);
  EXPECT_EQ(combo->getChoices(), (QStringList{"a", "b", "c"}));
  // The cell starts on the parameter's own value, not on the first choice.
  EXPECT_EQ(combo->text(), QStringLiteral("b"));

  // With no choices the value "b" is not shown at all: the text is empty and the cell is disabled.
  OneRowTable none(stringArg("mode", "b", 0, "Choices:"));
  EXPECT_TRUE(none.value()->text().isEmpty());
  EXPECT_FALSE(none.value()->flags() & Qt::ItemIsEnabled);
  none.table.filterRows(4, QString(), false);
  EXPECT_FALSE(none.table.isEditing()) << "a disabled cell gets no editor";
}

// After the colon, the part before "|" is the list of filter names and the part after it the
// matching patterns, each list keeping its ";;" separators. A single part serves as both. In
// "||*.map" the empty pieces are dropped, which leaves one part, so the pattern is also the name.
TEST(ArgTableRowsTest, RobotFileHintGivesTheFiltersToTheFileChooser)
{
  const struct
  {
    const char *hint;
    QString filters;
    QString patterns;
  } cases[] = {
    {"RobotFile:Map files (*.map);;All (*)|*.map;;*", "Map files (*.map);;All (*)", "*.map;;*"},
    {"RobotFile:*.map", "*.map", "*.map"},
    {"RobotFile:||*.map", "*.map", "*.map"},
    {"RobotFile", QString(), QString()},
    {"RobotFile:", QString(), QString()},
  };
  for (const auto &c : cases)
  {
    SCOPED_TRACE(c.hint);
    OneRowTable one(stringArg("file", "maps/a.map", 0, c.hint), ROBOT_ID, REMOTE_ROBOT_ID);
    auto *file = dynamic_cast<OvQTableRobotFileItem *>(one.value());
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(RobotFilePeek::filters(file), c.filters);
    EXPECT_EQ(RobotFilePeek::patterns(file), c.patterns);
    // QString compares a null string equal to an empty one, so the checks above cannot tell them
    // apart. This one demands a null filter for "RobotFile" and "RobotFile:".
    EXPECT_EQ(RobotFilePeek::filters(file).isNull(), c.filters.isNull());
    EXPECT_TRUE(RobotFilePeek::defaultPath(file).isNull());
    EXPECT_EQ(RobotFilePeek::robot(file), REMOTE_ROBOT_ID) << "the remote robot's files are browsed";
    EXPECT_EQ(file->text(), QStringLiteral("maps/a.map"));
  }
  // A remote robot alone is enough for a file cell, even though the table's own robot id is 0.
  OneRowTable own(stringArg("file", "", 0, "RobotFile"), 0, REMOTE_ROBOT_ID);
  auto *file = dynamic_cast<OvQTableRobotFileItem *>(own.value());
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(own.table.remoteRobotId(), REMOTE_ROBOT_ID);
  // With the remote id left at 0, the table answers with its own robot id, 31, as the remote one.
  OneRowTable local(stringArg("file", "", 0, "RobotFile"), ROBOT_ID);
  EXPECT_EQ(local.table.remoteRobotId(), ROBOT_ID);
}

// A map hint reads type, mode and need, separated by "|"; a macro hint reads names and need. Only
// the word Required in the need position makes a cell mandatory.
TEST(ArgTableRowsTest, MapItemAndMacroHintsGiveTypeModeListAndNeed)
{
  // The mode words map to numbers: Parent is 0, SubType 1 and SubTypeAndParent 2. In the last case
  // "Required" lands in the mode position, where it counts as 0, and with no third piece left the
  // cell stays optional.
  const struct
  {
    const char *hint;
    QString type;
    int mode;
    bool isOptional;
  } mapCases[] = {
    {"MapItem:Goal|SubTypeAndParent|Required", "Goal", 2, false},
    {"MapItem:Dock|SubType", "Dock", 1, true},
    {"MapItem:Dock|Parent|Optional", "Dock", 0, true},
    {"MapItem:Dock||Required", "Dock", 0, true}, // the empty piece is dropped: "Required" is the mode
  };
  for (const auto &c : mapCases)
  {
    SCOPED_TRACE(c.hint);
    OneRowTable one(stringArg("goal", "g1", 0, c.hint), ROBOT_ID);
    auto *map = dynamic_cast<OvQTableMapListItem *>(one.value());
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(MapListPeek::type(map), c.type);
    EXPECT_EQ(MapListPeek::mode(map), c.mode);
    EXPECT_EQ(MapListPeek::isOptional(map), c.isOptional);
    EXPECT_EQ(MapListPeek::robot(map), ROBOT_ID);
  }

  // The names are split at ";;" without empty pieces, so "a;;;;b" gives a and b. Unlike a bare
  // "MapItem", a bare "Macro" still makes its special cell, with an empty name list.
  const struct
  {
    const char *hint;
    QStringList names;
    bool isOptional;
  } macroCases[] = {
    {"Macro:a;;b", {"a", "b"}, true},
    {"Macro:a;;;;b|Required", {"a", "b"}, false},
    {"Macro", {}, true},
  };
  for (const auto &c : macroCases)
  {
    SCOPED_TRACE(c.hint);
    OneRowTable one(stringArg("macro", "m", 0, c.hint), ROBOT_ID);
    auto *macro = dynamic_cast<OvQTableTaskListItem *>(one.value());
    ASSERT_NE(macro, nullptr);
    EXPECT_EQ(TaskListPeek::names(macro), c.names);
    EXPECT_EQ(TaskListPeek::isOptional(macro), c.isOptional);
    // The task list id is 3 whatever the hint says.
    EXPECT_EQ(TaskListPeek::list(macro), 3);
  }
}

// A required value that is empty makes the table count as modified straight after filling, before
// anyone has edited it. The rule follows the hint and not the cell class, so it also holds with
// robot id 0, where the cell is plain text.
TEST(ArgTableRowsTest, RequiredMapItemOrMacroWithoutValueMarksTheTableModified)
{
  const struct
  {
    const char *hint;
    const char *value;
    int robotId;
    bool isModified;
  } cases[] = {
    {"MapItem:Goal|SubTypeAndParent|Required", "", ROBOT_ID, true},
    {"MapItem:Goal|SubTypeAndParent|Required", "", 0, true}, // even without a map cell
    {"MapItem:Goal|SubTypeAndParent|Required", "g1", ROBOT_ID, false},
    {"MapItem:Goal", "", ROBOT_ID, false},
    {"Macro:a|Required", "", ROBOT_ID, true},
    {"Macro:a", "", ROBOT_ID, false},
  };
  for (const auto &c : cases)
  {
    SCOPED_TRACE(std::string(c.hint) + " '" + c.value + "'");
    std::list<OvConfigArg> args = {stringArg("x", c.value, 0, c.hint)};
    OvQArgTable table;
    table.setRobotId(c.robotId);
    // Connected before the fill, because the signal is sent while the rows are being added.
    QSignalSpy changed(&table, &OvQArgTable::modificationChanged);
    fill(table, args);
    EXPECT_EQ(table.isModified(), c.isModified);
    // Exactly one signal is wanted for a modified table, and none when nothing changed.
    EXPECT_EQ(changed.count(), c.isModified ? 1 : 0);
  }
}

TEST(ArgTableRowsTest, RowsHoldTheParameterTextsBoundsAndDefaults)
{
  OvConfigArg speed("Speed", 250, "mm/s forward", 0, 1000);
  speed.setConfigPriority(2);
  // The bounds test number formatting with six significant digits: 0.000123456789 appears as
  // 0.000123457 and 1234567 as 1.23457e+06.
  OvConfigArg gain("Gain", 1.5, "", 0.000123456789, 1234567.0);
  gain.setConfigPriority(7); // no such priority: shown as Factory, without an icon
  std::list<OvConfigArg> args = {speed, gain, intArg("Open", 3), separator(), stringArg("Name", "n"),
                                 boolArg("On", true)};
  // Defaults are matched by name, not by position: Name is third here but fifth among the
  // parameters. The list may be shorter, and Open and the separator simply get no default text.
  // The Name entry, built from two strings, is a string holder; its type differs from the text
  // parameter, but it is accepted with a message.
  std::list<OvConfigArg> defaults = {intArg("Speed", 300), doubleArg("Gain", 2.0), OvConfigArg("Name", "holder"),
                                     boolArg("On", false)};
  OvQArgTable table;
  QtMessageCapture messages;
  table.addArgs(&args, QStringLiteral("Motion"), &defaults);
  ASSERT_EQ(table.rowCount(), 6);
  EXPECT_TRUE(messages.contains(QStringLiteral("OvQArgTable::addRow(4) arg Name has default string holder holder")));

  // A null value stands for the separator's missing value; fromLatin1 turns it into a null string,
  // which equals an empty cell text.
  const struct
  {
    int row;
    const char *name;
    const char *priority;
    const char *type;
    const char *value;
    QString min;
    QString max;
    QString defaultText;
  } rows[] = {
    {0, "Speed", "Advanced", "Integer", "250", "0", "1000", "300"},
    {1, "Gain", "", "Double", "1.5", "0.000123457", "1.23457e+06", "2"},
    {2, "Open", "Basic", "Integer", "3", QString(), QString(), QString()},
    {3, "", "Intermediate", "Separator", nullptr, QString(), QString(), QString()},
    {4, "Name", "Basic", "Text", "n", QString(), QString(), "holder"},
    {5, "On", "Basic", "Boolean", "True", QString(), QString(), "False"},
  };
  for (const auto &r : rows)
  {
    SCOPED_TRACE(r.row);
    EXPECT_EQ(table.rowSection(r.row), QStringLiteral("Motion"));
    EXPECT_EQ(table.rowText(r.row), QString::fromLatin1(r.name));
    EXPECT_EQ(table.cellText(r.row, OvQArgTable::PRIORITY_COLUMN), QString::fromLatin1(r.priority));
    EXPECT_EQ(table.cellText(r.row, OvQArgTable::TYPE_COLUMN), QString::fromLatin1(r.type));
    EXPECT_EQ(table.cellText(r.row, OvQArgTable::VALUE_COLUMN), QString::fromLatin1(r.value));
    EXPECT_EQ(table.cellText(r.row, OvQArgTable::MIN_COLUMN), r.min);
    EXPECT_EQ(table.cellText(r.row, OvQArgTable::MAX_COLUMN), r.max);
    EXPECT_EQ(table.cellText(r.row, OvQArgTable::DEFAULT_COLUMN), r.defaultText);
    // A new row is unmodified even where its value differs from the default, as with Speed at 250
    // against 300.
    EXPECT_FALSE(table.isRowModified(r.row));
  }
  // The out-of-range priority 7 comes back as 4, though the row's priority text stays empty.
  EXPECT_EQ(table.rowPriority(1), 4);
  EXPECT_EQ(table.rowType(3), static_cast<int>(OvConfigArg::SEPARATOR));
  EXPECT_EQ(table.cellText(0, OvQArgTable::DESCRIPTION_COLUMN), QStringLiteral("mm/s forward"));
  EXPECT_EQ(table.item(1, OvQArgTable::PRIORITY_ICON_COLUMN), nullptr);
  // Row 6 is one past the end (rows run from 0 to 5) and must give an empty text instead of
  // failing.
  EXPECT_EQ(table.rowText(6), QString(""));
}

// Three kinds of parameter carry no typed value: a string holder (type 7), a description holder
// (type 6) and a default-constructed one (type 0). Each is reported and still takes up a row, but
// its Value cell has no item.
TEST(ArgTableRowsTest, UntypedRowsGetNoValueAndMismatchedDefaultsNoRow)
{
  OvConfigArg holder("Kept", "text");
  OvConfigArg comment("a comment", OvConfigArg::DESCRIPTION_HOLDER);
  OvConfigArg invalid;
  OvQArgTable table;
  QtMessageCapture messages;
  table.addRow(0, &holder, QStringLiteral("S"));
  table.addRow(1, &comment, QStringLiteral("S"));
  table.addRow(2, &invalid, QStringLiteral("S"));
  EXPECT_TRUE(messages.contains(QStringLiteral("OvQArgTable::addRow() row 0 param Kept unexpected type 7")));
  EXPECT_TRUE(messages.contains(QStringLiteral("OvQArgTable::addRow() row 1 param  invalid type 6")));
  EXPECT_TRUE(messages.contains(QStringLiteral("OvQArgTable::addRow() row 2 param  invalid type 0")));
  for (int row = 0; row < 3; ++row)
    EXPECT_EQ(table.item(row, OvQArgTable::VALUE_COLUMN), nullptr) << row;
  // A row without a Value item must pass the check and not be treated as a bad entry.
  EXPECT_TRUE(table.checkValue(0));

  OvConfigArg count = intArg("Count", 1);
  OvConfigArg wrongDefault = doubleArg("Count", 2.0);
  messages.clear();
  // An integer parameter with a double default is refused before the table grows, so asking for
  // row 5 leaves the count at 3.
  table.addRow(5, &count, QStringLiteral("S"), &wrongDefault);
  EXPECT_EQ(table.rowCount(), 3) << "the row is not filled";
  EXPECT_TRUE(messages.contains(QStringLiteral("(defaultArg == NULL) || (defaultArg->getType() == arg->getType())")));

  // A row filled again keeps nothing of the parameter before.
  OvConfigArg bounded = intArg("Bounded", 1, 0, 0, 9);
  // The first fill writes a maximum of 9 into row 0. The second parameter has no bounds, so a
  // maximum left over from the first would show here.
  table.addRow(0, &bounded, QStringLiteral("S"));
  table.addRow(0, &count, QStringLiteral("S"));
  EXPECT_TRUE(table.cellText(0, OvQArgTable::MAX_COLUMN).isNull());
  EXPECT_EQ(table.rowText(0), QStringLiteral("Count"));
}

// Replacing defaults works on rows that already exist, so the same parameter list and section used
// for filling are passed again.
TEST(ArgTableRowsTest, DefaultsSetLaterReplaceOrClearTheDefaultCells)
{
  std::list<OvConfigArg> args = {intArg("a", 1), doubleArg("b", 1.0), boolArg("c", true), stringArg("d", "x")};
  OvQArgTable table;
  fill(table, args, QStringLiteral("S"));
  std::list<OvConfigArg> defaults = {intArg("a", 10), doubleArg("b", 0.25), boolArg("c", false), stringArg("d", "y")};
  table.setDefaultArgs(&args, QStringLiteral("S"), &defaults);
  EXPECT_EQ(table.cellText(0, OvQArgTable::DEFAULT_COLUMN), QStringLiteral("10"));
  EXPECT_EQ(table.cellText(1, OvQArgTable::DEFAULT_COLUMN), QStringLiteral("0.25"));
  EXPECT_EQ(table.cellText(2, OvQArgTable::DEFAULT_COLUMN), QStringLiteral("False"));
  EXPECT_TRUE(table.cellText(3, OvQArgTable::DEFAULT_COLUMN).isNull()) << "text rows take no typed default";
  // The default cell is a typed integer item, not just text.
  EXPECT_NE(dynamic_cast<OvQTableIntItem *>(table.item(0, OvQArgTable::DEFAULT_COLUMN)), nullptr);

  // Unlike addArgs(), which takes a shorter list of defaults, setDefaultArgs() wants one default
  // per parameter. One against four is reported, and the cell still reads 10.
  std::list<OvConfigArg> fewer = {intArg("a", 10)};
  QtMessageCapture messages;
  table.setDefaultArgs(&args, QStringLiteral("S"), &fewer);
  EXPECT_TRUE(messages.contains(QStringLiteral("defaultArgList->size() == argList->size()")));
  EXPECT_EQ(table.cellText(0, OvQArgTable::DEFAULT_COLUMN), QStringLiteral("10"));

  // A null list is the way to clear: all four default cells become empty.
  table.setDefaultArgs(&args, QStringLiteral("S"), nullptr);
  for (int row = 0; row < 4; ++row)
    EXPECT_TRUE(table.cellText(row, OvQArgTable::DEFAULT_COLUMN).isNull()) << row;
}

TEST(ArgTableRowsTest, FindParamComparesWholeNamesAndNeedsAList)
{
  // Speed is listed first and is a prefix of SpeedMax, so a prefix comparison would return the
  // wrong entry. The result points into the caller's list and is valid only as long as that entry
  // exists.
  std::list<OvConfigArg> args = {intArg("Speed", 1), intArg("SpeedMax", 2)};
  OvQArgTable table;
  EXPECT_EQ(table.findParam("SpeedMax", &args), &args.back());
  EXPECT_EQ(table.findParam("speed", &args), nullptr);
  QtMessageCapture messages;
  // A null list is reported and gives a null result, the same answer as a name that is not found.
  EXPECT_EQ(table.findParam("Speed", nullptr), nullptr);
  EXPECT_TRUE(messages.contains(QStringLiteral("inList != NULL")));
}
