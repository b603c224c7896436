#include "OvQTaskListBox.h"

#include "OvQArgTable.h"
#include "OvQAssert.h"
#include "OvQEmitSignalEvent.h"
#include "OvQHBox.h"
#include "OvQLabel.h"
#include "OvQListBox.h"
#include "OvQListBoxTask.h"
#include "OvQTaskData.h"
#include "OvQTaskListData.h"

#include <QCoreApplication>
#include <QFont>
#include <QFrame>
#include <QGridLayout>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace
{
/// The three lines a multi-line label is made with; its first height.
const char *const MULTI_LINE_TEXT = "\n\n";
} // namespace

OvQTaskListBox::OvQTaskListBox(OvQTaskListData *taskListData, QWidget *parent, const char *name)
  : QWidget(parent),
    myIsFollowingList(false),
    myLayout(nullptr),
    myTaskListBox(nullptr),
    myDescriptionTitleLabel(nullptr),
    myDescriptionLabel(nullptr),
    myArgTable(nullptr),
    myParamNameLabel(nullptr),
    myParamDescLabel(nullptr)
{
  if (name != nullptr)
    setObjectName(QString::fromLatin1(name));
  createWidgets();
  setTaskListData(taskListData);
  adjustSize();
}

OvQTaskListBox::~OvQTaskListBox()
{
  if (!myTaskListData.isNull())
    disconnect(myTaskListData, nullptr, this, nullptr);
}

OvQLabel *OvQTaskListBox::createTitleLabel(const QString &text, const char *name)
{
  OvQLabel *label = new OvQLabel(text, this, name);
  QFont titleFont = font();
  titleFont.setWeight(QFont::Bold);
  label->setFont(titleFont);
  return label;
}

OvQLabel *OvQTaskListBox::createMultiLineLabel(QWidget *parent, const char *name)
{
  OvQLabel *label = new OvQLabel(parent, name);
  label->setTextFormat(Qt::PlainText);
  label->setText(QString::fromLatin1(MULTI_LINE_TEXT));
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  label->setWordWrap(true);
  // Keeps the room of three lines when the text is shorter or empty.
  label->setMinimumHeight(label->sizeHint().height());
  return label;
}

void OvQTaskListBox::createWidgets()
{
  myLayout = new QGridLayout(this);
  myLayout->setContentsMargins(10, 10, 10, 10);
  myLayout->setSpacing(6);
  myLayout->setColumnStretch(3, 3);
  myLayout->setRowStretch(6, 3);
  myLayout->setRowStretch(0, 0);
  myLayout->setColumnMinimumWidth(1, 10);
  myLayout->setRowMinimumHeight(1, 10);
  myLayout->setRowMinimumHeight(4, 6);

  myLayout->addWidget(createTitleLabel(tr("Tasks:"), "tasksTitleLabel"), 2, 0);
  myTaskListBox = new OvQListBox(this, "taskListBox");
  myTaskListBox->setSelectionMode(QAbstractItemView::SingleSelection);
  // As wide as the names, not a list box's usual width: the rest of the row
  // goes to the description and the parameters.
  myTaskListBox->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
  connect(myTaskListBox, qOverload<int>(&OvQListBox::highlighted), this, &OvQTaskListBox::handleTaskHighlighted);
  myLayout->addWidget(myTaskListBox, 3, 0, 5, 1);

  myDescriptionTitleLabel = createTitleLabel(tr("Task Description:"), "descriptionTitleLabel");
  myLayout->addWidget(myDescriptionTitleLabel, 2, 2, 1, 2);
  // The description comes from the robot server: plain text.
  myDescriptionLabel = createMultiLineLabel(this, "descriptionLabel");
  myLayout->addWidget(myDescriptionLabel, 3, 2, 1, 2);

  myLayout->addWidget(createTitleLabel(tr("Parameters:"), "parametersTitleLabel"), 5, 2, 1, 2);
  OvQHBox *tableBox = new OvQHBox(this, "tableBox");
  myArgTable = new OvQArgTable(tableBox, "argTable");
  myArgTable->setColumnVisible(OvQArgTable::PRIORITY_ICON_COLUMN, true);
  connect(myArgTable, &OvQArgTable::argSelected, this, &OvQTaskListBox::handleArgSelected);
  connect(myArgTable, &OvQArgTable::argSelectionCleared, this, &OvQTaskListBox::handleArgSelectionCleared);
  myLayout->addWidget(tableBox, 6, 2, 1, 2);

  QFrame *paramFrame = new QFrame(this);
  paramFrame->setObjectName(QStringLiteral("paramFrame"));
  paramFrame->setFrameStyle(QFrame::Box | QFrame::Sunken);
  QVBoxLayout *paramLayout = new QVBoxLayout(paramFrame);
  paramLayout->setContentsMargins(4, 4, 4, 4);
  paramLayout->setSpacing(4);
  // The parameter's texts come from the robot server: plain text.
  myParamNameLabel = new OvQLabel(paramFrame, "paramNameLabel");
  myParamNameLabel->setTextFormat(Qt::PlainText);
  QFont nameFont = myParamNameLabel->font();
  nameFont.setWeight(QFont::Bold);
  myParamNameLabel->setFont(nameFont);
  myParamNameLabel->setText(QStringLiteral(" "));
  // One line high also while it is empty.
  myParamNameLabel->setMinimumHeight(myParamNameLabel->sizeHint().height());
  paramLayout->addWidget(myParamNameLabel);
  myParamDescLabel = createMultiLineLabel(paramFrame, "paramDescLabel");
  paramLayout->addWidget(myParamDescLabel);
  myLayout->addWidget(paramFrame, 7, 2, 1, 2);
}

