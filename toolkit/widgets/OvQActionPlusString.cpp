/*
 * Tags an action with a string that its signals carry along. The constructors wire QAction's
 * triggered and toggled to the two handlers, which read the string at the moment they run, so a
 * string replaced through activate() also shows in later clicks and toggles.
 */
#include "OvQActionPlusString.h"

OvQActionPlusString::OvQActionPlusString(const QString &string, QObject *parent, const char *name)
  : OvQAction(parent, name), myString(string)
{
  connectOwnSignals();
}

OvQActionPlusString::OvQActionPlusString(const QString &string, const QString &menuText,
                                         const QKeySequence &accel, QObject *parent,
                                         const char *name)
  : OvQAction(menuText, accel, parent, name), myString(string)
{
  connectOwnSignals();
}

OvQActionPlusString::OvQActionPlusString(const QString &string, const QIcon &iconSet,
                                         const QString &menuText, const QKeySequence &accel,
                                         QObject *parent, const char *name)
  : OvQAction(iconSet, menuText, accel, parent, name), myString(string)
{
  connectOwnSignals();
}

void OvQActionPlusString::connectOwnSignals()
{
  connect(this, &QAction::triggered, this, &OvQActionPlusString::handleActivated);
  connect(this, qOverload<bool>(&QAction::toggled), this, &OvQActionPlusString::handleToggled);
}

QString OvQActionPlusString::getString() const { return myString; }

void OvQActionPlusString::activate(const QString &string)
{
  // Stored before trigger(), which runs handleActivated() before it returns; the other way round,
  // activated() would report the previous string. On a checkable action trigger() also flips the
  // state.
  myString = string;
  trigger();
}

void OvQActionPlusString::handleActivated() { emit activated(myString); }

void OvQActionPlusString::handleToggled(bool isOn) { emit toggled(isOn, myString); }
