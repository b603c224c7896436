#ifndef OVQCAMERABOX_H
#define OVQCAMERABOX_H

#include <QPointer>
#include <QWidget>

class OvQCameraData;
class OvQDataVisibleEventFilter;
class OvQLineEdit;

/// A read-out of where a camera points: its pan, tilt and zoom in three
/// read-only fields, one decimal each ("12.3").
///
/// Disabled and empty until the camera data is initialized; then it follows
/// every change while it is shown, and is disabled and empty again when the
/// data is destroyed or detached. Orientation 0 lays the three out in one
/// row, any other value in three rows. The data is not owned. GUI thread
/// only; the values are read through the data's locked getters.
class OvQCameraBox : public QWidget
{
  Q_OBJECT

public:
  OvQCameraBox(OvQCameraData *cameraData, QWidget *parent = nullptr, const char *name = nullptr,
               Qt::WindowFlags flags = Qt::WindowFlags(), int orientation = 1);
  ~OvQCameraBox() override;

  /// Null once the data is gone.
  virtual OvQCameraData *cameraData();
  /// Null detaches: the box is emptied and disabled.
  virtual void setCameraData(OvQCameraData *cameraData);

public slots:
  virtual void handleInitialized();
  virtual void handleDataChanged();
  virtual void handleDataDestroyed();
  /// Empties the three fields.
  virtual void clear();

protected:
  /// Builds the box; run by the constructor.
  virtual void init(OvQCameraData *cameraData);

  QPointer<OvQCameraData> myCameraData;
  /// Made on the first data; a child of the box.
  OvQDataVisibleEventFilter *myVisibleFilter;
  int myOrientation;
  OvQLineEdit *myPanEdit;
  OvQLineEdit *myTiltEdit;
  OvQLineEdit *myZoomEdit;
};

#endif // OVQCAMERABOX_H
