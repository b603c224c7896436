/*
 * Edits a cell's robot file path through a factory shared by the whole program. createEditor()
 * passes the cell's stored settings to that factory and keeps a guarded pointer to the box it
 * gets. While the box lives getEditorText() reads the path from it, and setContentFromEditor()
 * takes the path into the cell.
 */
#include "OvQTableRobotFileItem.h"

#include "OvQEnv.h"
#include "OvQFileEditBox.h"

namespace {
OvQTableRobotFileItem::EditBoxFactory &editBoxFactory()
{
  // Built on first use, so a factory can be installed even during static initialisation elsewhere;
  // it starts empty, which createEditor() tests for.
  static OvQTableRobotFileItem::EditBoxFactory factory;
  return factory;
}
}

OvQTableRobotFileItem::OvQTableRobotFileItem(QTableWidget *table, EditType editType, int robotId,
                                             const QString &fileName, const QString &defaultPath,
                                             const QString &filter, const QString &selectedFilter)
  : OvQTableEditItem(table, editType, fileName),
    myRobotId(robotId),
    myFileName(fileName),
    myDefaultPath(defaultPath),
    myFilter(filter),
    mySelectedFilter(selectedFilter)
{
}

OvQTableRobotFileItem::~OvQTableRobotFileItem() = default;

void OvQTableRobotFileItem::setRobotFileEditBoxFactory(const EditBoxFactory &factory)
{
  editBoxFactory() = factory;
}

QWidget *OvQTableRobotFileItem::createEditor()
{
  if (!editBoxFactory())
    return nullptr; // the table's own text editor
  OvQFileEditBox *box = editBoxFactory()(myRobotId, text(), myDefaultPath, myFilter, mySelectedFilter, 0,
                                         OvQEnv::getIt()->getAppName(), viewport(), 0);
  myFileEditBox = box;
  connectToTable(box, &OvQFileEditBox::filePathNameChanged);
  return box;
}

void OvQTableRobotFileItem::setContentFromEditor(QWidget *widget)
{
  // The cast fails for a plain text editor, opened when no factory was installed, and the base
  // class then reads it.
  OvQFileEditBox *box = qobject_cast<OvQFileEditBox *>(widget);
  if (box != nullptr)
    takeEditorValue(box->getFilePathName());
  else
    OvQTableEditItem::setContentFromEditor(widget);
}

QString OvQTableRobotFileItem::getEditorText() const
{
  return myFileEditBox.isNull() ? text() : myFileEditBox->getFilePathName();
}
