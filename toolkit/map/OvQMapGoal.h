#ifndef OVQMAPGOAL_H
#define OVQMAPGOAL_H

#include "OvQMapPose.h"

#include <QPointer>

class OvQGoalData;

/// The pose item of a goal of the map. It does not draw itself: a draw item,
/// another pose item bound to the same goal data (a plain pose or one of the
/// pose shapes), paints it and gives it its geometry, hit tests, tool tip and
/// label, so that the registered prototype chooses the goal's look while the
/// goal keeps its own identity, layer and selection on the map.
///
/// The visible, selected and highlighted flags and the preferences are
/// passed on to the draw item; the enabled flag, the colour, the selectable
/// flag and the layer are not.
///
/// A draw item given to the constructor is not owned (it may be shared, with
/// a prototype for example); the draw item copy that clone() makes is owned
/// by the new goal as a child object.
class OvQMapGoal : public OvQMapPose
{
  Q_OBJECT

public:
  /// Takes the draw item's preferences; a null draw item is reported and the
  /// goal is made without one.
  OvQMapGoal(OvQGoalData *goalData, OvQMapPose *drawItem, OvQMap *map, int layer);
  ~OvQMapGoal() override;

  /// The draw item's paint().
  void paint(OvQMapView *view, const OvQ::DoubleRect &rect, QPainter *painter,
             int detailLevel) override;
  /// The draw item's bounding rectangle.
  void computeBoundingRect() override;
  bool hitTest(const OvQ::DoubleRect &rect, OvQMapView *view) override;
  bool isInside(const OvQ::DoubleRect &rect, OvQMapView *view) override;
  bool hasToolTipText() override;
  bool wantsToolTip() override;
  QString toolTipText() override;
  void setVisible(bool isVisible) override;
  void setSelected(bool isSelected) override;
  void setHighlighted(bool isHighlighted) override;
  void setUserPrefs(OvQMapItemUserPrefs *prefs) override;
  /// A goal for the goal data (a copy of this goal's subject when null)
  /// drawn by a copy of this goal's draw item; null for a subject that is
  /// not goal data.
  OvQMapCoordItem *clone(OvQCoordDataSubject *subject) override;
  /// The draw item's: the symbol and the label as it last drew them.
  OvQ::DoubleRect extentRect(OvQMapView *view) override;

  bool isLabelEnabled() override;
  void setLabelEnabled(bool isEnabled) override;
  bool isLabelDrawn() override;
  /// The draw item's; the goal's own without one.
  const QFont &labelFont() override;

public slots:
  void handlePrefsChanged() override;

public:
  void updateFromSubject() override;

  /// The subject when it is goal data, else null.
  virtual OvQGoalData *goalData();

protected:
  /// The item that draws the goal; null only after a failed construction or
  /// clone. Owned only when made by clone().
  QPointer<OvQMapPose> myDrawItem;
};

#endif // OVQMAPGOAL_H
