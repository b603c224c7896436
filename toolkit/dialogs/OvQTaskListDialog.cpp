#include "OvQTaskListDialog.h"

#include "OvQAssert.h"
#include "OvQPushButton.h"
#include "OvQPushButtonBar.h"
#include "OvQTaskListBox.h"

#include <QGridLayout>

OvQTaskListDialog::OvQTaskListDialog(const QString &caption, OvQTaskListData *taskListData, QWidget *parent,
                                     const char *name, bool isModal, Qt::WindowFlags flags)
  : QDialog(parent, flags), myTaskListData(taskListData), myTaskListBox(nullptr), myOKButton(nullptr)
{
  if (name != nullptr)
    setObjectName(QString::fromLatin1(name));
  setModal(isModal);
  if (!OVQ_ASSERT(myTaskListData != NULL))
    return;
  setWindowTitle(caption);
  createWidgets();
}

OvQTaskListDialog::~OvQTaskListDialog() = default;

void OvQTaskListDialog::createWidgets()
{
  setSizeGripEnabled(true);
  QGridLayout *layout = new QGridLayout(this);
  layout->setContentsMargins(10, 10, 10, 10);
  layout->setSpacing(6);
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
  buttonBar->setFixedHeight(buttonBar->sizeHint().height());

  setMinimumSize(MIN_WIDTH, MIN_HEIGHT);
  resize(MIN_WIDTH, MIN_HEIGHT);
}
