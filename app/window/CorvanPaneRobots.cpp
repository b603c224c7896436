/*
 * Builds the pane's widgets once, then mostly passes calls on to the robot list and the robot
 * action set. Column names travel from the preferences into the list at construction and back only
 * when saveState() is called. A change of current robot enters through setRobotId(), which updates
 * the list's mark and the button's enabled state. A stop click goes the other way, out through the
 * main window's action set, which is looked up on first need and then remembered.
 */
#include "CorvanPaneRobots.h"

#include "CorvanMainWindow.h"
#include "CorvanMainWindowUserPrefs.h"
#include "CorvanRobotList.h"
#include "CorvanRobotSummary.h"
#include "OvQActionsRobot.h"
#include "OvQAssert.h"
#include "OvQEnv.h"
#include "OvQHBox.h"
#include "OvQPushButton.h"
#include "OvQRobotCommander.h"
#include "OvQRobotCommands.h"
#include "OvQRobotToolkit.h"

#include <QStringList>

namespace {

/// The index of the robot action set among the main window's action sets.
const int ROBOT_ACTION_SET = 1;

} // namespace

CorvanPaneRobots::CorvanPaneRobots(int robotId, CorvanMainWindowUserPrefs *mainWindowPrefs, QWidget *parent,
                                   const char *name, Qt::WindowFlags flags)
  : CorvanMainSplitterPane(robotId, mainWindowPrefs, parent, name, flags, true),
    myRobotList(nullptr),
    myRobotSummary(nullptr),
    myButtonRow(nullptr),
    myStopAllButton(nullptr)
{
  const QStringList fields = mainWindowPrefs != nullptr ? mainWindowPrefs->robotListFields() : QStringList();

  myRobotList = new CorvanRobotList(fields, this, "robotList");
  myRobotSummary = new CorvanRobotSummary(this, "robotSummary");
  myButtonRow = new OvQHBox(this, "stopAllRow");
  myButtonRow->setMargin(3);

  // Asked once, here: a commander that gains a stop command later does not make the button appear.
  // Either command is enough. When neither is available the pointer stays null, which setRobotId()
  // has to allow for.
  OvQRobotCommander *commander = OvQRobotCommander::getIt(robotId);
  if (commander != nullptr && (commander->isCommandAvailable(OvQRobotCommands::STOP_ALL_ROBOTS) ||
                               commander->isCommandAvailable(OvQRobotCommands::STOP)))
  {
    myStopAllButton =
        new OvQPushButton(OvQEnv::getIt()->getIconSet(QStringLiteral("robot_stop_all.png"), QStringLiteral("robot/")),
                          tr("Stop All"), myButtonRow, "stopAllButton");
    myStopAllButton->setToolTip(tr("Stop ALL robots (Shift-Esc)"));
    myStopAllButton->setWhatsThis(
        tr("<p>Click this button, or the <b>Shift-Esc</b> key, to stop ALL robots.  </p>"));
    // A click does not give the button the keyboard focus: pressed while a
    // drive key repeats in the list or on the map, the focus would take the
    // key's next repeat, move on with it, and its leaving would cancel the
    // press, losing the click. Tab still reaches it, as does Shift-Esc.
    myStopAllButton->setFocusPolicy(Qt::TabFocus);
    // The connection is by name and resolved at run time, so renaming the slot or changing its
    // parameters still compiles but leaves the button dead.
    connect(myStopAllButton, SIGNAL(clicked()), this, SLOT(handleStopAllClicked()));
  }

  myRobotList->setWhatsThis(
      tr("<p align=center><b>Robot List</b></p>"
         "<p>This list shows all the connected robots.</p>"
         "<p>The selected item is the current robot: it is drawn in red on the map and "
         "receives every command.</p>"
         "<p>An item drawn with an orange, flashing background needs attention: the robot "
         "is lost or paused, or a message about it is waiting.</p>"
         "<p>To change the current robot, select another item, or use the <b>Pick Robot</b> "
         "button of the map tool bar.</p>"
         "<p>Right-click an item to open its popup menu; its <b>Show</b> submenu chooses the "
         "data fields displayed.</p>"));
}

