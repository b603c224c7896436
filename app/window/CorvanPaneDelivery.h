#ifndef CORVANPANEDELIVERY_H
#define CORVANPANEDELIVERY_H

#include "CorvanMainSplitterPane.h"

#include <QHash>
#include <QPixmap>
#include <QPointer>
#include <QString>

class CorvanFixedHeightLabel;
class OvQDockingStatusData;
class OvQGoalListBox;
class OvQLabel;
class OvQMapData;
class OvQMessageBox;
class OvQPushButton;
class OvQVBox;
class OvQRobotStatusData;
class QScrollArea;

/// The main window's delivery pane (pane 4), for a person at a fixed station:
/// this station's pickup location is a goal of the robot's map (the
/// main-window preferences' location()); the person picks another goal as
/// the destination and calls the current robot, which comes here, is
/// loaded, carries the load there and is unloaded. The robot server runs the
/// delivery; the pane sends its three commands (Call 17, Change 18,
/// Cancel 19, each with the pickup location and the destination), shows the
/// delivery state the robot status data reports, answers the server's reply
/// to each request, and raises (and later closes) the notices that ask the
/// person here to load or unload the robot, playing the delivery sound.
///
///   pane.handleMainWindowPrefsChanged();   // reads the location
///   OvQEnv::getIt()->setCurrentRobotId(id); // the pane follows
///
/// The station's location is valid only while the map in use has a goal of
/// that name: it is checked whenever the preferences change and whenever a
/// map is bound or read again, so a stored location that the robot's map
/// lacks keeps Call disabled and raises the window's bad-location message.
///
/// A request of this pane: Call sets the pending flag (Call stays disabled
/// until the request ends); the server accepts it (the accepted flag) or
/// refuses it (a warning); the delivery states follow; Change and Cancel are
/// possible only while the pane's own request is pending and the state
/// allows; deliveryComplete() ends it.
///
/// The pane follows the current robot, and what it holds of a robot stays
/// that robot's: the request made of it (pending, accepted, its
/// destination) and the availability sound its refusal armed are kept per
/// robot, so a switch shows the robot switched to with its own request, and
/// a switch back shows the first one's again. The robot shown is the one
/// whose map notice, map and docking data reach the pane; a switch drops
/// those of the robot left. Every robot the pane has shown keeps speaking
/// to it through its status data, each notice once: the answer to a
/// request and the end of an accepted delivery update that robot's request
/// while another robot is shown (a refusal is told, naming the robot), and
/// a notice raised for a robot closes on that robot's own progress, never
/// on another's. A robot gone takes its request with it, with a word to the
/// operator when its call was still pending; a confirmed Change or Cancel
/// goes to the robot it was asked on, or nowhere with a word.
///
/// Names from the map and the robot server (goals, the robot's name, the
/// location) are shown as plain text. The data objects are not owned.
/// GUI thread only.
class CorvanPaneDelivery : public CorvanMainSplitterPane
{
  Q_OBJECT

public:
  /// The delivery states the robot status data reports.
  enum DeliveryState
  {
    STATE_IDLE = 0,
    STATE_PREPARING = 1,
    STATE_TO_PICKUP = 2,
    STATE_WAITING_FOR_PICKUP = 3,
    STATE_TO_DESTINATION = 4,
    STATE_WAITING_FOR_DELIVERY = 5,
    STATE_UNEXPECTED_MASK = 6,
    STATE_MISSING_MASK = 7,
    STATE_MASK_BUMPED = 8
  };
  /// Docking states of the docking status data that explain an idle robot.
  static constexpr int DOCKING_STATE_DOCKING = 1;
  static constexpr int DOCKING_STATE_DOCKED = 2;
  /// The delivery sound, under the icon directory.
  static const char *const SOUND_FILE;

