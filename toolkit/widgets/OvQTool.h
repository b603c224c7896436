#ifndef OVQTOOL_H
#define OVQTOOL_H

#include <QPixmap>
#include <QString>

/// A widget placed in a tool bar in place of a tool button (a speed box, a
/// say box): the text that stands for it wherever a button's text label is
/// used (the name under which the user's choice to hide it is stored), and
/// the pixmap that stands for it in the customise dialog. Implemented by
/// QWidget subclasses.
class OvQTool
{
public:
  virtual ~OvQTool() = default;

  virtual QString getToolText() = 0;
  virtual QPixmap getToolPixmap() = 0;
};

#endif // OVQTOOL_H
