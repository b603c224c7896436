/*
 * Shows a camera's pan, tilt and zoom as text. Two routes feed the fields: a visibility filter
 * calls handleDataChanged() on changes, while connectInitialized() on the data reports its
 * initialization and destruction. init() builds the widgets first and then hands the data to
 * setCameraData(), which also serves later swaps of the camera.
 */
#include "OvQCameraBox.h"

#include "OvQCameraData.h"
#include "OvQDataVisibleEventFilter.h"
#include "OvQLabel.h"
#include "OvQLineEdit.h"

#include <QGridLayout>
#include <QString>

namespace {

const int FIELD_CHARACTERS = 7;
const int SPACER_WIDTH = 5;

QString oneDecimal(double value)
{
  // Fixed notation with one decimal, so 12.34 reads "12.3". The plain %1 marker keeps the decimal
  // point a dot whatever the locale.
  return QString("%1").arg(value, 0, 'f', 1);
}

} // namespace

OvQCameraBox::OvQCameraBox(OvQCameraData *cameraData, QWidget *parent, const char *name,
                           Qt::WindowFlags flags, int orientation)
  : QWidget(parent, flags),
    myVisibleFilter(nullptr),
    myOrientation(orientation),
    myPanEdit(nullptr),
    myTiltEdit(nullptr),
    myZoomEdit(nullptr)
{
  if (name != nullptr)
    setObjectName(QString::fromLatin1(name));
  // A virtual call from a constructor runs this class's init(), even when a subclass overrides it.
  init(cameraData);
}

OvQCameraBox::~OvQCameraBox() = default;

void OvQCameraBox::init(OvQCameraData *cameraData)
{
  // Has to come before setCameraData() below, which may enable the box at once.
  setEnabled(false);
  QGridLayout *grid = new QGridLayout(this);
  if (myOrientation == 0)
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  else
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  grid->setContentsMargins(5, 5, 5, 5);

  OvQLabel *panLabel = new OvQLabel(tr("Pan:"), this, "panLabel");
  OvQLabel *tiltLabel = new OvQLabel(tr("Tilt:"), this, "tiltLabel");
  OvQLabel *zoomLabel = new OvQLabel(tr("Zoom:"), this, "zoomLabel");
  for (OvQLabel *label : {panLabel, tiltLabel, zoomLabel})
    label->resize(label->sizeHint());

  myPanEdit = new OvQLineEdit(this, "panEdit", FIELD_CHARACTERS);
  myTiltEdit = new OvQLineEdit(this, "tiltEdit", FIELD_CHARACTERS);
  myZoomEdit = new OvQLineEdit(this, "zoomEdit", FIELD_CHARACTERS);
  for (OvQLineEdit *edit : {myPanEdit, myTiltEdit, myZoomEdit})
  {
    // Read-only alone would still let the fields take the focus by click or Tab.
    edit->setReadOnly(true);
    edit->setFocusPolicy(Qt::NoFocus);
  }

  if (myOrientation == 0)
  {
    grid->addWidget(panLabel, 0, 0);
    grid->addWidget(myPanEdit, 0, 1);
    // Columns 2 and 5 hold no widget, only the gap between one pair and the next, hence fields at
    // 1, 4 and 7.
    grid->setColumnMinimumWidth(2, SPACER_WIDTH);
    grid->addWidget(tiltLabel, 0, 3);
    grid->addWidget(myTiltEdit, 0, 4);
    grid->setColumnMinimumWidth(5, SPACER_WIDTH);
    grid->addWidget(zoomLabel, 0, 6);
    grid->addWidget(myZoomEdit, 0, 7);
  }
  else
  {
    grid->addWidget(panLabel, 0, 0);
    grid->addWidget(myPanEdit, 0, 1);
    grid->addWidget(tiltLabel, 1, 0);
    grid->addWidget(myTiltEdit, 1, 1);
    grid->addWidget(zoomLabel, 2, 0);
    grid->addWidget(myZoomEdit, 2, 1);
  }

  adjustSize();
  // Must stay last, because it can write to the three fields. With null data it returns at once:
  // the box stays disabled, its fields empty as made, and no filter exists yet.
  setCameraData(cameraData);
}

OvQCameraData *OvQCameraBox::cameraData()
{
  return myCameraData.data();
}

void OvQCameraBox::setCameraData(OvQCameraData *cameraData)
{
  // Also ends here for null after the data was destroyed; handleDataDestroyed() has emptied the
  // box by then.
  if (cameraData == myCameraData.data())
    return;
  // Otherwise the later destruction of the old data would detach and empty a box that already
  // shows the new one.
  if (!myCameraData.isNull())
    disconnect(myCameraData.data(), nullptr, this, nullptr);
  myCameraData = cameraData;

  // Changes reach the box only while it is shown.
  if (myVisibleFilter == nullptr)
  {
    myVisibleFilter = new OvQDataVisibleEventFilter(this, cameraData, SLOT(handleDataChanged()));
    installEventFilter(myVisibleFilter);
  }
  else
  {
    myVisibleFilter->setDataSubject(cameraData, SLOT(handleDataChanged()));
  }

  if (cameraData == nullptr)
  {
    clear();
    setEnabled(false);
    return;
  }
  // A true return means the values can be read now, so the slot is called directly; otherwise the
  // box waits for the signal.
  if (cameraData->connectInitialized(this, SLOT(handleInitialized()), SLOT(handleDataDestroyed())))
    handleInitialized();
}

void OvQCameraBox::handleInitialized()
{
  // Filled before it is enabled, so the box does not become active with empty fields.
  handleDataChanged();
  setEnabled(true);
}

void OvQCameraBox::handleDataChanged()
{
  if (myCameraData.isNull())
    return;
  myPanEdit->setText(oneDecimal(myCameraData->getPan()));
  myTiltEdit->setText(oneDecimal(myCameraData->getTilt()));
  myZoomEdit->setText(oneDecimal(myCameraData->getZoom()));
}

void OvQCameraBox::handleDataDestroyed()
{
  // The guarded pointer may already read null while destroyed() is emitted.
  qDebug("OvQCameraBox::handleDataDestroyed() about to clear box");
  // Set by hand, so that handleDataChanged() stops at its null test whether or not the pointer was
  // cleared already.
  myCameraData = nullptr;
  clear();
  setEnabled(false);
}

void OvQCameraBox::clear()
{
  myPanEdit->clear();
  myTiltEdit->clear();
  myZoomEdit->clear();
}
