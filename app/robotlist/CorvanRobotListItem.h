#ifndef CORVANROBOTLISTITEM_H
#define CORVANROBOTLISTITEM_H

#include "OvQHasRobotId.h"

#include <QColor>
#include <QPointer>
#include <QString>
#include <QWidget>

class CorvanRobotList;
class CorvanStatusComm;
class CorvanStatusIdleProcessing;
class CorvanStatusRobotTemperature;
class CorvanStatusRobotVoltage;
class CorvanStatusSafeDrive;
class OvQDockingStatusData;
class OvQHBox;
class OvQMessageMgr;
class OvQRobotData;
class OvQRobotStatusData;
class QGridLayout;
class QLabel;

/// One robot's entry in the robot list: its name in bold (in the selection
/// colours, with a small robot beside it, while it is the current robot),
/// its status text with the time left of a timed wait, its mode text and a
/// row of status indicators (link, battery, temperature, safe drive,
/// idle-time processing). Which of the last three lines show is the list's
/// choice of display fields (STATUS, MODE, ICONS; DETAILS adds the battery
/// and temperature numbers).
///
/// The item reads its robot's data when the list asks (refreshData(), ten
/// times a second); it does not follow the data's change notices, except
/// for the status data's wait, motors and localization signals, the docking
/// data once shown, and the message managers, which decide whether the
/// robot needs the operator's attention. Such an item turns orange: it
/// blinks three times with the list's flashOn()/flashOff() beat and then
/// stays orange until the condition clears or the robot becomes current. The
/// main window's multi-robot preferences choose which conditions count.
///
/// The list makes the item (parent: the list) and keeps it in one row. The
/// toolkit's data objects are held by guarded pointers. GUI thread only.
class CorvanRobotListItem : public QWidget, public OvQHasRobotId
{
  Q_OBJECT

public:
  /// Display field bits.
  enum DisplayField
  {
    FIELD_STATUS = 1,
    FIELD_MODE = 2,
    FIELD_ICONS = 4,
    FIELD_DETAILS = 8
  };

  /// How often the orange colour comes and goes before it stays: three
  /// times on and off, and on for good at the sixth step.
  static constexpr int FLASH_STEPS = 6;

  /// Without a toolkit for the robot nothing is built (an assertion line).
  CorvanRobotListItem(int robotId, CorvanRobotList *list, int displayFields);
  ~CorvanRobotListItem() override;

  int robotId() const override;
  /// The robot's name, by which the list sorts its rows.
  virtual QString getSortKey() const;
  virtual bool isCurrent() const;

  /// The orange of an item that needs attention.
  QColor flashColor() const { return myFlashColor; }
  /// Whether the item is in its attention state (blinking or orange).
  bool isFlash() const { return myIsFlash; }
  /// Whether the orange colour is shown now.
  bool isFlashOn() const { return myIsFlashOn; }
  /// The background colour the item shows now.
  QColor backgroundColor() const;

  /// Sets the item's background and passes it on to the status and mode
  /// lines, the indicator row and every indicator, then refreshes the name's
  /// colours.
  virtual void setPaletteBackgroundColor(const QColor &color);

  // The widgets it is made of, for their owner and for tests.
  QLabel *nameLabel() const { return myNameLabel; }
  QLabel *iconLabel() const { return myIconLabel; }
  QLabel *statusLabel() const { return myStatusLabel; }
  QLabel *modeLabel() const { return myModeLabel; }
  QWidget *statusBox() const;
  CorvanStatusRobotVoltage *voltageIndicator() const { return myVoltage; }
  CorvanStatusRobotTemperature *temperatureIndicator() const { return myTemperature; }
  CorvanStatusIdleProcessing *idleProcessingIndicator() const { return myIdleProcessing; }

public slots:
  /// Reads the robot data into the texts and refreshes every indicator.
  virtual void refreshData();
  virtual void setCurrent(bool isCurrent);
  virtual void startFlash();
  virtual void stopFlash();
  virtual void flashOn();
  virtual void flashOff();
  virtual void setDisplayFields(int fields);
  virtual void handleRobotDataInitialized();
  virtual void handleRobotDataChanged();
  virtual void refreshRobotData();
  virtual void handleStatusDataInitialized();
  virtual void handleWaitStarted(int statusType, int value);
  virtual void handleWaitComplete(int statusType, int value);
  virtual void handleWaitRemainingChanged(int seconds);
  virtual void handleMotorsStateChanged(int state);
  virtual void handleLocalizationStateChanged(int state);
  virtual void handleDockingStatusDataInitialized();
  virtual void handleDockingStatusDataChanged();
  virtual void handleMessagePending(int robotId, int messageId);
  virtual void handleMessageClosed(int robotId, int messageId);
  virtual void handleMainMessagePending(int robotId);
  virtual void handleMultiRobotPrefsChanged();

public:
  /// Blinks (blink true) or turns orange at once when a condition asks for
  /// attention; nothing for the current robot.
  virtual void updateAttention(bool isBlinking);
  /// Ends the attention state once no condition asks for it.
  virtual void checkAttentionCleared();
  /// Repaints the name's colours (the list calls it when its focus changes).
  virtual void repaintColors();

protected:
  virtual void refreshColors();
  virtual void refreshStatusText();
  /// Whether any condition switched on in the multi-robot preferences holds.
  virtual bool isAttentionNeeded();

  void showEvent(QShowEvent *event) override;
  void focusInEvent(QFocusEvent *event) override;
  void focusOutEvent(QFocusEvent *event) override;

private:
  /// The first show's look at the robot's state (the main window exists).
  void evaluateOnFirstShow();
  /// The status data's wait, motors and localization state, as at the first
  /// show.
  void evaluateStatusData();
  /// The colour of the list behind the item.
  QColor parentBackgroundColor() const;
  static void setWidgetBackground(QWidget *widget, const QColor &color);

  QPointer<CorvanRobotList> myList;
  const int myRobotId;
  QString myName;
  QGridLayout *myLayout;
  OvQHBox *myNameBox;
  QLabel *myNameLabel;
  QLabel *myIconLabel;
  QLabel *myStatusLabel;
  QLabel *myModeLabel;
  OvQHBox *myStatusBox;
  CorvanStatusComm *myComm;
  CorvanStatusRobotVoltage *myVoltage;
  CorvanStatusRobotTemperature *myTemperature; // null when the robot reports none
  CorvanStatusSafeDrive *mySafeDrive;
  CorvanStatusIdleProcessing *myIdleProcessing; // null when the server offers no such status
  QPointer<OvQRobotData> myRobotDataPtr;
  QPointer<OvQRobotStatusData> myRobotStatusDataPtr;
  QPointer<OvQDockingStatusData> myDockingStatusDataPtr;
  QPointer<OvQMessageMgr> myMessageMgrPtr;
  int myWaitRemaining;
  bool myIsCurrent;
  bool myIsFlash;
  bool myIsFlashOn;
  bool myIsShown;
  bool myIsMotorsDisabled;
  bool myIsLost;
  bool myIsDockingShutdown;
  bool myIsPaused;
  int myFlashCount;
  QColor myFlashColor;
  QColor myBackgroundColor;
};

#endif // CORVANROBOTLISTITEM_H
