#ifndef OVQMAPCOORDITEM_H
#define OVQMAPCOORDITEM_H

#include "OvQMapItem.h"

#include <QPointer>
#include <QString>

class OvQCoordDataSubject;
class OvQMapItemUserPrefs;

/// The map item that shows one coordinate data subject with the look of one
/// map item preferences object. Every item that shows data on the map (poses,
/// goals, robots, rectangles, lines, polygons, labels) derives from it and
/// supplies clone(), updateFromSubject() and computeBoundingRect().
///
/// The item follows its subject: it waits for the subject's initialization,
/// then reads the subject's data and recomputes its geometry on every
/// dataChanged(), repainting the old and the new area. Items in layers 21 to
/// 99 (fast-changing robot data) batch those repaints through the map's
/// update timer; the others repaint at once and have the map recompute its
/// extent. An item that observes only when visible listens to dataChanged()
/// only while it is visible on a map with a visible view, so that the subject
/// can pause its producer while nobody looks.
///
/// Neither the subject nor the preferences are owned; both read as null once
/// deleted. A concrete item calls connectSubject() at the end of its own
/// constructor, once its fields exist. Items are made by clone() from the
/// prototypes of the prototype manager; a clone starts on no map and not
/// visible. Everything here runs on the GUI thread, where subjects emit their
/// signals.
class OvQMapCoordItem : public OvQMapItem
{
  Q_OBJECT

public:
  /// Connects the preferences and takes their first colour; does not connect
  /// the subject (see connectSubject()).
  OvQMapCoordItem(OvQCoordDataSubject *subject, OvQMapItemUserPrefs *prefs, OvQMap *map,
                  int layer, bool observesOnlyWhenVisible);
  ~OvQMapCoordItem() override;

  /// Also connects or disconnects dataChanged() for an item that observes
  /// only when visible.
  void setVisible(bool isVisible) override;

  /// The subject; null without one or once it was destroyed.
  virtual OvQCoordDataSubject *subject();
  /// The item that draws: the item itself (a proxy's is its drawing clone).
  virtual OvQMapCoordItem *realItem();
  /// A subject with a name or a description.
  virtual bool hasToolTipText();
  /// hasToolTipText(); items override it to suppress tool tips.
  virtual bool wantsToolTip();
  /// The subject's name and description and up to 20 of its parameters; built
  /// once per data change.
  virtual QString toolTipText();
  /// Null when the item has none or they were deleted.
  virtual OvQMapItemUserPrefs *userPrefs();
  /// Follows the new preferences and applies them; null is refused.
  virtual void setUserPrefs(OvQMapItemUserPrefs *prefs);
  /// A new item of the concrete class for the subject (a copy of this item's
  /// subject when null), on no map and not visible; null when the subject
  /// does not suit the class. The caller owns it.
  virtual OvQMapCoordItem *clone(OvQCoordDataSubject *subject) = 0;
  /// Draws the item's symbol centred on the world point, size world units
  /// (pixelSize screen pixels) across; the prototype manager draws legend
  /// pixmaps with it. The base draws nothing.
  virtual void drawShape(const OvQ::DoublePoint &point, double size, int pixelSize,
                         QPainter *painter, int detailLevel);
  virtual bool observesOnlyWhenVisible();
  /// The area the item shows, labels included; the map's content extent.
  virtual OvQ::DoubleRect extentRect(OvQMapView *view);

public slots:
  /// The subject became initialized: reads it and, unless the item observes
  /// only when visible, starts listening to dataChanged().
  virtual void handleDataInitialized();
  /// Reads the subject again and repaints the old and the new area.
  virtual void handleDataChanged();
  /// Forgets the subject; the item keeps its last geometry.
  virtual void handleDataDestroyed();
  /// Takes the preferences' first colour as the item colour.
  virtual void handlePrefsChanged();

public:
  /// Connects the subject's initialization and destruction; when the subject
  /// is initialized already, handles that at once and returns true.
  virtual bool connectSubject();
  /// Reads the subject's data into the item's own fields.
  virtual void updateFromSubject() = 0;
  /// Gives a clone the item's layer and selectable flag and leaves it not
  /// visible.
  virtual void copyStateTo(OvQMapCoordItem *target);

  /// Live coordinate items.
  static int objectCount();
  /// Logs "OvQMapCoordItem current object count = %i".
  static void printObjectCount();

protected:
  QPointer<OvQCoordDataSubject> mySubject; // not owned
  QPointer<OvQMapItemUserPrefs> myPrefs;   // not owned
  bool myObservesOnlyWhenVisible;
  QString myToolTipText;

private:
  /// Starts and stops following the prefs' prefsChanged(). The items of
  /// one prefs object listen through one shared connection (a map's data
  /// lines all share their prototype's prefs), which calls
  /// handlePrefsChanged() on each, in the order they started to listen.
  void listenToPrefs(OvQMapItemUserPrefs *prefs);
  void stopListeningToPrefs();

  /// The item's place among the listeners of its prefs; -1 when it does
  /// not listen.
  int myPrefsListenerIndex = -1;

  static int ourObjectCount;

  friend class OvQMapCoordItemPrefsListeners;
};

#endif // OVQMAPCOORDITEM_H
