/*
 * Builds actions in one fixed sequence: fetch the icon, construct the action with an empty
 * shortcut, then let finishAction() set its properties and make the connection. The creation
 * functions differ in the action class, in whether an "on" image is requested, in the toggle
 * choice and in the signal they connect. Nothing is remembered here: a second call with the same
 * key makes a second action, so the caller must keep the pointer it gets.
 */
#include "OvQActionSet.h"

#include "OvQAction.h"
#include "OvQActionPlusInt.h"
#include "OvQActionPlusString.h"
#include "OvQEnv.h"

#include <QByteArray>
#include <QIcon>
#include <QKeySequence>

OvQActionSet::OvQActionSet(QObject *parent)
  : QObject(parent)
{
}

OvQActionSet::~OvQActionSet() = default;

QObject *OvQActionSet::actionParent()
{
  // Read at each creation, so moving the set to another parent affects only actions made
  // afterwards.
  return parent() != nullptr ? parent() : this;
}

void OvQActionSet::finishAction(OvQAction *action, const QString &toolTip, ToggleChoice toggle,
                                const QString &key, const char *signal, const char *slot)
{
  action->setToolTip(toolTip);
  if (toggle != DEFAULT_TOGGLE)
    action->setToggleAction(toggle == TOGGLE);
  action->setKey(key);
  // Connected last, so signals the setters above might emit do not reach the slot. Both names are
  // looked up at run time in the meta-objects of the actual classes, which is how a signal of a
  // derived action and a slot of a derived set are found; a misspelt name gives only a run-time
  // warning.
  if (slot != nullptr)
    connect(action, signal, this, slot);
}

OvQAction *OvQActionSet::createAction(const QString &iconFile, const QString &iconFolder,
                                      const QString &menuText, const QString &toolTip,
                                      const char *slot, const QString &key)
{
  const QIcon icon = OvQEnv::getIt()->getIconSet(iconFile, iconFolder, false);
  // Holds the bytes that constData() points to until the constructor returns. Characters outside
  // Latin-1 are lost in this name, while setKey() gets the full key.
  const QByteArray name = key.toLatin1();
  OvQAction *action = new OvQAction(icon, menuText, QKeySequence(), actionParent(), name.constData());
  finishAction(action, toolTip, NOT_TOGGLE, key, SIGNAL(triggered()), slot);
  return action;
}

OvQAction *OvQActionSet::createToggleAction(const QString &iconFile, const QString &iconFolder,
                                            const QString &menuText, const QString &toolTip,
                                            const char *slot, const QString &key)
{
  const QIcon icon = OvQEnv::getIt()->getIconSet(iconFile, iconFolder, true);
  const QByteArray name = key.toLatin1();
  OvQAction *action = new OvQAction(icon, menuText, QKeySequence(), actionParent(), name.constData());
  finishAction(action, toolTip, TOGGLE, key, SIGNAL(toggled(bool)), slot);
  return action;
}

OvQActionPlusString *OvQActionSet::createActionPlusString(const QString &string, const QString &iconFile,
                                                          const QString &iconFolder,
                                                          const QString &menuText,
                                                          const QString &toolTip, const char *slot,
                                                          const QString &key)
{
  // Asks for the "on" image as well, although the toggle property is left as the class sets it.
  const QIcon icon = OvQEnv::getIt()->getIconSet(iconFile, iconFolder, true);
  const QByteArray name = key.toLatin1();
  OvQActionPlusString *action =
      new OvQActionPlusString(string, icon, menuText, QKeySequence(), actionParent(), name.constData());
  finishAction(action, toolTip, DEFAULT_TOGGLE, key, SIGNAL(activated(const QString &)), slot);
  return action;
}

OvQActionPlusString *OvQActionSet::createToggleActionPlusString(const QString &string,
                                                                const QString &iconFile,
                                                                const QString &iconFolder,
                                                                const QString &menuText,
                                                                const QString &toolTip,
                                                                const char *slot, const QString &key)
{
  const QIcon icon = OvQEnv::getIt()->getIconSet(iconFile, iconFolder, true);
  const QByteArray name = key.toLatin1();
  OvQActionPlusString *action =
      new OvQActionPlusString(string, icon, menuText, QKeySequence(), actionParent(), name.constData());
  finishAction(action, toolTip, TOGGLE, key, SIGNAL(toggled(bool, const QString &)), slot);
  return action;
}

OvQActionPlusInt *OvQActionSet::createToggleActionPlusInt(int value, const QString &iconFile,
                                                          const QString &iconFolder,
                                                          const QString &menuText,
                                                          const QString &toolTip, const char *slot,
                                                          const QString &key)
{
  const QIcon icon = OvQEnv::getIt()->getIconSet(iconFile, iconFolder, true);
  const QByteArray name = key.toLatin1();
  OvQActionPlusInt *action =
      new OvQActionPlusInt(value, icon, menuText, QKeySequence(), actionParent(), name.constData());
  // A slot may take fewer arguments than the signal: one declared with just a bool still connects,
  // and the int is dropped.
  finishAction(action, toolTip, TOGGLE, key, SIGNAL(toggled(bool, int)), slot);
  return action;
}
