#ifndef OVQMAPCOORDITEMUPDATER_H
#define OVQMAPCOORDITEMUPDATER_H

#include <QObject>
#include <QPointer>

class OvQMapCoordItem;

/// Turns mouse positions into edits of the data subject behind a map item.
///
/// The mark-placing mouse handlers own one: a press asks the updater to put
/// the item at a world point, a drag to turn it towards the mouse. The
/// updater writes the item's subject, so the item follows through its
/// ordinary data-change path; sending anything to a robot is the handler's
/// business.
///
/// Both the item and the editor preferences are held by guarded pointers: an
/// updater whose item was destroyed sees none. Neither is owned. GUI thread
/// only.
class OvQMapCoordItemUpdater
{
public:
  /// Pixels the mouse must move away from the item's point before a drag
  /// sets a heading, by default.
  static constexpr int DEFAULT_HEADING_THRESHOLD = 3;

  OvQMapCoordItemUpdater();
  virtual ~OvQMapCoordItemUpdater();
  OvQMapCoordItemUpdater(const OvQMapCoordItemUpdater &) = delete;
  OvQMapCoordItemUpdater &operator=(const OvQMapCoordItemUpdater &) = delete;

  /// Puts the item at the world point.
  virtual void setPosition(double x, double y) = 0;
  /// Turns the item towards the world point; zoom is the view's pixels per
  /// world unit, which converts the heading threshold to world units.
  virtual void setHeadingTo(double x, double y, double zoom) = 0;
  /// Called when a gesture ends; does nothing here.
  virtual void finishEdit();

  /// The item to edit (an OvQMapCoordItem; anything else edits nothing).
  virtual void setMapItem(QObject *mapItem);
  /// The item, or null once it was destroyed.
  virtual QObject *mapItem();
  /// The item that draws: the item itself, or the drawing item of a proxy;
  /// null without an item.
  virtual OvQMapCoordItem *editedItem();
  /// The handler's item editor preferences, kept for the handler.
  virtual void setEditorPrefs(QObject *editorPrefs);
  virtual QObject *editorPrefs();
  virtual int headingThreshold();
  /// A negative distance logs the assertion "d >= 0" and stores 0.
  virtual void setHeadingThreshold(int d);

protected:
  QPointer<QObject> myMapItem;
  QPointer<QObject> myEditorPrefs;
  int myHeadingThreshold;
};

#endif // OVQMAPCOORDITEMUPDATER_H
