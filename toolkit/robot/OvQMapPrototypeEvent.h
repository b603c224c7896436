#ifndef OVQMAPPROTOTYPEEVENT_H
#define OVQMAPPROTOTYPEEVENT_H

#include <QColor>
#include <QEvent>
#include <QString>

/// Carries one drawing that a robot server announced to the GUI thread,
/// where its map item prototype is registered. A toolkit posts it to itself
/// while it reads a drawing list, so that the registration runs after the
/// list's handling, in the order posted.
class OvQMapPrototypeEvent : public QEvent
{
public:
  /// The Qt type of the map prototype event.
  static QEvent::Type eventType();

  /// The name is also the data-type name of the drawing's data subject; the
  /// shape one of "polyArrows", "polyDots", "polyLine", "polyPoints",
  /// "polySegments"; the layer from -100 to 100 (0: the registration picks
  /// one); the visibility one of the prototype manager's values.
  OvQMapPrototypeEvent(const QString &name, const QString &shape, const QColor &primaryColor,
                       const QColor &secondaryColor, int size, int layer, int visibility);
  ~OvQMapPrototypeEvent() override;

  const QString &getName() const;
  const QString &getShape() const;
  const QColor &getPrimaryColor() const;
  /// Carried along; the registration does not use it.
  const QColor &getSecondaryColor() const;
  /// The dimension of the drawing's item preferences.
  int getSize() const;
  int getLayer() const;
  int getVisibility() const;

private:
  QString myName;
  QString myShape;
  QColor myPrimaryColor;
  QColor mySecondaryColor;
  int mySize;
  int myLayer;
  int myVisibility;
};

#endif // OVQMAPPROTOTYPEEVENT_H
