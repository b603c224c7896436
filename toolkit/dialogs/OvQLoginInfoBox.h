#ifndef OVQLOGININFOBOX_H
#define OVQLOGININFOBOX_H

#include <QPointer>
#include <QString>
#include <QWidget>

class QGridLayout;
class OvQComboBox;
class OvQRobotServerUserPrefs;
class OvQUserNameUserPrefs;

/// The block of login fields: a row mask chooses which rows are shown.
///
/// This form builds the robot server row (ROW_SERVER), the one the
/// communication preference page shows: an editable combo box filled from
/// the robot server preferences' current text and history. The user-name,
/// password and Connect rows come with the login dialogs that use them.
/// GUI thread only.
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

  /// Either preferences may be null; the box does not own them.
  OvQLoginInfoBox(OvQUserNameUserPrefs *userNamePrefs, OvQRobotServerUserPrefs *serverPrefs,
                  QWidget *parent = nullptr, const char *name = nullptr,
                  Qt::WindowFlags flags = Qt::WindowFlags(),
                  Qt::Alignment labelAlignment = Qt::AlignLeft, int rowMask = ROW_SERVER,
                  bool isSingleServer = true);
  ~OvQLoginInfoBox() override;

  /// The server combo's current text; empty without the server row.
  virtual QString getServerText() const;
  /// Refills the server combo: the current text when not empty, then the
  /// history entries that are not empty, first to last. Null is ignored.
  virtual void loadServerPrefs(OvQRobotServerUserPrefs *prefs);
  /// Makes the text the server combo's current text.
  virtual void setSelectedRobotServer(const QString &text);
  /// Whether the server row takes one server rather than a comma-separated
  /// list.
  bool isSingleServer() const { return myIsSingleServer; }
  /// The server combo; null without the server row.
  OvQComboBox *serverCombo() const { return myServerCombo; }

private:
  QPointer<OvQUserNameUserPrefs> myUserNamePrefs;
  QPointer<OvQRobotServerUserPrefs> myServerPrefs;
  OvQComboBox *myServerCombo;
  bool myIsSingleServer;
};

#endif // OVQLOGININFOBOX_H
