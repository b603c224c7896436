/*
 * Shows a camera's pan, tilt and zoom on feedback sliders and turns slider moves into camera
 * commands. setCameraData ties the box to a data object and to its robot's commander;
 * handleInitialized then enables the rows, and handleDataChanged carries each report into ranges,
 * markers, steps and read-outs. myIsUpdating marks changes made by a report, so that the slider
 * slots do not send them back as commands. myIsFollowingData says whether the handles move with
 * the camera: an operator's move clears it, and handleCameraCommandSent decides whether it
 * returns.
 */
#include "OvQCameraSliderBox.h"

#include "OvQAssert.h"
#include "OvQCameraData.h"
#include "OvQDataVisibleEventFilter.h"
#include "OvQEnv.h"
#include "OvQFeedbackSlider.h"
#include "OvQLineEdit.h"
#include "OvQRobotCommander.h"
#include "OvQRobotCommands.h"

#include <QGridLayout>
#include <QtDebug>

#include <algorithm>
#include <cmath>

namespace {
const char *const ICON_FOLDER = "camera/";
constexpr int READ_OUT_COLUMN = 2;
constexpr int SPACER_COLUMN = 3;
constexpr int SPACER_WIDTH = 6;
constexpr int READ_OUT_CHARS = 5;
/// Slider values are quarters of the camera's units.
constexpr double SLIDER_UNITS = 4;
// The inverse of SLIDER_UNITS; change both together. A pan of 12.6 becomes slider value 50 and
// reads back as 12.5.
constexpr double UNITS_PER_STEP = 0.25;

QIcon cameraIcon(const char *fileName)
{
  return OvQEnv::getIt()->getIconSet(QString::fromLatin1(fileName), QString::fromLatin1(ICON_FOLDER));
}

/// A camera value as a slider value, truncated toward zero.
int toSlider(double value)
{
  return static_cast<int>(SLIDER_UNITS * value);
}

QString readOutText(double value)
{
  return QString("%1").arg(value, 0, 'f', 1);
}
} // namespace

OvQCameraSliderBox::OvQCameraSliderBox(OvQCameraData *cameraData, QWidget *parent, const char *name,
                                       Qt::WindowFlags flags)
  : OvQFeedbackSliderBox(1, parent, name, flags)
{
  // The rows must exist before setCameraData, which may run handleInitialized at once and fill
  // them.
  createRows(cameraData);
  adjustSize();
  setCameraData(cameraData);
}

OvQCameraSliderBox::~OvQCameraSliderBox() = default;

void OvQCameraSliderBox::createRows(OvQCameraData *cameraData)
{
  // The box stays disabled until handleInitialized. Without data it gets no rows at all, which is
  // why later code asks hasRow first.
  setEnabled(false);
  if (!OVQ_ASSERT(cameraData != NULL))
    return;

  const double minPan = cameraData->getMinPan();
  const double maxPan = cameraData->getMaxPan();
  const double minTilt = cameraData->getMinTilt();
  const double maxTilt = cameraData->getMaxTilt();
  const double minZoom = cameraData->getMinZoom();
  const double maxZoom = cameraData->getMaxZoom();

  myLayout->setColumnMinimumWidth(SPACER_COLUMN, SPACER_WIDTH);

  const int panIndex = addSlider(tr("Pan:"), cameraIcon("arrow_left.png"), cameraIcon("arrow_right.png"),
                                 tr("Left"), tr("Right"), toSlider(minPan), toSlider(maxPan), this,
                                 SLOT(handleSliderValueChanged(int)));
  // Rows are addressed by these constants everywhere else, so the order of the addSlider calls has
  // to match them.
  OVQ_ASSERT(panIndex == PAN_SLIDER);
  myPanEdit = createReadOut(panIndex, "PanReadOut");

  // The tilt slider runs inverted: up is on the left.
  const int tiltIndex = addSlider(tr("Tilt:"), cameraIcon("arrow_up.png"), cameraIcon("arrow_down.png"),
                                  tr("Up"), tr("Down"), toSlider(-maxTilt), toSlider(-minTilt), this,
                                  SLOT(handleSliderValueChanged(int)));
  OVQ_ASSERT(tiltIndex == TILT_SLIDER);
  myTiltEdit = createReadOut(tiltIndex, "TiltReadOut");

  // Decided once, at construction: a box made for a camera without zoom gets no zoom row later,
  // whatever data it is given.
  if (cameraData->isZoomAvailable())
  {
    const int zoomIndex = addSlider(tr("Zoom:"), cameraIcon("zoom_out.png"), cameraIcon("zoom_in.png"),
                                    tr("Out"), tr("In"), toSlider(minZoom), toSlider(maxZoom), this,
                                    SLOT(handleZoomSliderValueChanged(int)));
    OVQ_ASSERT(zoomIndex == ZOOM_SLIDER);
    // One twentieth and one eightieth of the slider's span.
    const double zoomRange = maxZoom - minZoom;
    if (OvQFeedbackSlider *zoomSlider = slider(zoomIndex))
    {
      // A zoom range of 100 spans 400 slider values and gets steps of 20 and 5. For small ranges
      // the lower limits of 2 and 1 keep the steps from being truncated to 0.
      zoomSlider->setPageStep(static_cast<int>(std::max(2.0, zoomRange / 5)));
      zoomSlider->setSingleStep(static_cast<int>(std::max(1.0, zoomRange / 20)));
    }
    myZoomEdit = createReadOut(zoomIndex, "ZoomReadOut");
  }
}

