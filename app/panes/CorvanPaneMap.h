#ifndef CORVANPANEMAP_H
#define CORVANPANEMAP_H

#include <QPointer>
#include <QWidget>

class OvQMapView;

/// The main window's map pane (its pane 3). So far it only hands out the map
/// view it shows, which those who centre or zoom the map use.
class CorvanPaneMap : public QWidget
{
  Q_OBJECT

public:
  /// The view is not owned; the pane forgets it when it is deleted.
  explicit CorvanPaneMap(OvQMapView *mapView, QWidget *parent = nullptr);
  ~CorvanPaneMap() override;

  /// The map view, or null.
  virtual OvQMapView *getMapView();

private:
  QPointer<OvQMapView> myMapView;
};

#endif // CORVANPANEMAP_H
