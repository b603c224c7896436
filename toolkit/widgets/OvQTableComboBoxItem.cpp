/*
 * Offers a list of choices for a cell and keeps a starting value that the list lacks. setChoices
 * decides whether that value is obsolete, setData switches the icon with each new text, and
 * createEditor fills the box through fillComboBox, which a subclass can override to refresh the
 * choices first. The picked text returns through takeEditorValue and so passes setData again.
 */
#include "OvQTableComboBoxItem.h"

#include "OvQ.h"
#include "OvQAssert.h"
#include "OvQComboBox.h"
#include "OvQEnv.h"
#include "OvQTable.h"

#include <QIcon>

OvQTableComboBoxItem::OvQTableComboBoxItem(QTableWidget *table, EditType editType, const QString &text,
                                           const QStringList &choices)
  : OvQTableEditItem(table, editType), myInitialText(text), myIsObsolete(false), myIsObsoleteIconShown(false)
{
  // The pixmap must be loaded and the choices judged before setText, because setData needs both to
  // give the cell its icon.
  myObsoletePixmap = OvQEnv::getIt()->getPixmap(QStringLiteral("obsolete_task.png"), QStringLiteral("tasks/"));
  setChoices(choices);
  setText(text);
}

OvQTableComboBoxItem::~OvQTableComboBoxItem() = default;

void OvQTableComboBoxItem::setChoices(const QStringList &choices)
{
  myChoices = choices;
  myIsObsolete = false;
  if (choices.isEmpty())
    return;
  // The initial value is judged, not the present text. With initial "B" and choices "A" and "C",
  // "B" stays on offer as obsolete even after the user picked "A".
  if (!OvQ::isStringEmpty(myInitialText) && !choices.contains(myInitialText, Qt::CaseSensitive))
    myIsObsolete = true;
  // Setting the same text again runs setData, which brings the icon in line with the new verdict.
  setText(text());
}

QStringList OvQTableComboBoxItem::getChoices() const
{
  return myChoices;
}

bool OvQTableComboBoxItem::isObsolete() const
{
  return myIsObsolete;
}

void OvQTableComboBoxItem::setData(int role, const QVariant &value)
{
  OvQTableEditItem::setData(role, value);
  if (role != Qt::DisplayRole && role != Qt::EditRole)
    return;
  if (myIsObsolete) {
    myIsObsoleteIconShown = (value.toString() == myInitialText);
    OvQTableEditItem::setData(Qt::DecorationRole, myIsObsoleteIconShown ? myObsoletePixmap : QPixmap());
  } else if (myIsObsoleteIconShown) {
    // The value became valid again: the obsolete icon goes, any other stays.
    myIsObsoleteIconShown = false;
    OvQTableEditItem::setData(Qt::DecorationRole, QPixmap());
  }
}

void OvQTableComboBoxItem::fillComboBox(OvQComboBox *comboBox)
{
  if (!OVQ_ASSERT(comboBox != NULL))
    return;
  comboBox->addItems(myChoices);
  if (myIsObsolete)
    comboBox->addItem(QIcon(myObsoletePixmap), myInitialText);
}

QWidget *OvQTableComboBoxItem::createEditor()
{
  auto *comboBox = new OvQComboBox(false, viewport());
  myComboBox = comboBox;
  // Filling comes before the lookup below, since an override may replace the choices and an
  // obsolete text must be in the box to be found.
  fillComboBox(comboBox);
  if (!text().isEmpty()) {
    int index = comboBox->findText(text(), Qt::MatchExactly | Qt::MatchCaseSensitive);
    comboBox->setCurrentIndex(index);
    if (myIsObsolete && getTable() != nullptr)
      comboBox->setToolTip(OvQTable::tr("%1 is no longer a valid choice.").arg(myInitialText));
  }
  connectToTable(comboBox, QOverload<int>::of(&QComboBox::activated));
  return comboBox;
}

void OvQTableComboBoxItem::setContentFromEditor(QWidget *widget)
{
  OvQComboBox *comboBox = qobject_cast<OvQComboBox *>(widget);
  if (comboBox != nullptr)
    takeEditorValue(comboBox->currentText());
  else
    OvQTableEditItem::setContentFromEditor(widget);
}

QString OvQTableComboBoxItem::getEditorText() const
{
  return myComboBox.isNull() ? text() : myComboBox->currentText();
}
