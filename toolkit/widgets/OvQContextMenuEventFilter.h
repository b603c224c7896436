#ifndef OVQCONTEXTMENUEVENTFILTER_H
#define OVQCONTEXTMENUEVENTFILTER_H

#include <QMenu>
#include <QObject>
#include <QPoint>
#include <QPointer>

/// Opens a popup menu when a chosen mouse button is released over a watched
/// object: at the mouse, or at a fixed point of the watched widget. The
/// owner installs the filter on the widgets it watches. The menu is not
/// owned; once it is deleted the filter swallows the release and shows
/// nothing.
class OvQContextMenuEventFilter : public QObject
{
  Q_OBJECT

public:
  /// watched null: every object the filter is installed on counts.
  OvQContextMenuEventFilter(QMenu *menu, QObject *watched, QObject *parent = nullptr);
  /// button: the button as a Qt 3 button number (Left 1, Right 2, Mid 4).
  OvQContextMenuEventFilter(bool isPosFixed, const QPoint &fixedPos, int button, QMenu *menu,
                            QObject *watched, QObject *parent = nullptr);
  ~OvQContextMenuEventFilter() override;

  bool eventFilter(QObject *object, QEvent *event) override;

  virtual void setDebug(bool isDebug);
  /// The object whose event opened the menu, while the menu is open.
  virtual QObject *getCurrentObject();

private:
  bool myIsPosFixed;
  QPoint myFixedPos;
  int myButton;
  QPointer<QMenu> myMenu;
  QObject *myWatched;
  bool myIsDebug;
  QObject *myCurrentObject;
};

#endif // OVQCONTEXTMENUEVENTFILTER_H