OvQLineEdit *OvQCameraSliderBox::createReadOut(int row, const char *name)
{
  if (!hasRow(row))
    return nullptr;
  OvQFeedbackSlider *rowSlider = slider(row);
  if (rowSlider == nullptr)
    return nullptr;
  int gridRow = 0;
  int gridColumn = 0;
  int rowSpan = 0;
  int columnSpan = 0;
  // The grid row is taken from the slider itself, so the read-out lands beside it without assuming
  // how the base class numbers its grid rows.
  myLayout->getItemPosition(myLayout->indexOf(rowSlider), &gridRow, &gridColumn, &rowSpan, &columnSpan);

  OvQLineEdit *readOut = new OvQLineEdit(this, name, READ_OUT_CHARS);
  readOut->setReadOnly(true);
  readOut->setFocusPolicy(Qt::NoFocus);
  myLayout->addWidget(readOut, gridRow, READ_OUT_COLUMN, Qt::AlignTop);
  if (!myIsDetailsVisible)
    readOut->hide();
  return readOut;
}

// One answer for all sliders: moving one handle stops the others from following as well.
bool OvQCameraSliderBox::isSliderValueUpdated(QSlider *)
{
  return myIsFollowingData;
}

OvQCameraData *OvQCameraSliderBox::cameraData()
{
  return myCameraData;
}

void OvQCameraSliderBox::setCameraData(OvQCameraData *cameraData)
{
  // The filter test matters for the first call: with null data both pointers are equal already,
  // and the box would otherwise return without its filter.
  if (cameraData == myCameraData.data() && myVisibleFilter != nullptr)
    return;

  // Has to come before myRobotId is overwritten, as the old id is what finds the old commander.
  if (OvQRobotCommander *previousCommander = OvQRobotCommander::getIt(myRobotId))
    disconnect(previousCommander, nullptr, this, nullptr);
  if (myCameraData != nullptr)
    disconnect(myCameraData, nullptr, this, nullptr);

  myCameraData = cameraData;
  if (myVisibleFilter == nullptr)
  {
    myVisibleFilter = new OvQDataVisibleEventFilter(this, cameraData, SLOT(handleDataChanged()));
    installEventFilter(myVisibleFilter);
  }
  else
  {
    // The one installed filter is pointed at the new data, so filters do not pile up as cameras
    // change.
    myVisibleFilter->setDataSubject(cameraData, SLOT(handleDataChanged()));
  }

  if (cameraData == nullptr || !cameraData->hasCameraInfo())
  {
    myRobotId = 0;
    clear();
    return;
  }

  myRobotId = cameraData->robotId();
  OvQRobotCommander *robotCommander = OvQRobotCommander::getIt(myRobotId);
  // The connection has to be unique: a second delivery of one command would find
  // myIsCommandPending already cleared and make the handles follow again right after the
  // operator's own move.
  if (OVQ_ASSERT(robotCommander != NULL))
    connect(robotCommander, SIGNAL(cameraCommandSent(int, const QString &)), this,
            SLOT(handleCameraCommandSent(int, const QString &)), Qt::UniqueConnection);

  if (cameraData->connectInitialized(this, SLOT(handleInitialized()), SLOT(handleDataDestroyed())))
    handleInitialized();
}

