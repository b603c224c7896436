/*
 * Tags an action with an int, so that one slot can serve many actions and tell them apart by the
 * number. Each constructor ends in connectOwnSignals(), which routes QAction's own signals to the
 * two handlers, and these emit them again with the int added.
 */
#include "OvQActionPlusInt.h"

OvQActionPlusInt::OvQActionPlusInt(int value, QObject *parent, const char *name)
  : OvQAction(parent, name), myInt(value)
{
  connectOwnSignals();
}

OvQActionPlusInt::OvQActionPlusInt(int value, const QString &menuText,
                                   const QKeySequence &accel, QObject *parent,
                                   const char *name)
  : OvQAction(menuText, accel, parent, name), myInt(value)
{
  connectOwnSignals();
}

OvQActionPlusInt::OvQActionPlusInt(int value, const QIcon &iconSet, const QString &menuText,
                                   const QKeySequence &accel, QObject *parent,
                                   const char *name)
  : OvQAction(iconSet, menuText, accel, parent, name), myInt(value)
{
  connectOwnSignals();
}

void OvQActionPlusInt::connectOwnSignals()
{
  // A click that flips a checkable action sends toggled before triggered, so listeners get
  // toggled(bool, int) ahead of activated(int).
  connect(this, &QAction::triggered, this, &OvQActionPlusInt::handleActivated);
  connect(this, qOverload<bool>(&QAction::toggled), this, &OvQActionPlusInt::handleToggled);
}

int OvQActionPlusInt::getInt() const { return myInt; }

void OvQActionPlusInt::handleActivated() { emit activated(myInt); }

void OvQActionPlusInt::handleToggled(bool isOn) { emit toggled(isOn, myInt); }