  /// A null name gives "Delivery Pane". Follows the current robot from its
  /// next change on.
  CorvanPaneDelivery(int robotId, CorvanMainWindowUserPrefs *mainWindowPrefs, QWidget *parent = nullptr,
                     const char *name = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
  ~CorvanPaneDelivery() override;

  CorvanPaneDelivery(const CorvanPaneDelivery &) = delete;
  CorvanPaneDelivery &operator=(const CorvanPaneDelivery &) = delete;

  /// 4.
  int paneId() const override;
  /// "&Deliveries".
  QString caption() const override;
  QString iconDir() const override;
  QString iconFile() const override;

  /// The status label's text for the state, from the robot status data and
  /// the docking status data; empty for a state outside 0 to 8.
  QString statusText(int state) const;

  // The pane's parts and state, for the window and for tests.
  CorvanFixedHeightLabel *statusLabel() const { return myStatusLabel; }
  OvQLabel *destinationLabel() const { return myDestinationLabel; }
  OvQGoalListBox *goalListBox() const { return myGoalListBox; }
  OvQPushButton *callButton() const { return myCallButton; }
  OvQPushButton *changeButton() const { return myChangeButton; }
  OvQPushButton *cancelButton() const { return myCancelButton; }
  /// Null until first needed.
  OvQMessageBox *pickupBox() const { return myPickupBox; }
  OvQMessageBox *deliveryBox() const { return myDeliveryBox; }
  QString pickupLocation() const { return myPickupLocation; }
  /// The shown robot's request: its destination, and whether it is pending
  /// and accepted.
  QString destination() const { return shownRequest().destination; }
  /// The list entry that carries the destination marker; empty for none.
  QString currentDestination() const { return myCurrentDestination; }
  bool isLocationValid() const { return myIsLocationValid; }
  bool isRequestPending() const { return shownRequest().isPending; }
  bool isRequestAccepted() const { return shownRequest().isAccepted; }
  /// Whether the shown robot, once it refused a call as busy or low on
  /// battery, is announced with the sound when it is available again.
  bool isNotifyAvailable() const { return shownRequest().isNotifyAvailable; }
  /// The sound file played; empty when the platform plays no sounds or the
  /// file is missing.
  QString soundFile() const { return mySoundFile; }
  OvQMapData *mapData() const;

public slots:
  void setRobotId(int robotId) override;
  void setInitialFocus() override;
  virtual void setLocationValid(bool isValid);
  void handleMainWindowPrefsChanged() override;
  virtual void handleGoalHighlighted(int index);
  /// A double click or Return in the list: Call when it is enabled, else a
  /// beep.
  virtual void handleDestinationClicked();
  virtual void handleCallButtonClicked();
  virtual void handleChangeButtonClicked();
  virtual void handleCancelButtonClicked();
  virtual void handleGoalListBoxInitialized();
  virtual void handleMapDataLoaded(const QString &mapName, bool isReload);
  virtual void handleRobotRemovedFromMapData(const QString &mapName, int robotId);
  virtual void handleDeliveryStateChanged(int state);
  virtual void handleDeliveryComplete(bool isComplete);
  virtual void handleDeliveryRequestStatus(int command, int status);
  virtual void handleDockingStatusChanged();

protected:
  /// Moves the destination marker to the list entry of the goal name (any
  /// letter case); an empty name only takes it away.
  virtual void setCurrentDestination(const QString &goalName);
  virtual void updateCallButton();
  virtual void updateCallToolTip(bool isValid);
  /// Fits the list's height to its entries.
  void updateGoalListSize();
  void setPickupLocation(const QString &location, bool isValid);
  /// Holds the preferences' location against the goals of the bound map,
  /// once that map is in: a location that changed, or whose verdict changed,
  /// is applied, and one the map does not hold is reported to the main
  /// window (the missing-location or bad-location message). Runs when the
  /// preferences change, when map data is bound or read again, and when the
  /// goal list fills from it.
  void checkPickupLocation();

private:
  /// What the pane holds of one robot.
  struct Request
  {
    /// A call was sent to the robot and has not ended or been refused.
    bool isPending = false;
    /// The robot accepted the call.
    bool isAccepted = false;
    /// The destination of the call, or of the last change.
    QString destination;
    /// The robot refused a call as busy or low on battery: its next report
    /// of being available is announced with the sound.
    bool isNotifyAvailable = false;
  };

  /// The shown robot's request (a blank one when there is none).
  Request shownRequest() const { return myRequests.value(myRobotId); }
  void createWidgets();
  void createWhatsThis();
  /// Drops every connection from the bound robot's toolkit, docking and map
  /// data; its status data keeps speaking to the pane.
  void disconnectRobot();
  /// The robot's delivery notices reach the pane from now on, once each.
  void listenToDelivery(int robotId, OvQRobotStatusData *status);
  /// A robot gone takes its request with it; one still pending is told to
  /// the operator (a box that waits for no answer).
  void handleRobotToolkitShutdown(int robotId, const QString &robotName);
  /// Drops the requests and the status connections of robots that no
  /// longer have a toolkit.
  void forgetGoneRobots();
  /// Closes the pickup notice at state 4 and the delivery notice at state 0,
  /// when the robot raised them, whether it is shown or not.
  void closeFinishedNotices(int robotId, int state);
  /// The end of the robot's accepted delivery.
  void completeRequest(int robotId);
  /// The server's answer to a request of the robot; a robot not shown is
  /// answered only while its request is pending.
  void answerRequest(int robotId, int command, int status);
  /// The robot status data's current state, when there is status data.
  void rerunDeliveryState();
  /// Plays the delivery sound when there is one.
  void playSound();
  /// A notice box made on first use, shown without blocking, raised for the
  /// shown robot.
  void showNotice(OvQMessageBox *&box, int &boxRobotId, const QString &text);
  /// The warning of a refused request, with one "OK" button.
  void showWarning(const QString &text);

  QPointer<OvQMapData> myMapDataPtr;
  QPointer<OvQRobotStatusData> myRobotStatusPtr;
  QPointer<OvQDockingStatusData> myDockingStatusPtr;
  /// The toolkit whose map notice reaches the pane.
  QPointer<QObject> myToolkitPtr;
  bool myIsLocationValid = true;
  QScrollArea *myScrollArea = nullptr;           // children of the pane
  OvQVBox *myColumn = nullptr;                   // the scroll area's; holds the rest
  CorvanFixedHeightLabel *myStatusLabel = nullptr;
  OvQLabel *myDestinationLabel = nullptr;
  OvQGoalListBox *myGoalListBox = nullptr;
  OvQPushButton *myCallButton = nullptr;
  OvQPushButton *myChangeButton = nullptr;
  OvQPushButton *myCancelButton = nullptr;
  QString myPickupLocation;
  /// Per robot id.
  QHash<int, Request> myRequests;
  /// The status data whose delivery notices reach the pane, per robot id.
  QHash<int, QPointer<OvQRobotStatusData>> myHeardStatus;
  QPixmap myDestinationPixmap;
  QPixmap myBlankPixmap;
  QString myCurrentDestination;
  OvQMessageBox *myPickupBox = nullptr;   // child of the pane, made on first use
  OvQMessageBox *myDeliveryBox = nullptr; // child of the pane, made on first use
  /// The robots whose reports last raised each notice.
  int myPickupBoxRobotId = 0;
  int myDeliveryBoxRobotId = 0;
  QString mySoundFile;
};

#endif // CORVANPANEDELIVERY_H