bool OvQCameraSliderBox::isDetailsVisible()
{
  return myIsDetailsVisible;
}

void OvQCameraSliderBox::setDetailsVisible(bool isVisible)
{
  if (isVisible == myIsDetailsVisible)
    return;
  myIsDetailsVisible = isVisible;
  for (OvQLineEdit *readOut : {myPanEdit, myTiltEdit, myZoomEdit})
  {
    if (readOut != nullptr)
      readOut->setVisible(isVisible);
  }
  // Minimum column widths hold even when the widgets in them are hidden, so they are set to 0 to
  // give the space back.
  if (isVisible)
  {
    myLayout->setColumnMinimumWidth(SPACER_COLUMN, SPACER_WIDTH);
  }
  else
  {
    myLayout->setColumnMinimumWidth(READ_OUT_COLUMN, 0);
    myLayout->setColumnMinimumWidth(SPACER_COLUMN, 0);
  }
  updateGeometry();
}

bool OvQCameraSliderBox::hasRow(int index) const
{
  return index >= 0 && index < mySliderInfo.count();
}

// Without a zoom row the result is 0, and that is the zoom an absolute command then carries.
double OvQCameraSliderBox::zoomSliderZoom()
{
  if (!hasRow(ZOOM_SLIDER))
    return 0;
  return slider(ZOOM_SLIDER)->value() * UNITS_PER_STEP;
}

void OvQCameraSliderBox::clear()
{
  // A camera without zoom (or a box made without data) lacks rows; those
  // are skipped.
  for (int index : {PAN_SLIDER, TILT_SLIDER, ZOOM_SLIDER})
  {
    if (!hasRow(index))
      continue;
    resetSlider(slider(index));
    // Undone row by row in handleInitialized, not by enabling the box.
    setSliderEnabled(index, false);
  }
  for (OvQLineEdit *readOut : {myPanEdit, myTiltEdit, myZoomEdit})
  {
    if (readOut != nullptr)
      readOut->clear();
  }
}

void OvQCameraSliderBox::handleInitialized()
{
  OvQCameraData *data = myCameraData;
  if (!OVQ_ASSERT(myCameraData != NULL))
    return;

  // The handles take the camera's position, whatever the operator did.
  const bool wasFollowingData = myIsFollowingData;
  // Set only for this one report, so that isSliderValueUpdated answers true while the markers are
  // placed; the earlier state is put back afterwards.
  myIsFollowingData = true;
  handleDataChanged();
  myIsFollowingData = wasFollowingData;

  setEnabled(true);
  const bool hasCameraInfo = data->hasCameraInfo();
  if (hasRow(PAN_SLIDER))
    setSliderEnabled(PAN_SLIDER, hasCameraInfo);
  if (hasRow(TILT_SLIDER))
    setSliderEnabled(TILT_SLIDER, hasCameraInfo);
  // The row may stem from the camera the box was made for, so the present camera is asked again.
  if (hasRow(ZOOM_SLIDER))
    setSliderEnabled(ZOOM_SLIDER, hasCameraInfo && data->isZoomAvailable());
}

