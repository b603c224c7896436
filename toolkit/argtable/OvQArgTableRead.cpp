// OvQArgTable: reading a row's value back, checking it against its bounds,
// storing it into a parameter, and the messages of a refused value.

#include "OvQArgTable.h"

#include "OvQEmitSignalEvent.h"
#include "OvQMessageBox.h"
#include "OvQTableBoolItem.h"
#include "OvQTableDoubleItem.h"
#include "OvQTableEditItem.h"

#include <QCoreApplication>
#include <QLineEdit>

#include <cmath>
#include <limits>

namespace
{
/// Room for the text a parameter's setter gives for a refused value.
const size_t SETTER_ERROR_SIZE = 512;
} // namespace

// Passes no parameter, so nothing is stored, but the row can still change: an open editor's
// content is taken over and an empty value gets its default. With no row selected (-1) the answer
// is true.
bool OvQArgTable::checkCurrentValue()
{
  return readValue(myCurrentRow, rowType(myCurrentRow), nullptr, true);
}

bool OvQArgTable::checkValue(int row)
{
  return readValue(row, rowType(row), nullptr, true);
}

// Works in a fixed order: editor content, then default, then the reader for the type, so that the
// reader sees the final cell text. The type comes from the caller and is not compared with the
// row's own. A type without a reader passes with the parameter untouched.
bool OvQArgTable::readValue(int row, int type, OvConfigArg *arg, bool isShowingError)
{
  // Nothing to read outside the rows, nor in a separator's row.
  if (row < 0 || row >= rowCount() || rowType(row) == OvConfigArg::SEPARATOR)
    return true;

  QTableWidgetItem *valueItem = item(row, VALUE_COLUMN);
  OvQTableEditItem *editItem = dynamic_cast<OvQTableEditItem *>(valueItem);
  QWidget *editor = cellWidget(row, VALUE_COLUMN);
  // Must come before the empty test below, which looks at the cell's text: otherwise a value just
  // cleared in the editor would be judged by its old text.
  if (editor != nullptr && editItem != nullptr && editItem->editType() == OvQTableEditItem::WhenCurrent)
    editItem->setContentFromEditor(editor);

  if (cellText(row, VALUE_COLUMN).isEmpty())
  {
    // The default then goes through the same checks as typed text. An empty integer cell with
    // default "5" reads as 5; without a default it stays empty and readIntValue() refuses it as
    // blank.
    const QString defaultText = cellText(row, DEFAULT_COLUMN);
    if (!defaultText.isEmpty())
    {
      // Setting the text on the item already there keeps its class and thus its cell editor;
      // setCellText() would put a plain read-only item into a cell that has none.
      if (valueItem != nullptr)
        valueItem->setText(defaultText);
      else
        setCellText(row, VALUE_COLUMN, defaultText);
      // An open line edit shows it too, so that closing it keeps it.
      QLineEdit *lineEdit = qobject_cast<QLineEdit *>(editor);
      if (lineEdit != nullptr && lineEdit->text().isEmpty())
        lineEdit->setText(defaultText);
    }
  }

  // A null text means success. The readers' return values are not used here, so a reader has to
  // set this text to refuse a value.
  QString errorText;
  switch (type)
  {
  case OvConfigArg::INT:
    readIntValue(row, arg, &errorText);
    break;
  case OvConfigArg::DOUBLE:
    readDoubleValue(row, arg, &errorText);
    break;
  case OvConfigArg::STRING:
    readStringValue(row, arg, &errorText);
    break;
  case OvConfigArg::BOOL:
    readBoolValue(row, arg, &errorText);
    break;
  default:
    break;
  }
  if (!errorText.isNull() && isShowingError)
    showValueError(row, errorText);
  return errorText.isNull();
}

void OvQArgTable::showValueError(int row, const QString &errorText)
{
  OvQMessageBox box(this);
  box.setWindowTitle(tr("Invalid Parameter"));
  box.setTextFormat(Qt::PlainText); // the name comes from the robot server
  box.setText(errorText);
  box.setIcon(2);
  box.setButtonText(0, tr("&OK"));
  box.setDefaultButton(0);
  box.setEscapeButton(0);
  // Blocks until the box is closed, so readValue() returns false only after the user has answered.
  // The event queue takes ownership of the event posted below.
  box.exec();
  // The cursor goes back to the value once the box's loop is over.
  QCoreApplication::postEvent(this, new OvQEmitSignalEvent(EMIT_SET_CURRENT_CELL, new QVariant(row),
                                                           new QVariant(static_cast<int>(VALUE_COLUMN))));
}

