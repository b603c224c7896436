// OvQArgTable: filling rows from parameters, the cell editor of each type
// and display hint, defaults, writing values into rows and recording edits.

#include "OvQArgTable.h"

#include "OvQArgDisplay.h"
#include "OvQAssert.h"
#include "OvQMapData.h"
#include "OvQTableBoolItem.h"
#include "OvQTableColorItem.h"
#include "OvQTableComboBoxItem.h"
#include "OvQTableDoubleItem.h"
#include "OvQTableIntItem.h"
#include "OvQTableMapListItem.h"
#include "OvQTableRobotFileItem.h"
#include "OvQTableTaskListItem.h"
#include "OvQTableTextItem.h"

#include <QColor>

#include <cmath>
#include <limits>

namespace
{
const char *const COLOR_HINT = "Color";
const char *const CHOICES_HINT = "Choices:";
const char *const ROBOT_FILE_HINT = "RobotFile";
const char *const MAP_ITEM_HINT = "MapItem";
const char *const MACRO_HINT = "Macro";
/// The hints' own lengths with the one separator character after them.
const int ROBOT_FILE_PREFIX_LENGTH = 10;
const int MAP_ITEM_PREFIX_LENGTH = 8;
const int MACRO_PREFIX_LENGTH = 6;

// Gives a non-null QString even for a null pointer. addRow() depends on that: a null holderText
// there means that there is no holder default, so a holder without text must still come out as
// non-null.
QString fromLatin1(const char *text)
{
  return QString::fromLatin1(text != nullptr ? text : "");
}

/// The parameter's display hint; empty when it has none.
QString displayHint(const OvConfigArg *arg)
{
  return fromLatin1(arg->getDisplayHint());
}
} // namespace

// Grows the table once by the whole list, then fills the new rows in list order. With 3 rows
// present and 2 parameters, the row count becomes 5 and the parameters go to rows 3 and 4.
// Defaults are matched by name, not by position.
void OvQArgTable::addArgs(std::list<OvConfigArg> *argList, const QString &sectionName,
                          std::list<OvConfigArg> *defaultArgList)
{
  if (argList == nullptr || argList->empty())
    return;
  const bool hasDefaults = defaultArgList != nullptr && !defaultArgList->empty();
  int row = rowCount();
  setRowCount(row + static_cast<int>(argList->size()));
  for (OvConfigArg &arg : *argList)
  {
    OvConfigArg *defaultArg = hasDefaults ? findParam(arg.getName(), defaultArgList) : nullptr;
    addRow(row, &arg, sectionName, defaultArg);
    // The row advances even when addRow() turns the parameter down, so the later ones keep their
    // places.
    ++row;
  }
}