void OvQCameraSliderBox::handleDataChanged()
{
  OvQCameraData *data = myCameraData;
  if (data == nullptr || !data->hasCameraInfo())
    return;

  const double pan = data->getPan();
  const double tilt = data->getTilt();
  const double zoom = data->getZoom();

  // New ranges and moved handles make the sliders signal a change. Until the flag is cleared, the
  // slider slots return without sending; otherwise each report could come back to the camera as a
  // command.
  myIsUpdating = true;
  // Ranges come first, because setRowFeedback clamps to the limits the slider has at that moment.
  applyRanges(data);
  setRowFeedback(PAN_SLIDER, toSlider(pan));
  // The sign is turned to match the inverted row: for tilts of -30 to 90 the slider runs from -360
  // to 120, and a tilt of 10 sits at -40.
  setRowFeedback(TILT_SLIDER, toSlider(-tilt));

  if (data->isZoomAvailable())
  {
    setRowFeedback(ZOOM_SLIDER, toSlider(zoom));
    const double minZoom = data->getMinZoom();
    const double maxZoom = data->getMaxZoom();
    // Steps are worked out only when the zoom differs from the last one used, or after applyRanges
    // has reset it. Equal limits would make the division below divide by zero.
    if (zoom != myLastStepZoom && maxZoom != minZoom)
    {
      // The further the camera is zoomed in, the finer the pan and tilt
      // steps.
      myLastStepZoom = zoom;
      const double zoomFraction = std::fabs(zoom / (maxZoom - minZoom));
      // A tenth of the span in slider values. A pan range of -180 to 180 gives 144 at zoom 0; at
      // zoom 50 of 0 to 100 it is halved to 72.
      double panPage = SLIDER_UNITS * (data->getMaxPan() - data->getMinPan()) / 10;
      double tiltPage = SLIDER_UNITS * (data->getMaxTilt() - data->getMinTilt()) / 10;
      // At full zoom the factor 1 - zoomFraction would be 0, so a tenth of the page is used: 144
      // becomes 14.4.
      if (zoomFraction == 1)
      {
        panPage /= 10;
        tiltPage /= 10;
      }
      else if (zoomFraction != 0)
      {
        panPage *= 1 - zoomFraction;
        tiltPage *= 1 - zoomFraction;
      }
      panPage = std::max(2.0, panPage);
      tiltPage = std::max(2.0, tiltPage);
      // About a fortieth of the page, rounded to a whole number and at least 1: a page of 144
      // gives floor(3.6 + 0.49) = 4, 72 gives 2 and 14.4 gives 1.
      const double panLine = std::max(1.0, std::floor(panPage / 40 + 0.49));
      const double tiltLine = std::max(1.0, std::floor(tiltPage / 40 + 0.49));
      if (hasRow(PAN_SLIDER))
      {
        slider(PAN_SLIDER)->setPageStep(static_cast<int>(panPage));
        slider(PAN_SLIDER)->setSingleStep(static_cast<int>(panLine));
      }
      if (hasRow(TILT_SLIDER))
      {
        slider(TILT_SLIDER)->setPageStep(static_cast<int>(tiltPage));
        slider(TILT_SLIDER)->setSingleStep(static_cast<int>(tiltLine));
      }
    }
  }
  else if (hasRow(ZOOM_SLIDER))
  {
    resetSlider(slider(ZOOM_SLIDER));
  }
  myIsUpdating = false;

  // The read-outs take the reported values, neither cut to quarters nor clamped to the slider's
  // range.
  if (myPanEdit != nullptr)
    myPanEdit->setText(readOutText(pan));
  if (myTiltEdit != nullptr)
    myTiltEdit->setText(readOutText(tilt));
  if (myZoomEdit != nullptr)
    myZoomEdit->setText(readOutText(zoom));
}

// Brings the sliders to the camera's current limits and leaves those that already match untouched.
// The caller must have set myIsUpdating, since a narrower range can move a handle and make it
// signal.
void OvQCameraSliderBox::applyRanges(OvQCameraData *cameraData)
{
  struct RowRange
  {
    int row;
    int minimum;
    int maximum;
  };
  const RowRange ranges[] = {
    {PAN_SLIDER, toSlider(cameraData->getMinPan()), toSlider(cameraData->getMaxPan())},
    {TILT_SLIDER, toSlider(-cameraData->getMaxTilt()), toSlider(-cameraData->getMinTilt())},
    {ZOOM_SLIDER, toSlider(cameraData->getMinZoom()), toSlider(cameraData->getMaxZoom())},
  };
  for (const RowRange &range : ranges)
  {
    if (!hasRow(range.row))
      continue;
    OvQFeedbackSlider *rowSlider = slider(range.row);
    // An axis that does not move (an empty range) keeps the scale it has:
    // a slider without a span has no place for its marker.
    if (rowSlider == nullptr || range.minimum == range.maximum ||
        (rowSlider->minimum() == range.minimum && rowSlider->maximum() == range.maximum))
      continue;
    rowSlider->setRange(range.minimum, range.maximum);
    if (range.row == ZOOM_SLIDER)
    {
      const double zoomRange = cameraData->getMaxZoom() - cameraData->getMinZoom();
      rowSlider->setPageStep(static_cast<int>(std::max(2.0, zoomRange / 5)));
      rowSlider->setSingleStep(static_cast<int>(std::max(1.0, zoomRange / 20)));
    }
    // The pan and tilt steps follow the new ranges at this report.
    myLastStepZoom = -1;
  }
}

