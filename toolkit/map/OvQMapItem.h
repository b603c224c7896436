#ifndef OVQMAPITEM_H
#define OVQMAPITEM_H

#include <QObject>

class OvQMap;

/// The base of everything drawn on a map: an item lives in one layer of one
/// map and carries a byte of state flags.
///
/// This form holds what the registration of drawing types needs: the layer,
/// the map the item is on (none for a prototype) and the active flag, which
/// the map view's preferences switch through setActive(bool) when the user
/// shows or hides a drawing type. Painting, geometry and the other state
/// flags come with the map view. Items live on the GUI thread.
class OvQMapItem : public QObject
{
  Q_OBJECT

public:
  /// Bits of the state byte.
  enum StateBit
  {
    STATE_ACTIVE = 4
  };

  /// No parent and no name. A new item is active.
  OvQMapItem(OvQMap *map, int layer);
  ~OvQMapItem() override;

  OvQMapItem(const OvQMapItem &) = delete;
  OvQMapItem &operator=(const OvQMapItem &) = delete;

  /// The map that holds the item; null while it is on none.
  OvQMap *map() const;
  int layer() const;
  bool isActive() const;

public slots:
  /// Sets or clears the active bit of the state byte.
  virtual void setActive(bool isActive);

protected:
  OvQMap *myMap; // not owned
  int myLayer;
  unsigned char myState;
};

#endif // OVQMAPITEM_H