// Qt deletes the child widgets with the pane. Nothing is stored here, so column changes are lost
// unless saveState() ran before.
CorvanPaneRobots::~CorvanPaneRobots() = default;

int CorvanPaneRobots::paneId() const
{
  return CorvanMainWindow::ROBOTS_PANE;
}

QString CorvanPaneRobots::caption() const
{
  return tr("&All Robots");
}

QString CorvanPaneRobots::iconDir() const
{
  return QString();
}

QString CorvanPaneRobots::iconFile() const
{
  return QString();
}

// Construction accepts null preferences, but saving needs them: without them this reports the
// failed check and stores nothing.
void CorvanPaneRobots::saveState()
{
  if (!OVQ_ASSERT(mainWindowPrefs() != NULL))
    return;
  if (!OVQ_ASSERT(myRobotList != NULL))
    return;
  mainWindowPrefs()->setRobotListFields(myRobotList->getDisplayFieldNames());
}

int CorvanPaneRobots::robotCount() const
{
  return myRobotList != nullptr ? myRobotList->rowCount() : 0;
}

int CorvanPaneRobots::robotIdAt(int row) const
{
  // With three rows, 0 to 2 reach the list, while -1 and 3 give the null id. A missing list counts
  // as zero rows, so it is never dereferenced below.
  if (row < 0 || row >= robotCount())
    return OvQ::NULL_ROBOT_ID;
  return myRobotList->robotIdAt(row);
}

void CorvanPaneRobots::setRobotActions(OvQActionsRobot *robotActions)
{
  if (!OVQ_ASSERT(myRobotList != NULL))
    return;
  myRobotList->setRobotActions(robotActions);
}

void CorvanPaneRobots::doPreRobotShutdown(int robotId)
{
  if (robotId != OvQEnv::getIt()->getCurrentRobotId())
    return;
  if (!OVQ_ASSERT(myRobotList != NULL))
    return;
  // The robot's name is read from its toolkit, so this must run while the toolkit is still
  // registered.
  OvQRobotToolkit *toolkit = OvQRobotToolkit::getIt(robotId);
  if (!OVQ_ASSERT(toolkit != NULL))
    return;
  myRobotList->handleRobotToolkitShutdown(robotId, toolkit->robotName());
}

void CorvanPaneRobots::setRobotId(int robotId)
{
  if (!OVQ_ASSERT(myRobotList != NULL))
    return;
  // Comes before the button test so that the list follows the robot even in a pane without Stop
  // All.
  myRobotList->setRobotId(robotId);
  if (myStopAllButton == nullptr)
    return;
  OvQRobotToolkit *toolkit = robotId != OvQ::NULL_ROBOT_ID ? OvQRobotToolkit::getIt(robotId) : nullptr;
  myStopAllButton->setEnabled(toolkit != nullptr && !toolkit->isCentralServer());
}

void CorvanPaneRobots::setInitialFocus()
{
  if (myRobotList != nullptr)
    myRobotList->setFocus();
}

void CorvanPaneRobots::handleStopAllClicked()
{
  // The guarded pointer turns null when the action set is destroyed, so a later click looks it up
  // again. A set of another type at that index casts to null and ends at the check below.
  if (myRobotActionsPtr.isNull())
  {
    CorvanMainWindow *window = CorvanMainWindow::findIt();
    if (window != nullptr)
      myRobotActionsPtr = qobject_cast<OvQActionsRobot *>(window->getActionSet(ROBOT_ACTION_SET));
  }
  if (!OVQ_ASSERT(myRobotActionsPtr))
    return;
  myRobotActionsPtr->handleStopAllRobots();
}

void CorvanPaneRobots::handleMainWindowPrefsChanged()
{
  OVQ_ASSERT((mainWindowPrefs() != NULL) && (myRobotList != NULL));
}
