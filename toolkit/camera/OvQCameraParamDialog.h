#ifndef OVQCAMERAPARAMDIALOG_H
#define OVQCAMERAPARAMDIALOG_H

#include "OvQHasCameraName.h"
#include "OvQHasModifiableRobotId.h"

#include <QDialog>
#include <QString>

class OvQCameraParamTable;
class OvQPushButton;
class OvQPushButtonBar;

/// The window around a camera's parameter table, with a Close button. The
/// camera tool bar makes it once, hidden, and shows it on every click of
/// its parameters button; Close only hides it. Following the current robot,
/// it shows the camera at the same position in the new robot's list of
/// cameras (none when that robot has fewer cameras). GUI thread only.
class OvQCameraParamDialog : public QDialog, public OvQHasModifiableRobotId, public OvQHasCameraName
{
  Q_OBJECT

public:
  /// Rows the initial height makes room for, at most.
  static constexpr int MAX_INITIAL_ROWS = 8;
  static constexpr int INITIAL_WIDTH = 300;

  OvQCameraParamDialog(int robotId, const QString &cameraName, QWidget *parent = nullptr,
                       const char *name = nullptr, bool isModal = false,
                       Qt::WindowFlags flags = Qt::WindowFlags(), bool isFollowingCurrentRobot = false);
  ~OvQCameraParamDialog() override;

  int robotId() const override;
  QString cameraName() override;

  /// The camera's position in its collection's list of names; -1 unknown.
  int cameraIndex() const { return myCameraIndex; }
  OvQCameraParamTable *table() const { return myTable; }
  OvQPushButton *closeButton() const { return myCloseButton; }

public slots:
  /// Re-targets the dialog to the camera at the same position of that
  /// robot; nothing when the id is unchanged.
  void setRobotId(int robotId) override;

protected:
  /// "<application> - <camera caption> Settings", or the application name
  /// without a caption.
  void updateCaption(const QString &cameraCaption, bool hasCollection);

  int myRobotId;
  int myCameraIndex;
  QString myCameraName;
  OvQCameraParamTable *myTable;
  OvQPushButton *myCloseButton;
  OvQPushButtonBar *myButtonBar;
};

#endif // OVQCAMERAPARAMDIALOG_H