// Writes the text cells first, then the value editor chosen by type, then the bounds and the
// default where the type has them. A row past the end grows the table, an existing one is emptied
// first. The default's type is checked before the table is touched, so a refused default leaves
// the row as it was.
void OvQArgTable::addRow(int row, OvConfigArg *arg, const QString &sectionName, OvConfigArg *defaultArg)
{
  if (!OVQ_ASSERT(arg != NULL))
    return;
  if (row < 0)
    return;
  const int type = arg->getType();
  QString holderText; // null: no string-holder default
  if (defaultArg != nullptr && defaultArg->getType() == OvConfigArg::STRING_HOLDER)
  {
    holderText = fromLatin1(defaultArg->getString());
    qDebug("OvQArgTable::addRow(%i) arg %s has default string holder %s", row, arg->getName(),
           holderText.toLatin1().constData());
    // The holder's type differs from that of the value, so it must not reach the switch below,
    // which would build a typed default item from it and put that over the holder's text.
    defaultArg = nullptr;
  }
  else if (!OVQ_ASSERT((defaultArg == NULL) || (defaultArg->getType() == arg->getType())))
  {
    return;
  }

  if (row >= rowCount())
  {
    setRowCount(row + 1);
  }
  else
  {
    // A row filled again starts empty: no stale bound, mark or default.
    for (int column = 0; column < COLUMN_COUNT; ++column)
    {
      // takeItem() hands the item over to the caller, so it has to be deleted here.
      if (item(row, column) != nullptr)
        delete takeItem(row, column);
    }
  }

  const int priority = arg->getConfigPriority();
  OvQArgDisplay *display = OvQArgDisplay::getIt();
  setCellText(row, SECTION_COLUMN, sectionName.isNull() ? QString("") : sectionName);
  setCellText(row, PRIORITY_COLUMN, display->getPriorityText(priority));
  const QPixmap icon = priorityPixmap(priority);
  if (!icon.isNull())
  {
    auto *iconItem = new QTableWidgetItem();
    iconItem->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    iconItem->setData(Qt::DecorationRole, icon);
    QTableWidget::setItem(row, PRIORITY_ICON_COLUMN, iconItem);
  }
  setCellText(row, NAME_COLUMN, fromLatin1(arg->getName()));
  setCellText(row, TYPE_COLUMN, display->getTypeText(type));
  setCellText(row, DESCRIPTION_COLUMN, fromLatin1(arg->getDescription()));
  // The modified cell stays null.
  if (!holderText.isNull())
    setCellText(row, DEFAULT_COLUMN, holderText);

  switch (type)
  {
  case OvConfigArg::INT:
  {
    putItem(row, VALUE_COLUMN, createIntItem(arg));
    // The limits of int stand for no bound, and the cell then stays empty. A range from 0 to the
    // largest int shows 0 as the minimum and nothing as the maximum.
    if (arg->getMinInt() != std::numeric_limits<int>::min())
      setCellText(row, MIN_COLUMN, QString::number(arg->getMinInt(), 10));
    if (arg->getMaxInt() != std::numeric_limits<int>::max())
      setCellText(row, MAX_COLUMN, QString::number(arg->getMaxInt(), 10));
    if (defaultArg != nullptr)
      putItem(row, DEFAULT_COLUMN, createIntItem(defaultArg));
    break;
  }
  case OvConfigArg::DOUBLE:
  {
    putItem(row, VALUE_COLUMN, createDoubleItem(arg));
    const double bounds[2] = {arg->getMinDouble(), arg->getMaxDouble()};
    const int columns[2] = {MIN_COLUMN, MAX_COLUMN};
    for (int i = 0; i < 2; ++i)
    {
      // Infinite and NaN bounds count as no bound and leave their cell empty.
      if (std::isinf(bounds[i]) || std::isnan(bounds[i]))
        continue;
      // The text shows 6 digits; the checks use the bound itself.
      setCellText(row, columns[i], QString::number(bounds[i], 'g', 6));
      // A maximum of 0.12345678 shows as 0.123457, so a check against the text would let 0.1234569
      // through. setCellText() has to come first, as the role is set on the item in that cell.
      item(row, columns[i])->setData(EXACT_BOUND_ROLE, bounds[i]);
    }
    if (defaultArg != nullptr)
      putItem(row, DEFAULT_COLUMN, createDoubleItem(defaultArg));
    break;
  }
  case OvConfigArg::STRING:
    putItem(row, VALUE_COLUMN, createStringItem(arg));
    break;
  case OvConfigArg::BOOL:
    putItem(row, VALUE_COLUMN, createBoolItem(arg));
    if (defaultArg != nullptr)
      putItem(row, DEFAULT_COLUMN, createBoolItem(defaultArg));
    break;
  case OvConfigArg::SEPARATOR:
    break;
  case OvConfigArg::INVALID:
  case OvConfigArg::FUNCTOR:
  case OvConfigArg::DESCRIPTION_HOLDER:
    qDebug("OvQArgTable::addRow() row %i param %s invalid type %i", row, arg->getName(), type);
    break;
  default:
    qDebug("OvQArgTable::addRow() row %i param %s unexpected type %i", row, arg->getName(), type);
    break;
  }
}

// Renews the default cells of rows already in the table, found by name and section. Without a
// default list they are blanked; with one, both lists must have the same size or nothing changes.
// A parameter without a row is skipped and the rest go on.
void OvQArgTable::setDefaultArgs(std::list<OvConfigArg> *argList, const QString &sectionName,
                                 std::list<OvConfigArg> *defaultArgList)
{
  if (!OVQ_ASSERT(argList != NULL))
    return;
  if (defaultArgList == nullptr)
  {
    for (OvConfigArg &arg : *argList)
    {
      const int row = findRow(fromLatin1(arg.getName()), sectionName);
      if (!OVQ_ASSERT(row >= 0))
        continue;
      setCellText(row, DEFAULT_COLUMN, QString());
    }
    return;
  }
  if (!OVQ_ASSERT(defaultArgList->size() == argList->size()))
    return;
  for (OvConfigArg &arg : *argList)
  {
    OvConfigArg *defaultArg = findParam(arg.getName(), defaultArgList);
    const int row = findRow(fromLatin1(arg.getName()), sectionName);
    if (!OVQ_ASSERT(row >= 0))
      continue;
    const int type = arg.getType();
    // String rows are passed over, so a default text that addRow() took from a string holder stays
    // in its cell.
    if (type != OvConfigArg::INT && type != OvConfigArg::DOUBLE && type != OvConfigArg::BOOL)
      continue;
    if (defaultArg == nullptr)
    {
      setCellText(row, DEFAULT_COLUMN, QString()); // no default of that name
      continue;
    }
    // The item is built from the default by the row's type, so the two must agree: an integer row
    // offered a double default keeps its old default cell.
    if (!OVQ_ASSERT(defaultArg->getType() == type))
      continue;
    switch (type)
    {
    case OvConfigArg::INT:
      putItem(row, DEFAULT_COLUMN, createIntItem(defaultArg));
      break;
    case OvConfigArg::DOUBLE:
      putItem(row, DEFAULT_COLUMN, createDoubleItem(defaultArg));
      break;
    case OvConfigArg::BOOL:
      putItem(row, DEFAULT_COLUMN, createBoolItem(defaultArg));
      break;
    default:
      break;
    }
  }
}

