#include "OvQCustomizeToolBarDialog.h"

#include "OvQHasToolButtons.h"

#include <QDialogButtonBox>
#include <QIcon>
#include <QListWidget>
#include <QVBoxLayout>

namespace
{
constexpr int BAR_ROLE = Qt::UserRole;
constexpr int BUTTON_ROLE = Qt::UserRole + 1;
} // namespace

OvQCustomizeToolBarDialog::OvQCustomizeToolBarDialog(const QString &caption,
                                                     const QList<OvQHasToolButtons *> &toolBars,
                                                     QWidget *parent, const char *name)
  : QDialog(parent), myToolBars(toolBars), myButtonList(new QListWidget(this))
{
  if (name != nullptr)
    setObjectName(QString::fromLatin1(name));
  setWindowTitle(caption);

  for (int bar = 0; bar < myToolBars.size(); ++bar)
  {
    OvQHasToolButtons *toolBar = myToolBars.at(bar);
    if (toolBar == nullptr)
      continue;
    for (int i = 0; i < toolBar->getButtonCount(); ++i)
    {
      if (!toolBar->isButtonCustomizable(i))
        continue;
      QListWidgetItem *item = new QListWidgetItem(QIcon(toolBar->getButtonPixmap(i)), toolBar->getButtonName(i),
                                                  myButtonList);
      item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
      item->setCheckState(toolBar->isButtonHiddenByUser(i) ? Qt::Unchecked : Qt::Checked);
      item->setData(BAR_ROLE, bar);
      item->setData(BUTTON_ROLE, i);
    }
  }

  QDialogButtonBox *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &OvQCustomizeToolBarDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  QVBoxLayout *layout = new QVBoxLayout(this);
  layout->addWidget(myButtonList);
  layout->addWidget(buttons);
}

OvQCustomizeToolBarDialog::~OvQCustomizeToolBarDialog() = default;

void OvQCustomizeToolBarDialog::accept()
{
  QList<OvQHasToolButtons *> changed;
  for (int row = 0; row < myButtonList->count(); ++row)
  {
    QListWidgetItem *item = myButtonList->item(row);
    OvQHasToolButtons *toolBar = myToolBars.value(item->data(BAR_ROLE).toInt());
    if (toolBar == nullptr)
      continue;
    const int index = item->data(BUTTON_ROLE).toInt();
    if (index < 0 || index >= toolBar->getButtonCount())
      continue;
    toolBar->setButtonHiddenByUser(index, item->checkState() != Qt::Checked);
    if (!changed.contains(toolBar))
      changed << toolBar;
  }
  for (OvQHasToolButtons *toolBar : changed)
  {
    toolBar->updateSeparators();
    toolBar->saveState();
  }
  QDialog::accept();
}
