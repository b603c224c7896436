/*
 * Shows one task list at a time in a task list box above an OK button, and closes when that list
 * is destroyed. The widgets are made once: in the constructor or, if that got no list, when
 * setTaskListData() first gets one. After that a change of list goes through showList(), which
 * empties the box before it hands over the next list. Each change of list also moves the
 * connection that closes the dialog.
 */
#include "OvQTaskListDialog.h"

#include "OvQAssert.h"
#include "OvQLabel.h"
#include "OvQPushButton.h"
#include "OvQPushButtonBar.h"
#include "OvQTaskListBox.h"
#include "OvQTaskListData.h"

#include <QGridLayout>

OvQTaskListDialog::OvQTaskListDialog(const QString &caption, OvQTaskListData *taskListData, QWidget *parent,
                                     const char *name, bool isModal, Qt::WindowFlags flags)
  : QDialog(parent, flags), myTaskListData(taskListData), myTaskListBox(nullptr), myOKButton(nullptr)
{
  if (name != nullptr)
    setObjectName(QString::fromLatin1(name));
  setModal(isModal);
  setWindowTitle(caption);
  // Without a list the box and button pointers stay null until setTaskListData() makes the
  // widgets.
  if (!OVQ_ASSERT(myTaskListData != NULL))
    return;
  createWidgets();
  followDataEnd();
}

OvQTaskListDialog::~OvQTaskListDialog() = default;

OvQTaskListData *OvQTaskListDialog::taskListData() const
{
  return myTaskListData.data();
}

void OvQTaskListDialog::setTaskListData(OvQTaskListData *taskListData)
{
  if (taskListData == myTaskListData.data())
    return;
  // Cuts the old list off, so that its later destruction cannot close the dialog while it shows
  // another list.
  if (!myTaskListData.isNull())
    disconnect(myTaskListData.data(), nullptr, this, nullptr);
  myTaskListData = taskListData;
  if (myTaskListBox == nullptr)
  {
    if (taskListData == nullptr)
      return;
    createWidgets();
  }
  else
  {
    showList(taskListData);
  }
  followDataEnd();
}

void OvQTaskListDialog::showList(OvQTaskListData *taskListData)
{
  // First empty: the list before leaves neither tasks nor a highlight.
  myTaskListBox->setTaskListData(nullptr);
  myTaskListBox->reload();
  myTaskListBox->descriptionLabel()->clear();
  myTaskListBox->setEnabled(false);
  // The box fills (and is enabled) once the list is initialized.
  myTaskListBox->setTaskListData(taskListData);
}

void OvQTaskListDialog::followDataEnd()
{
  if (!myTaskListData.isNull())
    connect(myTaskListData.data(), &QObject::destroyed, this, &OvQTaskListDialog::handleDataDestroyed);
}

void OvQTaskListDialog::handleDataDestroyed()
{
  myTaskListData = nullptr;
  if (myTaskListBox != nullptr)
    showList(nullptr);
  close();
}

void OvQTaskListDialog::createWidgets()
{
  setSizeGripEnabled(true);
  QGridLayout *layout = new QGridLayout(this);
  layout->setContentsMargins(10, 10, 10, 10);
  layout->setSpacing(6);
  // The layout then puts no size limits of its own on the dialog; the minimum size set below does.
  layout->setSizeConstraint(QLayout::SetNoConstraint);

  myTaskListBox = new OvQTaskListBox(myTaskListData, this, "taskListBox");
  layout->addWidget(myTaskListBox, 0, 0, 1, 4);

  OvQPushButtonBar *buttonBar = new OvQPushButtonBar(this, "buttonBar", true, true);
  myOKButton = new OvQPushButton(tr("&OK"), buttonBar, "okButton");
  myOKButton->setAutoDefault(true);
  myOKButton->setDefault(true);
  connect(myOKButton, &QPushButton::clicked, this, &OvQTaskListDialog::accept);
  layout->addWidget(buttonBar, 1, 3);

  layout->setColumnMinimumWidth(2, 10);
  buttonBar->adjustSize();
  // With the bar's height fixed, extra height from resizing goes to the task list box.
  buttonBar->setFixedHeight(buttonBar->sizeHint().height());

  setMinimumSize(MIN_WIDTH, MIN_HEIGHT);
  resize(MIN_WIDTH, MIN_HEIGHT);
}