// --- Cell editors ---

OvQTableEditItem *OvQArgTable::createIntItem(OvConfigArg *arg)
{
  if (!OVQ_ASSERT(arg != NULL))
    return nullptr;
  if (displayHint(arg).startsWith(QLatin1String(COLOR_HINT)))
  {
    // The mask keeps the low 24 bits, 8 each for red, green and blue, so a negative value also
    // gives a colour: -1 becomes 0xFFFFFF, white, and 0xFF8000 gives red 255, green 128, blue 0.
    const QRgb rgb = static_cast<QRgb>(arg->getInt()) & 0xFFFFFFu;
    return new OvQTableColorItem(this, OvQTableEditItem::WhenCurrent, QColor(rgb));
  }
  return new OvQTableIntItem(this, OvQTableEditItem::WhenCurrent, arg->getInt());
}

OvQTableEditItem *OvQArgTable::createDoubleItem(OvConfigArg *arg)
{
  if (!OVQ_ASSERT(arg != NULL))
    return nullptr;
  return new OvQTableDoubleItem(this, OvQTableEditItem::WhenCurrent, arg->getDouble());
}

OvQTableEditItem *OvQArgTable::createBoolItem(OvConfigArg *arg)
{
  if (!OVQ_ASSERT(arg != NULL))
    return nullptr;
  return new OvQTableBoolItem(this, OvQTableEditItem::WhenCurrent, arg->getBool());
}

// Picks the editor from the start of the display hint, with plain text for a hint that matches
// none of the prefixes. The file, map and macro editors need a robot id other than 0; without one
// the cell falls back to plain text, so the value is still shown.
OvQTableEditItem *OvQArgTable::createStringItem(OvConfigArg *arg)
{
  if (!OVQ_ASSERT(arg != NULL))
    return nullptr;
  const QString hint = displayHint(arg);
  const QString value = fromLatin1(arg->getString());
  const OvQTableEditItem::EditType editType = OvQTableEditItem::WhenCurrent;

  if (hint.startsWith(QLatin1String(CHOICES_HINT)))
  {
    // "Choices:Red;;Green" gives Red and Green. The colon is part of the hint constant, so its own
    // length is the right cut. Empty parts are dropped, so a trailing ;; adds no blank choice.
    const QStringList choices =
      hint.mid(static_cast<int>(strlen(CHOICES_HINT))).split(QStringLiteral(";;"), Qt::SkipEmptyParts);
    if (!choices.isEmpty())
      return new OvQTableComboBoxItem(this, editType, value, choices);
    auto *disabled = new OvQTableTextItem(this, editType, QString());
    disabled->setFlags(disabled->flags() & ~Qt::ItemIsEnabled);
    return disabled;
  }

  if (hint.startsWith(QLatin1String(ROBOT_FILE_HINT)))
  {
    QString filters;
    QString strippedFilters;
    if (hint.length() > ROBOT_FILE_PREFIX_LENGTH)
    {
      // "RobotFile:A|B" gives the filters A and the stripped filters B, while "RobotFile:A" uses A
      // for both. The separator after the hint word is cut off unchecked, so any one character
      // will do.
      const QStringList pieces = hint.mid(ROBOT_FILE_PREFIX_LENGTH).split(QLatin1Char('|'), Qt::SkipEmptyParts);
      if (pieces.size() >= 2)
      {
        filters = pieces[0];
        strippedFilters = pieces[1];
      }
      else if (pieces.size() == 1)
      {
        filters = pieces[0];
        strippedFilters = pieces[0];
      }
    }
    if (remoteRobotId() != 0)
      return new OvQTableRobotFileItem(this, editType, remoteRobotId(), value, QString(), filters,
                                       strippedFilters);
    return new OvQTableTextItem(this, editType, value);
  }

  if (hint.startsWith(QLatin1String(MAP_ITEM_HINT)))
  {
    QString itemType("");
    QString parentText = QStringLiteral("Parent");
    QString needText = QStringLiteral("Optional");
    if (hint.length() > MAP_ITEM_PREFIX_LENGTH)
    {
      // "MapItem:Goal|SubType|Required" gives the item type Goal, parent mode 1 and a required
      // value. Empty pieces are dropped and later ones move up, so a hint that needs the third
      // word has to spell out the second, for example as Parent.
      const QStringList pieces = hint.mid(MAP_ITEM_PREFIX_LENGTH).split(QLatin1Char('|'), Qt::SkipEmptyParts);
      if (pieces.size() > 0)
        itemType = pieces[0];
      if (pieces.size() > 1)
        parentText = pieces[1];
      if (pieces.size() > 2)
        needText = pieces[2];
    }
    int parentMode = 0;
    if (parentText == QLatin1String("SubType"))
      parentMode = 1;
    else if (parentText == QLatin1String("SubTypeAndParent"))
      parentMode = 2;
    const bool isOptional = needText != QLatin1String("Required");
    // Building the cell of a required value that is still empty marks the whole table as modified,
    // before any edit; the row's modified cell is not written here.
    if (!isOptional && value.isEmpty())
      setModified(true);
    if (robotId() != 0 && !itemType.isEmpty())
      return new OvQTableMapListItem(this, editType, value, robotId(), itemType, parentMode, isOptional);
    return new OvQTableTextItem(this, editType, value);
  }

  if (hint.startsWith(QLatin1String(MACRO_HINT)))
  {
    QString listText("");
    QString needText = QStringLiteral("Optional");
    QStringList names;
    if (hint.length() > MACRO_PREFIX_LENGTH)
    {
      // "Macro:Dock;;Wait|Required" is cut at the bar into Dock;;Wait and Required, and the first
      // piece is then cut at ;; into the names Dock and Wait.
      const QStringList pieces = hint.mid(MACRO_PREFIX_LENGTH).split(QLatin1Char('|'), Qt::SkipEmptyParts);
      if (pieces.size() > 0)
        listText = pieces[0];
      if (pieces.size() > 1)
        needText = pieces[1];
    }
    if (!listText.isEmpty())
      names = listText.split(QStringLiteral(";;"), Qt::SkipEmptyParts);
    const bool isOptional = needText != QLatin1String("Required");
    if (!isOptional && value.isEmpty())
      setModified(true);
    if (robotId() != 0)
      return new OvQTableTaskListItem(this, editType, value, robotId(), OvQMapData::MACRO_TASK_LIST, names,
                                      isOptional);
    return new OvQTableTextItem(this, editType, value);
  }

  return new OvQTableTextItem(this, editType, value);
}