OvQTaskListData *OvQTaskListBox::taskListData()
{
  return myTaskListData;
}

void OvQTaskListBox::setTaskListData(OvQTaskListData *taskListData)
{
  // A list shown before no longer reaches the box: its changes would refill
  // the box from the new list, its end would disable it.
  if (!myTaskListData.isNull() && myTaskListData != taskListData)
    disconnect(myTaskListData, nullptr, this, nullptr);
  myTaskListData = taskListData;
  myIsFollowingList = taskListData != nullptr;
  if (taskListData == nullptr)
    return;
  if (taskListData->connectInitialized(this, SLOT(handleInitialized()), SLOT(handleDataDestroyed())))
    handleInitialized();
}

QString OvQTaskListBox::selectedTaskName()
{
  return mySelectedTaskName;
}

void OvQTaskListBox::handleInitialized()
{
  if (!OVQ_ASSERT(myTaskListData != NULL))
    return;
  myTaskListData->connectDataChanged(this, SLOT(handleDataChanged()));
  handleDataChanged();
  setEnabled(true);
}

void OvQTaskListBox::handleDataChanged()
{
  fillList();
}

void OvQTaskListBox::handleDataDestroyed()
{
  // The guarded pointer is already null when the list was deleted outright.
  if (myTaskListData.isNull() && !myIsFollowingList)
    return;
  myTaskListData = nullptr;
  myIsFollowingList = false;
  setEnabled(false);
}

void OvQTaskListBox::handleTaskHighlighted(int index)
{
  if (!OVQ_ASSERT(myTaskListData != NULL))
    return;
  OvQListBoxTask *item = dynamic_cast<OvQListBoxTask *>(myTaskListBox->item(index));
  if (!OVQ_ASSERT(item != NULL))
    return;
  if (item->taskName() == mySelectedTaskName)
    return;

  if (!myArgTable->checkCurrentValue())
  {
    // The refusal was shown in a modal box; the list goes back to the shown
    // task once the event that highlighted this one is over.
    QCoreApplication::postEvent(this, new OvQEmitSignalEvent(EMIT_RESTORE_HIGHLIGHT));
    return;
  }

  mySelectedTaskName = item->taskName();
  myArgTable->filterRows(SHOWN_PRIORITY, mySelectedTaskName, false);
  myDescriptionLabel->setText(item->description());
  myTaskListBox->setFocus();
  myArgTable->viewport()->update();
}

