#ifndef OVQROBOTBOX_H
#define OVQROBOTBOX_H

#include <QPointer>
#include <QString>
#include <QWidget>

class OvQLineEdit;
class OvQPopupMenu;
class OvQRobotData;
class OvQRobotStatusData;

/// A small read-only panel of a robot's live values: status (with the time
/// left of a wait, when asked), mode, position, heading, velocity and
/// battery. Each value sits in a read-only line edit whose context menu
/// copies that value ("Copy") or every row ("Copy All") to the clipboard.
/// The row mask chooses the rows; the options choose the heading's unit and
/// whether the status row follows the robot status data's waits.
///
/// The box follows one robot data subject (not owned; set with
/// setRobotData): it is disabled and empty until the data is initialized,
/// fills itself at every dataChanged(), and clears and disables itself when
/// the data is destroyed. The texts of the server go into the line edits as
/// they are. GUI thread only.
///
///   new OvQRobotBox(data, parent, "statusBox", {}, OvQRobotBox::ROW_STATUS,
///                   OvQRobotBox::OPTION_WAIT_STATUS, QString(), 5);
class OvQRobotBox : public QWidget
{
  Q_OBJECT

public:
  /// Bits of the row mask.
  enum Row
  {
    ROW_STATUS = 1,
    ROW_MODE = 2,
    /// X and Y, heading and velocity.
    ROW_POSITION = 4,
    ROW_VOLTAGE = 8
  };

  /// Bits of the options.
  enum Option
  {
    /// The heading in degrees ("%1 deg"); otherwise in radians ("%1 rad").
    OPTION_DEGREES = 1,
    /// The status row shows the time left of the robot's wait.
    OPTION_WAIT_STATUS = 2
  };

  /// A null status label text gives "Status:".
  OvQRobotBox(OvQRobotData *robotData, QWidget *parent = nullptr, const char *name = nullptr,
              Qt::WindowFlags flags = Qt::WindowFlags(), int rowMask = ROW_STATUS | ROW_MODE | ROW_POSITION,
              int options = 0, const QString &statusLabelText = QString(), int margin = 0);
  ~OvQRobotBox() override;

  virtual OvQRobotData *getRobotData();
  /// Follows another robot data (null: none); the same data again does
  /// nothing.
  virtual void setRobotData(OvQRobotData *robotData);

  // The value fields; each null when its row is absent.
  OvQLineEdit *statusEdit() const { return myStatusEdit; }
  OvQLineEdit *modeEdit() const { return myModeEdit; }
  OvQLineEdit *xEdit() const { return myXEdit; }
  OvQLineEdit *yEdit() const { return myYEdit; }
  OvQLineEdit *headingEdit() const { return myHeadingEdit; }
  OvQLineEdit *velocityEdit() const { return myVelocityEdit; }
  OvQLineEdit *voltageEdit() const { return myVoltageEdit; }
  /// The context menu of every value field.
  OvQPopupMenu *popupMenu() const { return myPopupMenu; }

public slots:
  virtual void handleInitialized();
  virtual void handleDataChanged();
  virtual void handleDataDestroyed();
  /// Empties every value field.
  virtual void clear();
  virtual void handleStatusInitialized();
  virtual void handleStatusDataDestroyed();
  virtual void handleWaitStarted(int statusType, int seconds);
  virtual void handleWaitComplete(int statusType, int seconds);
  virtual void handleWaitRemainingChanged(int seconds);
  /// Copies the value of the field the menu was opened on.
  virtual void handleCopyCurrent();
  /// Copies every row as "label<Tab>value" lines.
  virtual void handleCopyAll();
  virtual void updateStatusText();

protected:
  /// Connects the robot status data of the data's robot when the status row
  /// follows waits and the server reports either kind of wait.
  void followStatusData();
  /// Disconnects and forgets the status data.
  void dropStatusData();

  QPointer<OvQRobotData> myRobotData;         // not owned
  QPointer<OvQRobotStatusData> myRobotStatusData; // not owned
  /// Whether a robot data was set: a data deleted outright is null in the
  /// guarded pointer by the time it announces its destruction.
  bool myHasRobotData;
  /// Seconds left of the current wait; -1 before any status data, 0 when
  /// there is no wait.
  int myWaitRemaining;
  int myRowMask;
  int myOptions;
  QString myStatusLabelText;
  OvQLineEdit *myStatusEdit;
  OvQLineEdit *myModeEdit;
  OvQLineEdit *myXEdit;
  OvQLineEdit *myYEdit;
  OvQLineEdit *myHeadingEdit;
  OvQLineEdit *myVelocityEdit;
  OvQLineEdit *myVoltageEdit;
  QString myLastStatus;
  QString myLastMode;
  OvQPopupMenu *myPopupMenu; // child of the box
};

#endif // OVQROBOTBOX_H