// --- Writing values into rows ---

bool OvQArgTable::updateValue(OvConfigArg *param, const QString &sectionName)
{
  if (!OVQ_ASSERT(param != NULL))
    return false;
  // A separator row has no value to write, which counts as success; the types that reach the
  // default case below count as failure.
  if (param->getType() == OvConfigArg::SEPARATOR)
    return true;
  const int row = findRow(fromLatin1(param->getName()), sectionName);
  if (!OVQ_ASSERT((row >= 0) && (row < rowCount())))
    return false;

  QTableWidgetItem *valueItem = item(row, VALUE_COLUMN);
  QString text;
  switch (param->getType())
  {
  case OvConfigArg::INT:
    text = QString::number(param->getInt(), 10);
    break;
  case OvConfigArg::DOUBLE:
    // A number cell keeps the exact value (it shows 6 digits of it), so
    // that reading the row back gives the parameter's value again.
    if (dynamic_cast<OvQTableDoubleItem *>(valueItem) != nullptr)
      text = OvQTableDoubleItem::toText(param->getDouble());
    else
      text = QString::number(param->getDouble(), 'g', 6);
    break;
  case OvConfigArg::STRING:
    text = fromLatin1(param->getString());
    break;
  case OvConfigArg::BOOL:
    text = OvQTableBoolItem::toText(param->getBool());
    break;
  default:
    return false;
  }

  // Setting the text on the item in place keeps its class, and with it the editor that addRow()
  // chose. A plain text cell is made when the row has no value item.
  if (valueItem != nullptr)
    valueItem->setText(text);
  else
    setCellText(row, VALUE_COLUMN, text);
  return true;
}

// --- Recording edits ---

void OvQArgTable::handleValueChanged(int row, int column)
{
  // Row -1 stands for the value cell of the current row, and is accepted just for an item of edit
  // type Always. The cast gives null for a missing item and for a plain cell alike, so both end
  // here.
  if (row == -1)
  {
    OvQTableEditItem *current = dynamic_cast<OvQTableEditItem *>(item(myCurrentRow, VALUE_COLUMN));
    if (current == nullptr || current->editType() != OvQTableEditItem::Always)
      return;
    row = myCurrentRow;
    column = VALUE_COLUMN;
  }
  OvQTableEditItem *editItem = dynamic_cast<OvQTableEditItem *>(item(row, column));
  if (editItem == nullptr || !editItem->isModified())
    return;
  // addRow() left this cell null, so a text in it tells an edited row from an untouched one. The
  // table's own flag is set along with it.
  setCellText(row, MODIFIED_COLUMN, QStringLiteral("true"));
  setModified(true);
}
