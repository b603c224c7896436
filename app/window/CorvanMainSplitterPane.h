#ifndef CORVANMAINSPLITTERPANE_H
#define CORVANMAINSPLITTERPANE_H

#include "OvQHBox.h"
#include "OvQHasModifiableRobotId.h"

#include <QList>
#include <QString>

class CorvanMainWindowUserPrefs;
class QFrame;

/// The base of the main window's panes (robots, routes and schedule, audio
/// and video, map, delivery): what the window and the View menu need to
/// identify, caption, switch, focus and save a pane without knowing its kind.
///
/// A pane is a column of widgets. It keeps the robot it shows and the
/// main-window preferences (not owned), and follows two of their flags: the
/// details and custom-details tables, which only the map pane has. Both
/// remembered flags start true, so the first handleMainWindowPrefsChanged()
/// turns both tables off unless the user had turned them on. The window
/// calls it once right after making the pane.
///
/// Call order the window keeps: construction; handleMainWindowPrefsChanged();
/// setRobotId() on every change of the current robot; setInitialFocus() on
/// the first show; saveState() whenever the window saves its layout.
/// GUI thread only.
class CorvanMainSplitterPane : public OvQVBox, public OvQHasModifiableRobotId
{
  Q_OBJECT

public:
  /// With isFollowCurrentRobot the pane is a robot-id listener of the
  /// environment: setRobotId() follows the current robot from its next
  /// change on. With preferences, their prefsChanged() reaches
  /// handleMainWindowPrefsChanged(); the constructor does not call it.
  CorvanMainSplitterPane(int robotId, CorvanMainWindowUserPrefs *mainWindowPrefs, QWidget *parent,
                         const char *name = nullptr, Qt::WindowFlags flags = Qt::WindowFlags(),
                         bool isFollowCurrentRobot = true);
  ~CorvanMainSplitterPane() override;

  /// The pane id, 0 to CorvanMainWindow::PANE_COUNT - 1.
  virtual int paneId() const = 0;
  /// The text of the pane's View menu entry, with its accelerator mark.
  virtual QString caption() const = 0;
  /// The icon folder and file of that entry, under the icon directory.
  virtual QString iconDir() const = 0;
  virtual QString iconFile() const = 0;

  int robotId() const override;
  /// Whether the pane has anything to show for its robot.
  virtual bool isAvailable() const;
  /// Writes the pane's own layout (splitter sizes and the like) into the
  /// main-window preferences; nothing here.
  virtual void saveState();

  /// Not owned; may be null.
  virtual CorvanMainWindowUserPrefs *mainWindowPrefs() const;

public slots:
  /// Switches the pane to another robot.
  void setRobotId(int robotId) override = 0;
  /// Gives the keyboard focus to the pane's natural first widget.
  virtual void setInitialFocus() = 0;
  /// Follows the details flags of the preferences: calls updateDetails() and
  /// updateCustomDetails() for the flags that changed since the last call.
  virtual void handleMainWindowPrefsChanged();

protected:
  /// Shows or hides the pane's details table; nothing here.
  virtual void updateDetails(bool isVisible);
  /// Shows or hides the pane's custom details table; nothing here.
  virtual void updateCustomDetails(bool isVisible);
  /// A sunken horizontal line as the pane's next row; owned by the pane.
  virtual QFrame *createSeparator();
  /// Called by a pane's saveState() with its name and its splitter sizes;
  /// nothing here.
  virtual void logSplitterSizes(const QString &callerName, const QList<int> &sizes);

  int myRobotId;
  CorvanMainWindowUserPrefs *myMainWindowPrefs; // not owned
  bool myIsDetailsVisible = true;
  bool myIsCustomVisible = true;
};

#endif // CORVANMAINSPLITTERPANE_H
