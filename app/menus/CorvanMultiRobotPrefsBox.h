#ifndef CORVANMULTIROBOTPREFSBOX_H
#define CORVANMULTIROBOTPREFSBOX_H

#include "OvQUserPrefsBox.h"

#include <QList>
#include <QPointer>

class OvQCheckBox;
class OvQPushButton;
class CorvanMultiRobotUserPrefs;

/// The "&Multi-Robot" page of the preferences dialog: one check box for each
/// of the seven switches of CorvanMultiRobotUserPrefs (which conditions make
/// the robot list highlight a robot, and whether a lost robot behind a
/// central server is announced), with "Select All" and "Clear All" below.
///
/// Each box writes every click into the page's working copy at once; the
/// application's live object (CorvanMainWindow::multiRobotPrefs()) takes the
/// copy and saves it only when the dialog is accepted, and Cancel shows the
/// live values again. Binding a page to an object sets the boxes before it
/// connects them, so binding never writes into the object. GUI thread only.
class CorvanMultiRobotPrefsBox : public OvQUserPrefsBox
{
  Q_OBJECT

public:
  /// With null prefs the page edits a working copy of its own (parented to
  /// the page) filled from the live object when a main window exists.
  explicit CorvanMultiRobotPrefsBox(CorvanMultiRobotUserPrefs *prefs, QWidget *parent = nullptr,
                                    const char *name = nullptr);
  ~CorvanMultiRobotPrefsBox() override;

  QString getTabLabel() override;
  /// Binds to the object cast to CorvanMultiRobotUserPrefs (null for another
  /// class).
  void setUserPrefs(OvQUserPrefs *prefs) override;
  /// The main window's object; null when there is no main window.
  OvQUserPrefs *getAppUserPrefs() override;

  /// Shows the object's switches and lets the boxes write into it; a null
  /// object clears the boxes and disables the page.
  virtual void setMultiRobotUserPrefs(CorvanMultiRobotUserPrefs *prefs);

public slots:
  /// Turns every box on; the bound object follows.
  virtual void handleSelectAllClicked();
  /// Turns every box off; the bound object follows.
  virtual void handleClearAllClicked();

public:
  /// The bound object; null when none or of another class.
  virtual CorvanMultiRobotUserPrefs *getMultiRobotUserPrefs();

  /// The boxes top to bottom: pending robot message, pending application
  /// message, disconnected, lost, motors disabled, paused, docking shutdown.
  QList<OvQCheckBox *> checkBoxes() const { return myCheckBoxList; }
  OvQPushButton *selectAllButton() const { return mySelectAllButton; }
  OvQPushButton *clearAllButton() const { return myClearAllButton; }

protected:
  /// Sets every box on or off.
  void setAllChecked(bool isChecked);

  /// The boxes in the page's order; the boxes are Qt children of the page.
  QList<OvQCheckBox *> myCheckBoxList;
  /// The object the boxes write into; it may go away before the page.
  QPointer<CorvanMultiRobotUserPrefs> myConnectedPrefs;
  OvQPushButton *mySelectAllButton;
  OvQPushButton *myClearAllButton;
};

#endif // CORVANMULTIROBOTPREFSBOX_H
