/*
 * Shows an integer in a table cell as a label and a slider sharing one box. While the slider
 * exists it holds the value: data() reads it, setData() moves it, and its valueChanged signal runs
 * handleValueChanged(), which marks the cell, informs the table and updates the label. The
 * pointers to the widgets are guarded, since the widgets can be destroyed before the item. An
 * event filter makes the cell current when its slider is used.
 */
#include "OvQTableSliderItem.h"

#include "OvQAssert.h"
#include "OvQHBox.h"
#include "OvQHeldButtonWatcher.h"
#include "OvQSlider.h"
#include "OvQTable.h"

#include <QEvent>
#include <QFontMetrics>
#include <QLabel>

OvQTableSliderItem::OvQTableSliderItem(QTableWidget *table, int value, int min, int max)
  : QObject(nullptr), OvQTableEditItem(table, Always), myValue(value), myMin(min), myMax(max)
{
  if (!OVQ_ASSERT(table != NULL))
    return;
  // The call is virtual, but during construction it runs this class's version, even for an object
  // of a subclass.
  createEditorBox();
}

OvQTableSliderItem::~OvQTableSliderItem() = default;

OvQSlider *OvQTableSliderItem::getSlider() const
{
  return mySlider;
}

QLabel *OvQTableSliderItem::getValueLabel() const
{
  return myValueLabel;
}

void OvQTableSliderItem::createEditorBox()
{
  QWidget *parent = viewport();
  if (parent == nullptr)
    return;
  auto *box = new OvQHBox(parent);
  box->setSpacing(6);
  box->setMargin(1);
  box->setAutoFillBackground(true);
  box->setBackgroundRole(QPalette::Base);
  box->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  myEditorBox = box;

  auto *label = new QLabel(QString::number(myValue), box);
  label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  label->setBackgroundRole(QPalette::Base);
  // Room for the largest value from the start, so with a maximum of 100 the slider does not shift
  // when 9 becomes 10.
  label->setMinimumWidth(QFontMetrics(label->font()).horizontalAdvance(QString::number(myMax)) + 2);
  myValueLabel = label;

  auto *slider = new OvQSlider(Qt::Horizontal, box);
  slider->setMinimum(myMin);
  slider->setMaximum(myMax);
  // A tenth of the range, rounded down: 0 to 255 pages by 25.
  slider->setPageStep((myMax - myMin) / 10);
  slider->setValue(myValue);
  slider->setBackgroundRole(QPalette::Base);
  slider->setTickPosition(QSlider::NoTicks);
  mySlider = slider;
  // Held on its groove the slider pages on, each page a new value (a camera
  // parameter, say); it stops once its release cannot come.
  (new OvQHeldButtonWatcher(box))->watch(slider);

  slider->installEventFilter(this);
  // Connected after the limits and the value are set, so that building the box does not mark the
  // cell modified.
  if (getTable() != nullptr)
    connect(slider, &QSlider::valueChanged, this, &OvQTableSliderItem::handleValueChanged);
  box->setFocusProxy(slider);
  box->adjustSize();
}

void OvQTableSliderItem::handleValueChanged()
{
  // Marked before the table emits, so a receiver finds the cell modified. It also reads the new
  // value, because data() asks the slider, while myValue and the label follow only afterwards.
  setModified(true);
  OvQTable *ovTable = getTable();
  if (ovTable != nullptr && tableWidget() != nullptr)
    ovTable->emitValueChanged(row(), column());
  if (!myValueLabel.isNull() && !mySlider.isNull()) {
    myValue = mySlider->value();
    myValueLabel->setText(QString::number(myValue));
  }
}

QWidget *OvQTableSliderItem::createEditor()
{
  // The same box serves every call; if it was destroyed, a new one starts from the last value kept
  // in myValue.
  if (myEditorBox.isNull())
    createEditorBox();
  return myEditorBox;
}

QVariant OvQTableSliderItem::data(int role) const
{
  if ((role == Qt::DisplayRole || role == Qt::EditRole) && !mySlider.isNull())
    return QString::number(mySlider->value());
  return OvQTableEditItem::data(role);
}

void OvQTableSliderItem::setData(int role, const QVariant &value)
{
  if (role == Qt::DecorationRole)
    return; // no pixmap
  if (role != Qt::DisplayRole && role != Qt::EditRole) {
    OvQTableEditItem::setData(role, value);
    return;
  }
  // Text such as "12.5" or an empty one fails to convert and leaves both slider and cell as they
  // were.
  bool ok = false;
  int number = value.toString().toInt(&ok, 10);
  if (!OVQ_ASSERT(ok))
    return;
  // The slider limits the number to its range: with a maximum of 100, setting 150 moves it to 100,
  // and data() then gives 100.
  if (!mySlider.isNull() && mySlider->value() != number)
    mySlider->setValue(number);
  OvQTableEditItem::setData(role, value);
}

void OvQTableSliderItem::setContentFromEditor(QWidget *widget)
{
  OvQSlider *slider = qobject_cast<OvQSlider *>(widget);
  if (slider != nullptr)
    setText(QString::number(slider->value()));
  else if (!mySlider.isNull() && widget == myEditorBox)
    setText(QString::number(mySlider->value()));
  else
    OvQTableEditItem::setContentFromEditor(widget);
}

QString OvQTableSliderItem::getEditorText() const
{
  return text();
}

QSize OvQTableSliderItem::sizeHint(const QSize &tableSize) const
{
  return myEditorBox.isNull() ? tableSize : myEditorBox->sizeHint();
}

bool OvQTableSliderItem::eventFilter(QObject *watched, QEvent *event)
{
  // Each path returns false, so the slider still handles the event itself; the filter only moves
  // the table's current cell along with it.
  if (event == nullptr || (event->type() != QEvent::MouseButtonPress && event->type() != QEvent::KeyPress &&
                           event->type() != QEvent::FocusIn))
    return false;
  if (mySlider.isNull() || watched != static_cast<QObject *>(mySlider.get()) || getTable() == nullptr)
    return false;
  QTableWidget *itemTable = table();
  if (tableWidget() != nullptr && (itemTable->currentRow() != row() || itemTable->currentColumn() != column()))
    itemTable->setCurrentCell(row(), column());
  return false;
}