// A bound can be shown without being set: a Max cell holding "abc" limits nothing, yet the
// messages still quote it.
OvQArgTable::Bound OvQArgTable::readBound(int row, int column, OvConfigArg *arg, bool isInt, const QString &name,
                                          bool isLogging)
{
  Bound bound;
  const bool isLower = column == MIN_COLUMN;
  const QString cell = cellText(row, column);
  if (arg != nullptr)
  {
    // The parameter's own bounds decide, not the texts shown for them.
    if (isInt)
    {
      const int value = isLower ? arg->getMinInt() : arg->getMaxInt();
      // The extreme int values stand for "no bound", which loses nothing since no int lies beyond
      // them.
      bound.isSet = value != (isLower ? std::numeric_limits<int>::min() : std::numeric_limits<int>::max());
      bound.value = value;
      bound.text = QString::number(value, 10);
    }
    else
    {
      const double value = isLower ? arg->getMinDouble() : arg->getMaxDouble();
      bound.isSet = !std::isinf(value) && !std::isnan(value);
      bound.value = value;
      bool isCellExact = false;
      // Keeps the cell's text when it reads back as exactly the bound. A bound of 1234567.5 shown
      // as "1.23457e+06" does not, so the message gets the text made from the exact value.
      const double shown = cell.toDouble(&isCellExact);
      bound.text = (isCellExact && shown == value) ? cell : OvQTableDoubleItem::toText(value);
    }
    bound.isShown = bound.isSet;
    return bound;
  }

  bound.text = cell;
  bound.isShown = !cell.isEmpty();
  if (cell.isEmpty())
    return bound;
  bool isConverted = false;
  // The item exists here, because a cell without one has a null text and has already returned
  // above.
  const QVariant exact = item(row, column)->data(EXACT_BOUND_ROLE);
  if (!isInt && exact.isValid())
  {
    // The row keeps the parameter's bound behind its 6-digit text.
    bound.value = exact.toDouble();
    isConverted = true;
    if (cell.toDouble() != bound.value)
      bound.text = OvQTableDoubleItem::toText(bound.value);
  }
  else
  {
    // Base 0 follows C notation, as for the value itself: "0x10" is 16 and "010" is 8.
    bound.value = isInt ? cell.toInt(&isConverted, 0) : cell.toDouble(&isConverted);
  }
  if (!isConverted)
  {
    if (isLogging)
      qDebug(isLower ? "OvQArgTable::readValue() %s error converting min %s to a number"
                     : "OvQArgTable::readValue() %s error converting max %s to a number",
             name.toLatin1().constData(), cell.toLatin1().constData());
    return bound;
  }
  bound.isSet = true;
  return bound;
}

// Both bounds are inclusive: with 1 and 10, the values 1 and 10 pass while 0 and 11 are refused.
// Integers go through double without loss, since it holds each 32-bit int exactly.
bool OvQArgTable::checkBounds(int row, double value, OvConfigArg *arg, bool isInt, const QString &name,
                              QString *errorText)
{
  const Bound lower = readBound(row, MIN_COLUMN, arg, isInt, name, true);
  // Read early only so that the lower bound's message can name it, hence without logging.
  Bound upper = readBound(row, MAX_COLUMN, arg, isInt, name, false);
  if (lower.isSet && value < lower.value)
  {
    if (!upper.isShown)
      *errorText = tr("%1: The value must be greater than %2.").arg(name, lower.text);
    else
      *errorText = tr("%1: The value must be between %2 and %3.").arg(name, lower.text, upper.text);
    return false;
  }
  // Read again with logging now that the bound is really compared, so a bad Max text is reported
  // once and not at all when the lower bound has already refused the value.
  upper = readBound(row, MAX_COLUMN, arg, isInt, name, true);
  if (upper.isSet && value > upper.value)
  {
    if (!lower.isShown)
      *errorText = tr("%1: The value must be less than %2.").arg(name, upper.text);
    else
      *errorText = tr("%1: The value must be between %2 and %3.").arg(name, lower.text, upper.text);
    return false;
  }
  return true;
}

