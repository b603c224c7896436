#ifndef OVQCAMERASLIDERBOX_H
#define OVQCAMERASLIDERBOX_H

#include "OvQFeedbackSliderBox.h"

#include <QPointer>
#include <QString>

class OvQCameraData;
class OvQDataVisibleEventFilter;
class OvQLineEdit;
class QSlider;

/// The camera control strip under a video window: pan, tilt and zoom
/// sliders, each with a step button at either end and a read-out of the
/// camera's reported value.
///
///   OvQCameraSliderBox *box = new OvQCameraSliderBox(cameraData, parent);
///   box->setDetailsVisible(false); // sliders only
///
/// Slider values are quarter units of the camera's values: pan 4·pan, tilt
/// -4·tilt (the tilt slider runs inverted so that up is left), zoom 4·zoom,
/// each truncated toward zero. Moving the pan or tilt slider sends an
/// absolute move (SET_CAMERA_ABSOLUTE); moving the zoom slider sends a
/// relative zoom step in percent of the zoom range (DRIVE_CAMERA) where the
/// camera offers it. The rows are built once, from the ranges of the camera
/// data given at construction; the zoom row exists only for a camera that
/// zooms. The sliders then take the ranges of whichever camera the box
/// shows, as its reports come, and a reported value outside a slider's
/// range stands at the nearer end.
///
/// The handle is the operator's value, the marker the reported one. The
/// handles follow the reported values until the operator moves a slider;
/// once the commander reports a camera command for this camera that this box
/// did not send (keys, mouse, joystick, tool bar), they follow again. While
/// the box writes reported values into its sliders its updating flag is set
/// and the value-changed slots send nothing, so that a report never goes
/// back to the camera as a command. The pan and tilt steps become finer the
/// further the camera is zoomed in.
///
/// The camera data is not owned and held in a guarded pointer; its changes
/// reach the box only while the box is shown. GUI thread only.
class OvQCameraSliderBox : public OvQFeedbackSliderBox
{
  Q_OBJECT

public:
  /// The row indexes of the sliders.
  enum
  {
    PAN_SLIDER = 0,
    TILT_SLIDER = 1,
    ZOOM_SLIDER = 2
  };

  /// Builds the rows from the camera data's ranges (none without data) and
  /// follows the data. The box stays disabled until the data is initialized.
  OvQCameraSliderBox(OvQCameraData *cameraData, QWidget *parent = nullptr, const char *name = nullptr,
                     Qt::WindowFlags flags = Qt::WindowFlags());
  ~OvQCameraSliderBox() override;

  /// The following-data flag, for every slider.
  bool isSliderValueUpdated(QSlider *slider) override;

  virtual OvQCameraData *cameraData();
  /// Follows another camera (null: none). A camera without known ranges
  /// leaves the box cleared.
  virtual void setCameraData(OvQCameraData *cameraData);
  /// Whether the value read-outs are shown.
  virtual bool isDetailsVisible();

public slots:
  /// Every row back to its minimum and disabled; empty read-outs.
  virtual void clear();
  virtual void setDetailsVisible(bool isVisible);
  virtual void handleInitialized();
  /// Reported camera state to the sliders and read-outs.
  virtual void handleDataChanged();
  virtual void handleDataDestroyed();
  /// An absolute move from the pan, tilt (or, without relative zoom, zoom)
  /// slider.
  virtual void handleSliderValueChanged(int value);
  /// A relative zoom step from the zoom slider.
  virtual void handleZoomSliderValueChanged(int value);
  /// The commander sent a camera command (id, camera name).
  virtual void handleCameraCommandSent(int commandId, const QString &cameraName);

protected:
  /// Adds the rows and read-outs for the camera's ranges.
  void createRows(OvQCameraData *cameraData);
  /// A read-only value field beside a row.
  OvQLineEdit *createReadOut(int row, const char *name);
  /// The zoom slider's position in camera units; 0 without a zoom row.
  double zoomSliderZoom();
  /// Gives the sliders the ranges of the camera data, where they differ
  /// and are not empty. Runs while the updating flag is set.
  void applyRanges(OvQCameraData *cameraData);
  /// Moves the row's marker (and its handle while following) to the value,
  /// held within the slider's range.
  void setRowFeedback(int row, int value);
  /// Whether the row was made (a camera without zoom has no zoom row, a box
  /// made without data none at all).
  bool hasRow(int index) const;

  bool myIsDetailsVisible = true;
  bool myIsFollowingData = true;
  bool myIsUpdating = false;
  int myRobotId = 0;
  /// Not owned.
  QPointer<OvQCameraData> myCameraData;
  /// A child of the box, made on the first data.
  OvQDataVisibleEventFilter *myVisibleFilter = nullptr;
  // Children of the box; null without rows.
  OvQLineEdit *myPanEdit = nullptr;
  OvQLineEdit *myTiltEdit = nullptr;
  OvQLineEdit *myZoomEdit = nullptr;
  /// The zoom at which the pan and tilt steps were last computed.
  double myLastStepZoom = -1;
  /// The zoom last sent from the zoom slider; -1 at start and after each
  /// reported change.
  double myLastZoomSliderValue = -1;
  /// Set when this box sends a camera command, cleared when the commander
  /// reports a camera command sent.
  bool myIsCommandPending = false;
};

#endif // OVQCAMERASLIDERBOX_H
