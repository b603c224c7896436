#ifndef OVQMAPVIEWUSERPREFS_H
#define OVQMAPVIEWUSERPREFS_H

#include "OvQUserPrefs.h"

#include <QString>

#include <memory>

class OvQMapPrototypeMgr;

/// What one map view shows and how, group "/MapViewPrefs" unless the view
/// names another: centring on the robot, the user's and the directional
/// rotation, the zoom limits, the grid, the origin mark, scan points and
/// lines, and a visibility choice per map layer, per map item type and per
/// scan type.
///
/// A layer or scan type without a stored choice is shown; whether an item type
/// without one is shown depends on the visibility its prototype manager gives
/// it. Values read from the settings go through the setters, so their checks
/// hold for the settings file as well.
class OvQMapViewUserPrefs : public OvQUserPrefs
{
  Q_OBJECT

public:
  /// An empty group means "/MapViewPrefs".
  OvQMapViewUserPrefs(const QString &group, bool readNow, QObject *parent = nullptr,
                      const char *name = nullptr);
  ~OvQMapViewUserPrefs() override;

  /// Copies every value and every table entry as they are.
  bool setPrefs(const OvQUserPrefs *other) override;
  OvQUserPrefs *clone() override;
  OvQUserPrefs *createDefault() override;
  QString getGroupName() const override;
  void doSaveState(QSettings *settings) override;
  void doReadState(QSettings *settings) override;

  virtual bool isCenterRobot() const;
  virtual bool isShowGrid() const;
  virtual bool isShowOrigin() const;
  virtual bool isShowScanType(const QString &type) const;
  virtual bool isShowPoints() const;
  virtual bool isShowLines() const;
  virtual bool isShowMapLayer(int layer) const;
  /// mgr may be null: the type is then taken as shown by default.
  virtual bool isShowMapItem(const QString &type, OvQMapPrototypeMgr *mgr) const;
  virtual bool isDirectional() const;
  virtual double getUserDegreesRotated() const;
  virtual double getDirectionalDegreesRotated() const;
  virtual double getMinZoom() const;
  virtual double getMaxZoom() const;
  /// Millimetres.
  virtual int getGridSize() const;
  /// Also makes the type's prototype item (when mgr has one) active or not.
  virtual void setShowMapItem(const QString &type, bool isShow, OvQMapPrototypeMgr *mgr);

public slots:
  virtual void setCenterRobot(bool isCenter);
  virtual void setShowGrid(bool isShow);
  virtual void setShowOrigin(bool isShow);
  virtual void setShowScanType(const QString &type, bool isShow);
  virtual void setShowPoints(bool isShow);
  virtual void setShowLines(bool isShow);
  virtual void setShowMapLayer(int layer, bool isShow);
  /// Refuses a negative angle.
  virtual void setUserDegreesRotated(double degrees);
  virtual void setDirectional(bool isDirectional);
  virtual void setDirectionalDegreesRotated(double degrees);
  /// Accepted from 1e-7 to 0.1; false (with a debug message) otherwise.
  virtual bool setMinZoom(double zoom);
  /// Accepted from 0.1 to 1000; false (with a debug message) otherwise.
  virtual bool setMaxZoom(double zoom);
  /// Refuses 0 and below.
  virtual void setGridSize(int mm);

signals:
  /// Follows prefsChanged() for the changes that alter what is drawn.
  void dataChanged();

private:
  void emitBoth();
  bool setBool(bool *field, bool value);
  bool setDegrees(double *field, double degrees);

  struct Tables;

  QString myGroupName;
  bool myIsCenterRobot;
  bool myIsShowGrid;
  bool myIsShowOrigin;
  bool myIsShowPoints;
  bool myIsShowLines;
  double myUserDegreesRotated;
  double myDirectionalDegreesRotated;
  bool myIsDirectional;
  double myMinZoom;
  double myMaxZoom;
  int myGridSize;
  std::unique_ptr<Tables> myTables;
};

#endif // OVQMAPVIEWUSERPREFS_H
