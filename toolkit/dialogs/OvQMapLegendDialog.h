#ifndef OVQMAPLEGENDDIALOG_H
#define OVQMAPLEGENDDIALOG_H

#include <QDialog>
#include <QPointer>
#include <QString>

class OvQHasMapView;
class OvQMap;
class OvQMapLegendBox;
class OvQMapView;
class OvQPushButton;
class QWidget;

/// A small window with the legend of a map view: the kinds of items drawn on
/// the map with their symbols, as the legend box lists them. It follows the
/// map view of whichever window the user activates; its owner connects a
/// windowActivated(QWidget*) signal to handleWindowActivated():
///   auto *legend = new OvQMapLegendDialog(tr("%1 - Map Legend").arg(appName), mapWindow, mainWindow);
///   connect(workspace, SIGNAL(windowActivated(QWidget*)), legend, SLOT(handleWindowActivated(QWidget*)));
/// A window that owns no map view leaves the legend without a view. OK and
/// the window's close only hide the dialog. GUI thread only; the views and
/// maps are not owned.
class OvQMapLegendDialog : public QDialog
{
  Q_OBJECT

public:
  /// With a map view owner the dialog starts with its view.
  OvQMapLegendDialog(const QString &caption, OvQHasMapView *owner = nullptr, QWidget *parent = nullptr,
                     const char *name = nullptr, bool isModal = false,
                     Qt::WindowFlags flags = Qt::WindowFlags());
  ~OvQMapLegendDialog() override;

  /// The view followed; null when none.
  OvQMapView *mapView() const { return myMapViewPtr.data(); }
  OvQMapLegendBox *legendBox() const { return myLegendBox; }
  OvQPushButton *okButton() const { return myOkButton; }

public slots:
  /// Follows the window's map view when it owns one, else no view, and
  /// passes the activation on to the legend box.
  virtual void handleWindowActivated(QWidget *window);
  /// Follows the initialization of the followed map's data.
  virtual void handleMapDataSet();
  /// Shows nothing of its own: the legend box follows the map data.
  virtual void handleMapDataInitialized();

public:
  /// Nothing for the view already followed; otherwise stops hearing from the
  /// previous view's map and follows the new view's (null for none).
  virtual void setMapView(OvQMapView *view);

protected:
  QPointer<OvQMapView> myMapViewPtr;
  OvQMapLegendBox *myLegendBox; // child of the dialog
  OvQPushButton *myOkButton;    // child of the dialog
  /// The map whose mapDataSet() is connected, kept so that it is the one
  /// disconnected even after its view has gone or changed maps.
  QPointer<OvQMap> myConnectedMapPtr;
};

#endif // OVQMAPLEGENDDIALOG_H
