/*
 * Tracks the owner of the arrow keys through focus notices and explicit calls, which meet in
 * setCurrentMode(), where the mode is changed and announced. Registered ids and widgets sit in two
 * lists matched by index, so an entry must be added to or removed from both together. Registering
 * or forgetting a widget leaves the mode alone.
 */
#include "OvQArrowKeys.h"

#include "OvQAssert.h"
#include "OvQEnv.h"
#include "OvQSystemEventFunctorImpl.h"

#include <QCoreApplication>
#include <QtDebug>

namespace {
OvQArrowKeys *ourArrowKeys = nullptr;
}

OvQArrowKeys *OvQArrowKeys::getIt()
{
  if (ourArrowKeys == nullptr)
  {
    ourArrowKeys = new OvQArrowKeys(true);
    qAddPostRoutine(&OvQArrowKeys::deleteIt);
  }
  return ourArrowKeys;
}

bool OvQArrowKeys::isCreated()
{
  return ourArrowKeys != nullptr;
}

void OvQArrowKeys::deleteIt()
{
  OvQArrowKeys *arrowKeys = ourArrowKeys;
  // Cleared first, so isCreated() is already false while the destructor runs.
  ourArrowKeys = nullptr;
  delete arrowKeys;
}

OvQArrowKeys::OvQArrowKeys(bool isFollowingCurrentRobot)
  : QObject(nullptr),
    myCurrentMode(NO_MODE),
    myRobotId(0)
{
  if (isFollowingCurrentRobot)
    OvQEnv::getIt()->addRobotIdListener(this, nullptr);
}

OvQArrowKeys::~OvQArrowKeys()
{
  qDebug("OvQArrowKeys::~OvQArrowKeys()");
}

int OvQArrowKeys::getCurrentMode()
{
  return myCurrentMode;
}

QWidget *OvQArrowKeys::getWidget(int id)
{
  const int index = indexOf(id);
  return index >= 0 ? myWidgets.at(index).data() : nullptr;
}

bool OvQArrowKeys::addArrowKeyWidget(int id, OvQSystemEventFunctorImpl *widget)
{
  if (widget == nullptr)
    return false;
  QWidget *asWidget = dynamic_cast<QWidget *>(widget);
  if (asWidget == nullptr)
    return false;
  if (indexOf(id) >= 0)
  {
    qDebug("OvQArrowKeys::addArrowKeyWidget already added for %i", id);
    return false;
  }
  // QWidget has no focusChanged signal, so this connection goes by name and is resolved at run
  // time from the widget's actual class.
  connect(asWidget, SIGNAL(focusChanged(bool)), this, SLOT(handleFocusChanged(bool)));
  connect(asWidget, &QObject::destroyed, this, &OvQArrowKeys::handleWidgetDestroyed);
  myIds.append(id);
  myWidgets.append(QPointer<QWidget>(asWidget));
  return true;
}

bool OvQArrowKeys::removeArrowKeyWidget(int id)
{
  const int index = indexOf(id);
  if (index < 0)
  {
    qDebug("OvQArrowKeys::removeArrowKeyWidget failed %i", id);
    return false;
  }
  if (!myWidgets.at(index).isNull())
    disconnect(myWidgets.at(index).data(), nullptr, this, nullptr);
  myIds.removeAt(index);
  myWidgets.removeAt(index);
  return true;
}

int OvQArrowKeys::robotId() const
{
  return myRobotId;
}

void OvQArrowKeys::setCurrentMode(int mode)
{
  setCurrentMode(mode, true);
}

void OvQArrowKeys::setCurrentMode(int mode, bool giveFocus)
{
  if (mode == myCurrentMode)
    return;
  if (mode != NO_MODE)
  {
    QWidget *w = getWidget(mode);
    if (!OVQ_ASSERT(w != NULL))
      return;
    if (giveFocus && !w->hasFocus())
    {
      // Focus notices can call back into this method before setFocus() returns. Going from mode 1
      // to 3, the loss by widget 1 announces 0, the gain by widget 3 announces 3, and the outer
      // call then finds 3 current and stops.
      w->setFocus();
      // The widget's focus notice may already have made the mode current
      // (and announced it); it is not announced twice.
      if (mode == myCurrentMode)
        return;
    }
  }
  // Stored before the signal, so a slot that asks getCurrentMode() gets the new mode.
  myCurrentMode = mode;
  emit modeChanged(mode);
}

void OvQArrowKeys::setRobotId(int robotId)
{
  myRobotId = robotId;
}

void OvQArrowKeys::handleFocusChanged(bool hasFocus)
{
  QWidget *w = qobject_cast<QWidget *>(sender());
  if (!OVQ_ASSERT(w != NULL))
    return;
  const int index = myWidgets.indexOf(QPointer<QWidget>(w));
  if (index < 0)
    return;
  const int id = myIds.at(index);
  // A loss of focus counts only from the owner: if mode 3 is already current, a late loss from
  // widget 1 changes nothing.
  if (id == myCurrentMode)
  {
    if (!hasFocus)
      setCurrentMode(NO_MODE, true);
  }
  else if (hasFocus)
  {
    setCurrentMode(id, true);
  }
}

void OvQArrowKeys::handleWidgetDestroyed(QObject *object)
{
  // The guarded pointer may already be null while the widget's QObject part
  // announces its end; either way the entry goes.
  for (int i = myWidgets.size() - 1; i >= 0; --i)
  {
    const QPointer<QWidget> &widget = myWidgets.at(i);
    if (widget.isNull() || static_cast<QObject *>(widget.data()) == object)
    {
      // Going from the end keeps the indexes still to be visited valid after a removal.
      myIds.removeAt(i);
      myWidgets.removeAt(i);
    }
  }
}

int OvQArrowKeys::indexOf(int id) const
{
  return myIds.indexOf(id);
}
