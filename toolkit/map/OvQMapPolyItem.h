#ifndef OVQMAPPOLYITEM_H
#define OVQMAPPOLYITEM_H

#include "OvQMapItem.h"

#include <QPointer>

class OvQCoordDataSubject;
class OvQMapItemUserPrefs;

/// A map item that shows a set of points of a data subject, such as a
/// drawing a robot server announces. The five kinds (arrows, dots, line,
/// points, segments) differ only in how they draw the points.
///
/// The item neither owns its subject nor its preferences: several items may
/// share them, so whoever makes an item decides who keeps them. Both are
/// held through guarded pointers and read as null once deleted. The
/// prototype manager reaches the preferences through the invokable
/// userPrefs().
///
/// This form keeps what a drawing type's prototype needs; reading the points
/// and drawing them come with the map view.
class OvQMapPolyItem : public OvQMapItem
{
  Q_OBJECT

public:
  ~OvQMapPolyItem() override;

  OvQCoordDataSubject *subject() const;
  /// The item's preferences (an OvQMapItemUserPrefs), or null.
  Q_INVOKABLE QObject *userPrefs() const;
  OvQMapItemUserPrefs *itemUserPrefs() const;
  /// Whether the item follows its subject only while it is visible on a
  /// shown map.
  bool observesOnlyWhenVisible() const;

protected:
  OvQMapPolyItem(OvQCoordDataSubject *subject, OvQMapItemUserPrefs *prefs, OvQMap *map,
                 int layer, bool observesOnlyWhenVisible);

private:
  QPointer<OvQCoordDataSubject> mySubject;
  QPointer<OvQMapItemUserPrefs> myPrefs;
  const bool myObservesOnlyWhenVisible;
};

#endif // OVQMAPPOLYITEM_H
