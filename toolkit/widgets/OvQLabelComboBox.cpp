/*
 * Joins a label and a combo box in one box widget and passes the item, text and editing calls on
 * to the combo box, which holds all of that state. Both constructors end in build(), which creates
 * the two children that every other method relies on. Insert positions go through insertIndex()
 * first; other indexes are passed on as given.
 */
#include "OvQLabelComboBox.h"

#include "OvQComboBox.h"
#include "OvQLabel.h"

#include <QFontMetrics>
#include <QIcon>
#include <QLineEdit>

OvQLabelComboBox::OvQLabelComboBox(const QString &labelText, QWidget *parent, const char *name,
                                   bool isHorizontal)
  : OvQHBox(isHorizontal, parent, name, Qt::WindowFlags())
{
  build(labelText, false);
}

OvQLabelComboBox::OvQLabelComboBox(const QString &labelText, bool isReadWrite, QWidget *parent,
                                   const char *name, bool isHorizontal)
  : OvQHBox(isHorizontal, parent, name, Qt::WindowFlags())
{
  build(labelText, isReadWrite);
}

void OvQLabelComboBox::build(const QString &labelText, bool isReadWrite)
{
  // A right-to-left application needs nothing here: Qt mirrors a left-to-right
  // row, so the label ends up on the right.
  myLabelWidget = new OvQLabel(labelText, this, "lbl");
  myComboBox = new OvQComboBox(isReadWrite, this, "cb");
  myLabelWidget->setBuddy(myComboBox);
  // getSpacing() is virtual, but during construction this class's own version runs, so a subclass
  // override has no say in this gap.
  setSpacing(getSpacing());
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  adjustSize();
}

OvQLabelComboBox::~OvQLabelComboBox()
{
  // Deleting a child takes it out of its parent's list, so the base destructor does not delete it
  // again.
  delete myComboBox;
  delete myLabelWidget;
}

void OvQLabelComboBox::insertPixmapItem(const QString &fileName, const QString &relPathName)
{
  myComboBox->insertPixmapItem(fileName, relPathName);
}

void OvQLabelComboBox::insertPixmapItem(const QString &fileName, const QString &relPathName,
                                        const QString &text)
{
  myComboBox->insertPixmapItem(fileName, relPathName, text);
}

void OvQLabelComboBox::setCurrentItem(int index)
{
  myComboBox->setCurrentIndex(index);
}

void OvQLabelComboBox::setCurrentText(const QString &text)
{
  myComboBox->setCurrentText(text);
}

void OvQLabelComboBox::setLineEdit(QLineEdit *lineEdit)
{
  // QComboBox takes ownership of the line edit and deletes the one it had.
  myComboBox->setLineEdit(lineEdit);
}

int OvQLabelComboBox::getSpacing() const
{
  return QFontMetrics(font()).horizontalAdvance(tr(" "));
}

int OvQLabelComboBox::insertIndex(int index) const
{
  // With 3 items, -1 and 7 both give 3, which appends, while 0 to 3 stay as they are.
  return (index < 0 || index > myComboBox->count()) ? myComboBox->count() : index;
}

void OvQLabelComboBox::insertItem(const QString &text, int index)
{
  myComboBox->insertItem(insertIndex(index), text);
}

void OvQLabelComboBox::insertItem(const QPixmap &pixmap, int index)
{
  // The item has an icon but an empty text, so text() gives an empty string for it.
  myComboBox->insertItem(insertIndex(index), QIcon(pixmap), QString());
}

void OvQLabelComboBox::insertItem(const QPixmap &pixmap, const QString &text, int index)
{
  myComboBox->insertItem(insertIndex(index), QIcon(pixmap), text);
}

void OvQLabelComboBox::removeItem(int index)
{
  myComboBox->removeItem(index);
}

int OvQLabelComboBox::currentItem() const
{
  return myComboBox->currentIndex();
}

QString OvQLabelComboBox::currentText() const
{
  return myComboBox->currentText();
}

QString OvQLabelComboBox::text(int index) const
{
  return myComboBox->itemText(index);
}

QLineEdit *OvQLabelComboBox::lineEdit() const
{
  // Null while the combo box is not editable.
  return myComboBox->lineEdit();
}

bool OvQLabelComboBox::editable() const
{
  return myComboBox->isEditable();
}

void OvQLabelComboBox::setEditable(bool isEditable)
{
  // Turning editing off discards the line edit, so a pointer got from lineEdit() must not be kept
  // across this call.
  myComboBox->setEditable(isEditable);
}
