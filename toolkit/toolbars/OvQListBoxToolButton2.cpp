/*
 * Fixes a list entry's bar pointer and button index at construction and only reads them back,
 * never dereferencing the pointer, so null is accepted here and callers test for it.
 */
#include "OvQListBoxToolButton2.h"

OvQListBoxToolButton2::OvQListBoxToolButton2(const QPixmap &pixmap, const QString &text,
                                             OvQHasToolButtons *toolButtons, int buttonIndex)
  : OvQListBoxPixmap(pixmap, text), myToolButtons(toolButtons), myButtonIndex(buttonIndex)
{
}

OvQListBoxToolButton2::~OvQListBoxToolButton2() = default;

OvQHasToolButtons *OvQListBoxToolButton2::getToolButtons() const
{
  return myToolButtons;
}

int OvQListBoxToolButton2::getButtonIndex() const
{
  return myButtonIndex;
}
