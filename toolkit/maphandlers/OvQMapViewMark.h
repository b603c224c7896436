#ifndef OVQMAPVIEWMARK_H
#define OVQMAPVIEWMARK_H

#include <QColor>
#include <QPointer>
#include <QString>

#include <memory>

class OvQMap;
class OvQMapCoordItem;
class OvQMapItemEditorUserPrefs;
class OvQMapItemUserPrefs;
class OvQMapPoseUpdater;
class OvQMapView;
class OvQPoseData;

/// The mark that the go-to and localize handlers keep on their view's map:
/// a pose shape item, kept invisible while not in use, found on the map by
/// its name or made from the mark's own pose data and item preferences, and
/// the pose updater and item editor preferences with which the handler moves
/// it and changes its look.
///
/// The updater and the editor preferences are owned. The pose data and item
/// preferences made here are owned while no mark made from them is on a map;
/// when the mark is destroyed while such an item is still on a map, they
/// pass to that item (as its Qt children), which refers to them for as long
/// as it lives. GUI thread only.
class OvQMapViewMark
{
public:
  /// The shape of a mark made here.
  enum Shape
  {
    X_SHAPE,
    CIRCLE_SHAPE
  };

  /// The layer of a mark made here.
  static constexpr int MARK_LAYER = 25;
  /// The dimension of the item preferences made here.
  static constexpr int MARK_DIMENSION = 400;

  /// Uses the item preferences of an item of that name and robot on the
  /// view's map, or makes pose data of that name (robot id 0, in the heading
  /// mode) and item preferences of that type (black, secondary colour
  /// yellow, colour id 2 the accent). Without item preferences prints the
  /// assertion "myMapItemPrefs != NULL" and makes nothing more (isReady()
  /// false); otherwise makes the editor preferences (state 1: colour grey;
  /// state 2: all three colours grey, no brush) and the updater.
  OvQMapViewMark(const QString &name, Shape shape, int headingMode, const QColor &accentColor,
                 OvQMapView *view, int robotId);
  ~OvQMapViewMark();
  OvQMapViewMark(const OvQMapViewMark &) = delete;
  OvQMapViewMark &operator=(const OvQMapViewMark &) = delete;

  /// Whether the item preferences, and so the updater, exist.
  bool isReady() const;
  const QString &name() const;
  /// Null when not ready.
  OvQMapPoseUpdater *updater();
  /// The updater's item, or null.
  OvQMapCoordItem *item();
  OvQPoseData *poseData();
  OvQMapItemUserPrefs *itemPrefs();
  OvQMapItemEditorUserPrefs *editorPrefs();
  /// The map last followed; null once it was destroyed.
  OvQMap *map();

  /// Follows the view's map: when it changed, the mark on the map followed
  /// before is taken out of it and deleted, and the mark of the new map (the
  /// item of the name there, or a new one) becomes the updater's item.
  void followMap(OvQMapView *view);
  /// Hides the updater's item and repaints it.
  void hide();

private:
  QString myName;
  Shape myShape;
  QPointer<OvQMap> myMap;
  /// Made here or null; see the class comment for who owns it.
  QPointer<OvQPoseData> myPoseData;
  QPointer<OvQMapItemUserPrefs> myMapItemPrefs;
  bool myIsOwningPrefs;
  std::unique_ptr<OvQMapItemEditorUserPrefs> myMapItemEditorPrefs;
  std::unique_ptr<OvQMapPoseUpdater> myUpdater;
};

#endif // OVQMAPVIEWMARK_H
