/*
 * Names the menu and holds the associated object in a QPointer, which turns null when that object
 * is destroyed.
 */
#include "OvQPopupMenu.h"

OvQPopupMenu::OvQPopupMenu(QWidget *parent, const char *name) : QMenu(parent)
{
  setObjectName(QString::fromLatin1(name));
}

QObject *OvQPopupMenu::getAssociatedObject() { return myAssociatedObject; }

void OvQPopupMenu::setAssociatedObject(QObject *object) { myAssociatedObject = object; }

void OvQPopupMenu::refreshPixmaps() {}