void OvQTaskListBox::restoreHighlight()
{
  // The item named exactly as the shown task, in any case (the same case
  // first); none before a task was shown.
  OvQListBoxTask *shown = nullptr;
  if (!mySelectedTaskName.isNull())
  {
    for (QListWidgetItem *found : myTaskListBox->findItems(mySelectedTaskName, Qt::MatchFixedString))
    {
      OvQListBoxTask *candidate = dynamic_cast<OvQListBoxTask *>(found);
      if (candidate == nullptr)
        continue;
      if (shown == nullptr || candidate->taskName() == mySelectedTaskName)
        shown = candidate;
      if (candidate->taskName() == mySelectedTaskName)
        break;
    }
  }
  if (shown != nullptr)
  {
    // Highlighting the shown task changes nothing else.
    myTaskListBox->setCurrentItem(shown);
  }
  else
  {
    const QSignalBlocker blocker(myTaskListBox);
    myTaskListBox->setCurrentItem(nullptr);
    myTaskListBox->clearSelection();
  }
  myArgTable->setFocus();
}

void OvQTaskListBox::customEvent(QEvent *event)
{
  OvQEmitSignalEvent *emitEvent = OvQEmitSignalEvent::cast(event);
  if (emitEvent == nullptr || emitEvent->getSignalId() != EMIT_RESTORE_HIGHLIGHT)
  {
    QWidget::customEvent(event);
    return;
  }
  restoreHighlight();
}

void OvQTaskListBox::handleArgSelected(const QString &name, const QString &description, const QString &type,
                                       const QString &, const QString &)
{
  myParamNameLabel->setText(name);
  // One pass: a "%2" inside the description stays as it is.
  myParamDescLabel->setText(QStringLiteral("%1 (%2)").arg(description, type));
}

void OvQTaskListBox::handleArgSelectionCleared()
{
  myParamNameLabel->clear();
  myParamDescLabel->clear();
}

void OvQTaskListBox::reload()
{
  mySelectedTaskName = QString();
  fillList();
}

void OvQTaskListBox::fillList()
{
  myParamNameLabel->clear();
  myParamDescLabel->clear();
  myItems.clear();
  {
    // Emptying the list is no highlight of the user.
    const QSignalBlocker blocker(myTaskListBox);
    myTaskListBox->clear();
  }

  myArgTable->beginUpdate();
  myArgTable->removeAllRows();
  OvQTaskListData *taskListData = myTaskListData;
  if (taskListData != nullptr)
  {
    taskListData->lock("OvQTaskListBox::fillList");
    const int count = taskListData->count();
    for (int index = 0; index < count; ++index)
    {
      OvQTaskData *task = taskListData->taskAt(index);
      if (!OVQ_ASSERT(task != NULL))
        continue;
      addTask(task);
      myArgTable->addArgs(task->params(), task->taskName(), nullptr);
    }
    taskListData->unlock("OvQTaskListBox::fillList");
  }
  myArgTable->adjustColumns();

  {
    const QSignalBlocker blocker(myTaskListBox);
    myTaskListBox->sortItems(Qt::AscendingOrder);
    // No item is current now, and none becomes current when the list box
    // merely gets the focus (as it does when the dialog shows): only the
    // user highlights a task.
    myTaskListBox->setCurrentIndex(QModelIndex());
  }
  if (myTaskListBox->count() > 0)
  {
    // Wide enough for the longest name, also beside a scroll bar.
    const int contentsWidth = myTaskListBox->sizeHintForColumn(0) + 2 * myTaskListBox->frameWidth() +
                              myTaskListBox->verticalScrollBar()->sizeHint().width();
    myTaskListBox->setMinimumWidth(contentsWidth);
  }

  // A null name shows every task's parameters.
  myArgTable->filterRows(SHOWN_PRIORITY, mySelectedTaskName, true);
  myArgTable->endUpdate();
  update();
}

void OvQTaskListBox::addTask(OvQTaskData *task)
{
  if (!OVQ_ASSERT((task != NULL) && (myTaskListBox != NULL)))
    return;
  const QString taskName = task->taskName();
  // The task's label is its short description.
  OvQListBoxTask *item = new OvQListBoxTask(taskName, taskName, task->taskLabel());
  myItems.append(item);
  myTaskListBox->addItem(item);
}
