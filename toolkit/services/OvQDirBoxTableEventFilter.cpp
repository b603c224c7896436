#include "OvQDirBoxTableEventFilter.h"

#include "OvQDirBox.h"
#include "OvQInputCodes.h"
#include "OvQTable.h"

#include <QApplication>
#include <QKeyEvent>
#include <QToolButton>

OvQDirBoxTableEventFilter::OvQDirBoxTableEventFilter(OvQDirBox *dirBox, OvQTable *table)
  : QObject(table), myDirBox(dirBox), myTable(table)
{
}

OvQDirBoxTableEventFilter::~OvQDirBoxTableEventFilter() = default;

bool OvQDirBoxTableEventFilter::eventFilter(QObject *watched, QEvent *event)
{
  if (event == nullptr || event->type() != QEvent::KeyPress || myDirBox == nullptr || myTable == nullptr)
    return QObject::eventFilter(watched, event);
  const int key = OvQInputCodes::keyCode(static_cast<QKeyEvent *>(event));
  if (key == OvQInputCodes::KEY_RETURN || key == OvQInputCodes::KEY_ENTER)
  {
    // Without a current row there is nothing to open; the key is still the
    // box's, so that it does not move the table's current cell instead.
    const int row = myTable->currentRow();
    if (row >= 0)
      myDirBox->activateTableRow(row);
    return true;
  }
  if (key == OvQInputCodes::KEY_DELETE)
  {
    QToolButton *deleteButton = myDirBox->deleteButton();
    if (deleteButton == nullptr)
      return QObject::eventFilter(watched, event);
    myDirBox->handleTableSelectionChanged();
    if (!deleteButton->isEnabled())
      QApplication::beep();
    else
      emit myDirBox->deleteButtonClicked();
    return true;
  }
  return QObject::eventFilter(watched, event);
}
