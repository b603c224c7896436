#ifndef OVQCLIENTROBOTPREFSBOX_H
#define OVQCLIENTROBOTPREFSBOX_H

#include "OvQUserPrefsBox.h"

class QGroupBox;
class OvQCheckBox;
class OvQClientRobotAdvancedPrefsBox;
class OvQClientRobotUserPrefs;
class OvQLabel;
class OvQLoginInfoBox;
class OvQPushButton;
class OvQRobotServerUserPrefs;
class OvQUserPrefsSingleDialog;

/// The communication page (tab "&Comm"): the robot server to connect to,
/// the switches "&TCP/IP only" and "Retr&y until connection established",
/// a notice while a switch differs from the value last shown or saved, and
/// an "&Advanced..." button that opens the request intervals page in a
/// dialog of its own, kept for later clicks. A server whose port is no TCP
/// port is refused (verifyInput()) and never stored.
///
/// The page edits a working copy of the program's client connection
/// preferences, those of the current robot's networked toolkit; the
/// advanced page edits that same working copy, and both reach the live
/// object only when this page is saved.
class OvQClientRobotPrefsBox : public OvQUserPrefsBox
{
  Q_OBJECT

public:
  /// With null prefs the page makes its own working copy (a child of the
  /// page) holding the live object's values, or the defaults without one.
  explicit OvQClientRobotPrefsBox(OvQClientRobotUserPrefs *prefs, QWidget *parent = nullptr,
                                  const char *name = nullptr);
  ~OvQClientRobotPrefsBox() override;

  QString getTabLabel() override;
  void setUserPrefs(OvQUserPrefs *prefs) override;
  virtual void setUserPrefs(OvQClientRobotUserPrefs *prefs);
  OvQUserPrefs *getAppUserPrefs() override;
  /// False while the server field names a port that is no TCP port
  /// (outside 1 to 65535); with showMessages a warning box says so,
  /// naming the text.
  bool verifyInput(bool showMessages = true) override;

public slots:
  void savePrefs() override;
  void resetPrefs() override;
  virtual void handleTcpOnlyToggled(bool isOn);
  virtual void handleRetryConnectToggled(bool isOn);
  virtual void handleAdvancedButtonClicked();

public:
  /// The working copy; null when it is not client connection preferences.
  virtual OvQClientRobotUserPrefs *getClientRobotUserPrefs();
  /// Shows the notice while the working copy differs from the saved values
  /// in a connection switch; empties it otherwise.
  virtual void updateRestartNotice();
  /// Fills the server field from the given robot server preferences (the
  /// environment's are shown otherwise); null is ignored.
  virtual void showServerPrefs(OvQRobotServerUserPrefs *prefs);

  /// For the owner's tests and layout.
  OvQCheckBox *tcpOnlyCheckBox() const { return myTcpOnlyCheckBox; }
  OvQCheckBox *retryConnectCheckBox() const { return myRetryConnectCheckBox; }
  OvQLabel *noticeLabel() const { return myNoticeLabel; }
  OvQPushButton *advancedButton() const { return myAdvancedButton; }
  OvQLoginInfoBox *loginInfoBox() const { return myLoginInfoBox; }
  /// Null until the first click of the advanced button.
  OvQClientRobotAdvancedPrefsBox *advancedBox() const { return myAdvancedBox; }
  OvQUserPrefsSingleDialog *advancedDialog() const { return myAdvancedDialog; }

  /// The notice text.
  static QString restartNoticeText();
  /// The live client connection preferences: those of the current robot's
  /// networked toolkit; null without a current robot or when its toolkit is
  /// not a networked one.
  static OvQClientRobotUserPrefs *findAppClientRobotUserPrefs();

protected:
  /// Keeps the notice's room in step with the notice label's width and font.
  bool eventFilter(QObject *watched, QEvent *event) override;
  /// Makes the notice label as tall as the whole notice is at that width.
  void reserveNoticeRoom(int width);

  OvQClientRobotUserPrefs *mySavedPrefs;
  OvQLoginInfoBox *myLoginInfoBox;
  OvQCheckBox *myTcpOnlyCheckBox;
  OvQCheckBox *myRetryConnectCheckBox;
  OvQLabel *myNoticeLabel;
  OvQPushButton *myAdvancedButton;
  OvQClientRobotAdvancedPrefsBox *myAdvancedBox;
  OvQUserPrefsSingleDialog *myAdvancedDialog;
  QGroupBox *myConnectionGroup;
};

#endif // OVQCLIENTROBOTPREFSBOX_H
