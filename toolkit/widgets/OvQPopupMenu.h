#ifndef OVQPOPUPMENU_H
#define OVQPOPUPMENU_H

#include <QMenu>
#include <QObject>
#include <QPointer>

/// A popup menu that carries the object on whose behalf it is shown (the
/// line edit whose context menu it is, for example); the menu itself never
/// reads it. GUI thread only.
class OvQPopupMenu : public QMenu
{
  Q_OBJECT

public:
  explicit OvQPopupMenu(QWidget *parent = nullptr, const char *name = nullptr);

  /// Not owned; null once the object is gone.
  virtual QObject *getAssociatedObject();
  virtual void setAssociatedObject(QObject *object);

public slots:
  /// Nothing here; menus with named icons reload them.
  virtual void refreshPixmaps();

protected:
  QPointer<QObject> myAssociatedObject;
};

#endif // OVQPOPUPMENU_H
