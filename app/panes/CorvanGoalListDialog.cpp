/*
 * Builds a dialog around a goal list box and turns the box's current goal into a name for the
 * caller. Callers preselect an entry by goal name or by text; OK and Cancel then both end in
 * done(), which stores the result that selectedGoalName() checks before it reads the box.
 */
#include "CorvanGoalListDialog.h"

#include "OvQAssert.h"
#include "OvQGoalData.h"
#include "OvQGoalListBox.h"
#include "OvQGoalListContainer.h"
#include "OvQListBox.h"
#include "OvQPushButton.h"
#include "OvQPushButtonBar.h"

#include <QGridLayout>
#include <QListWidgetItem>

CorvanGoalListDialog::CorvanGoalListDialog(const QString &caption, OvQGoalListContainer *goalList, QWidget *parent,
                                           const char *name, bool isModal, Qt::WindowFlags flags)
    : QDialog(parent, flags), myGoalList(goalList), myGoalListBox(nullptr), myOkButton(nullptr),
      myCancelButton(nullptr)
{
  setObjectName(QString::fromLatin1(name));
  setModal(isModal);
  setWindowTitle(caption);

  QGridLayout *grid = new QGridLayout(this);
  grid->setContentsMargins(6, 6, 6, 6);
  // Rows 0 and 1 hold no widget and only keep space at the top; row 2 with the list takes the
  // extra height.
  grid->setRowMinimumHeight(0, 10);
  grid->setRowMinimumHeight(1, 10);

  // Made with a (still empty) title, so that setTitle() has a label to fill.
  myGoalListBox = new OvQGoalListBox(QStringLiteral(""), goalList, this);
  grid->addWidget(myGoalListBox, 2, 0);
  grid->setRowStretch(2, 1);

  OvQPushButtonBar *buttonBar = new OvQPushButtonBar(this, nullptr, true, true);
  grid->addWidget(buttonBar, 3, 0);
  myOkButton = new OvQPushButton(tr("&OK"), buttonBar);
  myCancelButton = new OvQPushButton(tr("&Cancel"), buttonBar);
  myOkButton->setDefault(true);
  connect(myOkButton, &QPushButton::clicked, this, &QDialog::accept);
  connect(myCancelButton, &QPushButton::clicked, this, &QDialog::reject);
  // Zero is QDialog::Rejected, so selectedGoalName() gives a null string until the dialog is
  // accepted.
  setResult(0);
}

CorvanGoalListDialog::~CorvanGoalListDialog() = default;

void CorvanGoalListDialog::done(int result)
{
  // The base class goes first, so a slot of dialogClosed() finds result() already set and can call
  // selectedGoalName().
  QDialog::done(result);
  emit dialogClosed(result);
}

void CorvanGoalListDialog::setCurrentGoal(const QString &goalName)
{
  // The box forgets a container that is destroyed; the dialog asks it.
  OvQGoalListContainer *goalList = myGoalListBox != nullptr ? myGoalListBox->goalContainer() : nullptr;
  if (myGoalListBox == nullptr || goalList == nullptr)
  {
    ovqAssertFailed("(myGoalListBox != NULL) && (myGoalList != NULL)", __FILE__, __LINE__);
    return;
  }
  myGoalListBox->setCurrentGoal(goalList->findGoal(goalName));
}

void CorvanGoalListDialog::selectGoalText(const QString &text)
{
  OvQListBox *box = myGoalListBox != nullptr ? myGoalListBox->listBox() : nullptr;
  if (!OVQ_ASSERT(box != NULL))
    return;
  for (int row = 0; row < box->count(); ++row)
  {
    QListWidgetItem *entry = box->item(row);
    // The whole text must match. With duplicates the lowest row wins, and without a match the
    // current row stays as it is.
    if (entry != nullptr && entry->text().compare(text, Qt::CaseInsensitive) == 0)
    {
      box->setCurrentRow(row);
      return;
    }
  }
}

QString CorvanGoalListDialog::selectedGoalName()
{
  if (!OVQ_ASSERT(myGoalListBox != NULL))
    return QString();
  // The list may still have a current goal after Cancel, so the result decides, not the box.
  if (result() != QDialog::Accepted)
    return QString();
  OvQGoalData *goal = myGoalListBox->currentGoal();
  return goal != nullptr ? goal->name() : QString();
}

void CorvanGoalListDialog::setTitle(const QString &text)
{
  if (!OVQ_ASSERT(myGoalListBox != NULL))
    return;
  myGoalListBox->setTitle(text);
  // A new title can need more room than the empty one the box was made with.
  adjustSize();
}

void CorvanGoalListDialog::setOkEnabled(bool isEnabled)
{
  if (!OVQ_ASSERT(myOkButton != NULL))
    return;
  myOkButton->setEnabled(isEnabled);
}
