#ifndef OVQLOGININFOBOX_H
#define OVQLOGININFOBOX_H

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

class OvQComboBox;
class OvQLineEdit;
class OvQPushButton;
class OvQRobotServerUserPrefs;
class OvQUserNameUserPrefs;

/// The block of login fields that the start-up and login dialogs show: user
/// name, password (and a second one to verify it), the robot server or a
/// comma-separated list of servers, and a Connect button. A row mask
/// chooses the rows, which appear in the order of Row.
///
/// The user-name and server combo boxes are filled from the user's saved
/// histories; validators restrict what can be typed. The box reports edits
/// (userNameChanged, serverNameChanged), a wish to connect (the Connect
/// button or Return in a password field) and whether a connection can be
/// tried: as soon as the server text is not empty, and in the single-server
/// form only while it names one server (connectableChanged): a list read as
/// one server would lose its ports.
/// getServerCount/Host/Port parse the server text.
///
/// The password fields always hide their text, and the box never writes a
/// password to any log. GUI thread only.
class OvQLoginInfoBox : public QWidget
{
  Q_OBJECT

public:
  enum Row
  {
    ROW_USER_NAME = 1,
    ROW_PASSWORD = 2,
    ROW_VERIFY_PASSWORD = 4,
    ROW_SERVER = 8,
    ROW_CONNECT = 16
  };

  /// Either preferences may be null; the box does not own them. Labels are
  /// aligned with labelAlignment (and centred vertically).
  OvQLoginInfoBox(OvQUserNameUserPrefs *userNamePrefs, OvQRobotServerUserPrefs *serverPrefs,
                  QWidget *parent = nullptr, const char *name = nullptr,
                  Qt::WindowFlags flags = Qt::WindowFlags(),
                  Qt::Alignment labelAlignment = Qt::AlignLeft, int rowMask = ROW_SERVER,
                  bool isSingleServer = true);
  ~OvQLoginInfoBox() override;

  /// The user-name combo's current text; null without the row.
  virtual QString getUserName() const;
  /// The password field's text; null without the row.
  virtual QString getPassword() const;
  /// 1 with one server, else the number of servers listed.
  virtual int getServerCount() const;
  /// With one server the host of the server text, whatever the index; else
  /// the host of the index-th server, null outside the list.
  virtual QString getServerHost(int index) const;
  /// The same for the port; 7272 outside the list or without a port.
  virtual int getServerPort(int index) const;
  /// The server combo's current text; empty without the server row.
  virtual QString getServerText() const;
  /// True when both password fields exist, the password is not empty and
  /// the two are equal.
  virtual bool isPasswordVerified() const;
  virtual bool isConnectable() const;

  /// Refills the user-name combo: the current user name (even empty), then
  /// the history entries that are not empty, last to first. Null is ignored.
  virtual void loadUserNamePrefs(OvQUserNameUserPrefs *prefs);
  /// Refills the server combo: the current text when not empty, then the
  /// history entries that are not empty, first to last. Null is ignored.
  virtual void loadServerPrefs(OvQRobotServerUserPrefs *prefs);
  /// Refills the server combo for a box that connects one server: every
  /// server the current text and the history entries name, each on its own
  /// (a list's entries one by one, each with its own port), in that order,
  /// each once. Null is ignored.
  virtual void loadSingleServers(OvQRobotServerUserPrefs *prefs);
  /// Makes the text the server combo's current text.
  virtual void setSelectedRobotServer(const QString &text);
  /// Puts the focus on the password when a user name is known, else on the
  /// user name (or, without that row, on the server).
  virtual void setInitialFocus();

  /// Whether the server row takes one server rather than a comma-separated
  /// list.
  bool isSingleServer() const { return myIsSingleServer; }

  // The fields of the rows present; each null when its row is absent.
  OvQComboBox *userNameCombo() const { return myUserNameCombo; }
  OvQLineEdit *passwordEdit() const { return myPasswordEdit; }
  OvQLineEdit *verifyPasswordEdit() const { return myVerifyPasswordEdit; }
  OvQComboBox *serverCombo() const { return myServerCombo; }
  OvQPushButton *connectButton() const { return myConnectButton; }

public slots:
  /// Recomputes whether a connection can be tried.
  virtual void handleTextChanged(const QString &text);
  /// Empties both combo boxes and both password fields; not connectable.
  virtual void clear();
  virtual void clearPassword();

public:
  /// Sizes a combo box to its size hint within the box's width rules; the
  /// box's own combo boxes have one hint whatever they hold.
  virtual void adjustComboWidth(QWidget *widget);
  virtual void setConnectable(bool isConnectable);

signals:
  void userNameChanged(const QString &text);
  void serverNameChanged(const QString &text);
  void connectButtonClicked();
  void connectableChanged(bool isConnectable);

private:
  /// An editable combo box for a row, as wide whatever it holds.
  OvQComboBox *makeCombo(const char *name);
  OvQLineEdit *makePasswordEdit(const char *name);
  /// The entries of the server text, parsed once for each text: a fleet's
  /// list is read entry by entry, host and port, a thousand times over.
  const QStringList &serverList() const;

  QPointer<OvQUserNameUserPrefs> myUserNamePrefs;
  QPointer<OvQRobotServerUserPrefs> myServerPrefs;
  OvQComboBox *myUserNameCombo;       // child of the box
  OvQLineEdit *myPasswordEdit;        // child of the box
  OvQLineEdit *myVerifyPasswordEdit;  // child of the box
  OvQComboBox *myServerCombo;         // child of the box
  OvQPushButton *myConnectButton;     // child of the box
  bool myIsConnectable;
  bool myIsSingleServer;
  mutable QString myParsedServerText;
  mutable QStringList myParsedServers;
};

#endif // OVQLOGININFOBOX_H