// A missing row is skipped here, so callers need not check for it. With a range of -720 to 720, a
// reported pan of 181 arrives as 724 and is shown at 720.
void OvQCameraSliderBox::setRowFeedback(int row, int value)
{
  if (!hasRow(row))
    return;
  OvQFeedbackSlider *rowSlider = slider(row);
  if (rowSlider == nullptr)
    return;
  // A camera may report a position beyond the ranges it gave.
  setSliderFeedback(rowSlider, std::clamp(value, rowSlider->minimum(), rowSlider->maximum()));
}

void OvQCameraSliderBox::handleDataDestroyed()
{
  if (myCameraData == nullptr)
    return;
  qDebug("OvQCameraSliderBox::handleDataDestroyed() about to clear box");
  // Emptied before the rows are cleared; the slots that use the data test this pointer.
  myCameraData = nullptr;
  clear();
}

void OvQCameraSliderBox::handleSliderValueChanged(int)
{
  if (myIsUpdating)
    return;
  OvQRobotCommander *commander = OvQRobotCommander::getIt(myRobotId);
  if (!OVQ_ASSERT((commander != NULL) && (myCameraData != NULL)))
    return;
  if (!hasRow(PAN_SLIDER) || !hasRow(TILT_SLIDER))
    return;

  // Reports that arrive while the camera is still moving then leave the handles where the operator
  // put them.
  myIsFollowingData = false;
  const double pan = slider(PAN_SLIDER)->value() * UNITS_PER_STEP;
  // Reverses the sign turned in handleDataChanged: slider value -40 is a tilt of 10. The absolute
  // command carries all three axes, so each one is read from its slider whichever was moved.
  const double tilt = -slider(TILT_SLIDER)->value() * UNITS_PER_STEP;
  const double zoom = zoomSliderZoom();
  // Set before the send, because cameraCommandSent may be emitted within the call, and
  // handleCameraCommandSent tells this box's own command by the flag.
  myIsCommandPending = true;
  commander->sendCameraCommand(OvQRobotCommands::SET_CAMERA_ABSOLUTE, myCameraData->cameraName(), pan, tilt,
                               zoom);
}

void OvQCameraSliderBox::handleZoomSliderValueChanged(int value)
{
  if (myIsUpdating)
  {
    // -1 means no earlier step: after a report has moved the slider, the next step is measured
    // from the camera's reported zoom.
    myLastZoomSliderValue = -1;
    return;
  }
  OvQRobotCommander *commander = OvQRobotCommander::getIt(myRobotId);
  if (!OVQ_ASSERT((commander != NULL) && (myCameraData != NULL)))
    return;
  OvQCameraData *data = myCameraData;
  // Where the camera cannot be driven in relative steps, the move goes out as an absolute position
  // instead.
  if (!commander->isCameraCommandAvailable(OvQRobotCommands::DRIVE_CAMERA, data->cameraName()))
  {
    handleSliderValueChanged(value);
    return;
  }

  myIsFollowingData = false;
  const double newZoom = zoomSliderZoom();
  const double zoomRange = data->getMaxZoom() - data->getMinZoom();
  if (zoomRange == 0)
    return;
  // Further steps count from the last slider position sent, as the camera may not have got there
  // yet. With a range of 0 to 100 and a reported zoom of 20, moving to 25 sends 5, and going on to
  // 30 sends 5 again, not 10.
  const double previousZoom = myLastZoomSliderValue == -1 ? data->getZoom() : myLastZoomSliderValue;
  myIsCommandPending = true;
  // A step in percent of the zoom range.
  commander->sendCameraCommand(OvQRobotCommands::DRIVE_CAMERA, data->cameraName(), 0.0, 0.0,
                               (newZoom - previousZoom) * 100 / zoomRange);
  // Kept in the camera's zoom units, not in slider values, to match getZoom above.
  myLastZoomSliderValue = newZoom;
}

void OvQCameraSliderBox::handleCameraCommandSent(int, const QString &cameraName)
{
  if (myCameraData == nullptr || cameraName != myCameraData->cameraName())
    return;
  // After this box's own command the handles stay where the operator put
  // them; after anyone else's they follow the camera again.
  myIsFollowingData = !myIsCommandPending;
  // The mark covers a single command, so the next one for this camera counts as someone else's
  // unless a slider slot sets it again.
  myIsCommandPending = false;
}
