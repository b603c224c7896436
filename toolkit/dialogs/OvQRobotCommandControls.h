#ifndef OVQROBOTCOMMANDCONTROLS_H
#define OVQROBOTCOMMANDCONTROLS_H

#include "OvQComboBox.h"
#include "OvQHasModifiableRobotId.h"

#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QStringList>

class QWidget;

/// Builds and drives the two combo boxes with which the operator sends one
/// of a robot server's custom commands: one lists the command names the
/// robot's commander carries, the other takes the command's text parameter
/// and keeps the last parameters sent.
///
/// The controls show nothing themselves. Their owner places the combo boxes
/// (asking for them before the first setRobotId()), adds a Send button that
/// calls handleSend() and follows isSendEnabledChanged(), and shows the text
/// of descriptionChanged(). Names, descriptions and parameters come from the
/// robot's server: the combo boxes show them as plain text, and so must the
/// owner. GUI thread only.
class OvQRobotCommandControls : public QObject, public OvQHasModifiableRobotId
{
  Q_OBJECT

public:
  /// How many parameters the parameter history keeps.
  static constexpr int PARAM_HISTORY_SIZE = 10;

  /// The pixmaps are shown before a command without and one with a
  /// parameter (a null pixmap shows the name alone); with isEmptyCommandShown
  /// the command list starts with an empty entry. The combo boxes become
  /// children of the parent when it is a widget.
  OvQRobotCommandControls(QObject *parent, const QPixmap &commandPixmap,
                          const QPixmap &paramCommandPixmap, bool isEmptyCommandShown = false,
                          const char *name = nullptr);
  ~OvQRobotCommandControls() override;

  /// The read-only box of command names, made on the first call.
  virtual OvQComboBox *getCommandCombo();
  /// The editable box of the parameter, made on the first call.
  virtual OvQComboBox *getParamCombo();
  int robotId() const override;

  /// The parameters sent, newest first.
  QStringList paramHistory() const { return myParamHistory; }
  /// The Send state last announced.
  bool isSendEnabled() const { return myIsSendEnabled; }

public slots:
  /// Refills the command list from the robot's commander, keeping the
  /// command chosen where the robot offers it and choosing none where it
  /// does not; without a commander, or for robot 0, both combo boxes are
  /// disabled.
  void setRobotId(int robotId) override;
  /// Sends the chosen command, with its parameter when the parameter box is
  /// enabled, through the robot's commander; a command that does not go
  /// out is reported in a warning box.
  virtual void handleSend();
  /// Brings the parameter box, the description and the Send state in line
  /// with the texts of the two boxes.
  virtual void handleCombo();

public:
  /// The controls' parent when it is a widget; else null.
  virtual QWidget *getParentWidget();

signals:
  void descriptionChanged(const QString &description);
  void isSendEnabledChanged(bool isEnabled);

private:
  // Makes the text the parameter box's current text without reporting it.
  void showParam(const QString &text);
  // Tells the operator that the command did not go out, and why when the
  // robot's server does not offer it.
  void reportNotSent(const QString &command);

  int myRobotId;
  bool myIsEmptyCommandShown;
  QPixmap myCommandPixmaps[2];
  // Owned by the parent widget, which may delete them first.
  QPointer<OvQComboBox> myCommandCombo;
  QPointer<OvQComboBox> myParamCombo;
  bool myIsSendEnabled;
  QString myLastCommand;
  QString myLastParam;
  QStringList myParamHistory;
  /// The command the operator chose last (empty: none), or the one shown
  /// first; kept through every robot change.
  QString myChosenCommand;
  bool myHasChosenCommand;
  /// Set by a refill that shows a command: its description goes out again,
  /// the new robot's.
  bool myIsDescriptionStale;
};

#endif // OVQROBOTCOMMANDCONTROLS_H