bool OvQArgTable::readIntValue(int row, OvConfigArg *arg, QString *errorText)
{
  QString ownText;
  if (errorText == nullptr)
    errorText = &ownText;
  const QString name = rowText(row);
  const QString text = cellText(row, VALUE_COLUMN);
  bool isConverted = false;
  // A number too large for int fails to convert instead of wrapping, so "3000000000" gets the
  // conversion message.
  const int value = text.toInt(&isConverted, 0);
  if (!isConverted)
  {
    if (!text.isEmpty())
      *errorText = tr("%1: Error converting \"%2\" to an integer.").arg(name, text);
    else
      *errorText = tr("%1: The value field cannot be blank.").arg(name);
    return false;
  }
  // Runs before the setter, so a value out of bounds leaves the parameter as it was.
  if (!checkBounds(row, value, arg, true, name, errorText))
    return false;
  if (arg != nullptr)
  {
    // Starts empty so that the message stays readable when the setter refuses without writing a
    // reason.
    char setterError[SETTER_ERROR_SIZE] = "";
    if (!arg->setInt(value, setterError, sizeof(setterError), false))
      *errorText = tr("%1: The value could not be stored. %2").arg(name, QString::fromLatin1(setterError));
  }
  return errorText->isNull();
}

bool OvQArgTable::readDoubleValue(int row, OvConfigArg *arg, QString *errorText)
{
  QString ownText;
  if (errorText == nullptr)
    errorText = &ownText;
  const QString name = rowText(row);
  const QString text = cellText(row, VALUE_COLUMN);
  bool isConverted = false;
  // Text that overflows, such as "1e400", counts as not converted and is refused below.
  const double value = text.toDouble(&isConverted);
  // Not a number passes every comparison with a bound: it is no value.
  if (!isConverted || std::isnan(value))
  {
    if (!text.isEmpty())
      *errorText = tr("%1: Error converting \"%2\" to a floating point (double) number.").arg(name, text);
    else
      *errorText = tr("%1: The value field cannot be blank.").arg(name);
    return false;
  }
  if (!checkBounds(row, value, arg, false, name, errorText))
    return false;
  if (arg != nullptr)
  {
    char setterError[SETTER_ERROR_SIZE] = "";
    if (!arg->setDouble(value, setterError, sizeof(setterError), false))
      *errorText = tr("%1: The value could not be stored. %2").arg(name, QString::fromLatin1(setterError));
  }
  return errorText->isNull();
}

bool OvQArgTable::readStringValue(int row, OvConfigArg *arg, QString *errorText)
{
  QString ownText;
  if (errorText == nullptr)
    errorText = &ownText;
  // Without a parameter any text passes, so checkCurrentValue() and checkValue() do not refuse a
  // string row; the checks below run only when a value is to be stored.
  if (arg == nullptr)
    return true;
  const QString name = rowText(row);
  QString text = cellText(row, VALUE_COLUMN);
  if (text.isNull())
    text = QString("");
  // Only priority 0 is held to this rule; other parameters may be stored empty. A default, if
  // there is one, has already filled the cell in readValue().
  if (myIsRequireImportantStrings && text.isEmpty() && arg->getConfigPriority() == 0)
  {
    *errorText = tr("%1: The value field cannot be blank.").arg(name);
    return false;
  }
  // Parameters keep Latin-1 texts: a character beyond it would be stored
  // as another one.
  for (const QChar character : text)
  {
    // "é" (U+00E9) fits, "€" (U+20AC) does not. A zero character is refused too, because the
    // setter gets a C string, which would end there.
    if (character.unicode() > 0xFF || character.unicode() == 0)
    {
      *errorText = tr("%1: The value holds characters that cannot be stored.").arg(name);
      return false;
    }
  }
  char setterError[SETTER_ERROR_SIZE] = "";
  // The Latin-1 bytes are a temporary that lives only until this condition has been evaluated.
  if (!arg->setString(text.toLatin1().constData(), setterError, sizeof(setterError), false))
    *errorText = tr("%1: The value could not be stored. %2").arg(name, QString::fromLatin1(setterError));
  return errorText->isNull();
}

// There is no conversion error or blank message for this type: toBool() turns whatever text the
// cell has into true or false, so only the setter can refuse.
bool OvQArgTable::readBoolValue(int row, OvConfigArg *arg, QString *errorText)
{
  QString ownText;
  if (errorText == nullptr)
    errorText = &ownText;
  if (arg == nullptr)
    return true;
  char setterError[SETTER_ERROR_SIZE] = "";
  if (!arg->setBool(OvQTableBoolItem::toBool(cellText(row, VALUE_COLUMN)), setterError, sizeof(setterError),
                    false))
    *errorText = tr("%1: The value could not be stored. %2").arg(rowText(row), QString::fromLatin1(setterError));
  return errorText->isNull();
}
