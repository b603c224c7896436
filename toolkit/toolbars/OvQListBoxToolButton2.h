#ifndef OVQLISTBOXTOOLBUTTON2_H
#define OVQLISTBOXTOOLBUTTON2_H

#include "OvQListBoxPixmap.h"

#include <QPixmap>
#include <QString>

class OvQHasToolButtons;

/// One entry of the tool bar customisation dialog: a button's pixmap and
/// text, remembering the bar that holds the button (not owned) and the
/// button's index there, so that the entry can be handed back to its bar
/// whichever list it ends up in.
class OvQListBoxToolButton2 : public OvQListBoxPixmap
{
public:
  OvQListBoxToolButton2(const QPixmap &pixmap, const QString &text, OvQHasToolButtons *toolButtons,
                        int buttonIndex);
  ~OvQListBoxToolButton2() override;

  /// The bar of the button; null when made without one.
  virtual OvQHasToolButtons *getToolButtons() const;
  virtual int getButtonIndex() const;

private:
  OvQHasToolButtons *myToolButtons;
  int myButtonIndex;
};

#endif // OVQLISTBOXTOOLBUTTON2_H
