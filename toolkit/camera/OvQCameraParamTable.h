#ifndef OVQCAMERAPARAMTABLE_H
#define OVQCAMERAPARAMTABLE_H

#include "OvQArgTable.h"

#include <QMap>
#include <QPointer>
#include <QString>

#include <list>
#include <set>

class OvConfigArg;
class OvQCameraCollectionData;
class QTimer;

/// The parameters one camera publishes (exposure, focus, ...) in an
/// argument table: name and value, the Value column stretching with the
/// table. A small bounded integer (upper bound below 1000) is edited with a
/// slider. Each edit is sent a moment later (EDIT_DELAY_MSECS after the last
/// of a burst, lower rows first) by handing the value to the camera
/// collection, whose producer sends it to the robot; values the robot
/// reports back are written into their rows.
///   OvQCameraParamTable *table = new OvQCameraParamTable(cameraName, collection, dialog);
///   table->setCamera(otherCamera, otherCollection); // re-targets and refills
///
/// The collection is not owned and held in a guarded pointer; a null one
/// leaves the table empty. GUI thread only: the collection's signals arrive
/// from its emit-signal events.
class OvQCameraParamTable : public OvQArgTable
{
  Q_OBJECT

public:
  /// How long after the last edit the changed rows are sent.
  static constexpr int EDIT_DELAY_MSECS = 30;
  /// An integer parameter whose upper bound is below this gets a slider.
  static constexpr int SLIDER_MAX_LIMIT = 1000;

  OvQCameraParamTable(const QString &cameraName, OvQCameraCollectionData *cameraCollection,
                      QWidget *parent = nullptr, const char *name = nullptr);
  ~OvQCameraParamTable() override;

  /// (Re)fills the table with the camera's parameters from the collection;
  /// nothing when both are the ones shown. Edits not yet sent are dropped.
  virtual void setCamera(const QString &cameraName, OvQCameraCollectionData *cameraCollection);

  QString cameraName() const { return myCameraName; }
  OvQCameraCollectionData *cameraCollection() const { return myCameraCollection; }
  /// The parameters as last read from the collection, in its order.
  const std::list<OvConfigArg> &params() const { return myParams; }
  /// Rows edited and not yet sent, ascending.
  const std::set<int> &changedRows() const { return myChangedRows; }
  /// Parameter names sent and not yet reported saved, with their counts.
  const QMap<QString, int> &pendingParams() const { return myPendingParams; }
  /// Null until the first edit.
  QTimer *editTimer() const { return myEditTimer; }

  /// A slider cell for a small bounded integer, else the table's own cell.
  OvQTableEditItem *createIntItem(OvConfigArg *arg) override;

public slots:
  /// Records the edit and (re)starts the send delay.
  void handleValueChanged(int row, int column) override;
  /// Sends the changed rows, lower row first.
  virtual void handleTimeout();
  /// Refreshes the row of a parameter the robot reported changed.
  void handleParamUpdated(const QString &cameraName, const QString &paramName);
  /// Forgets one sending of a parameter the robot reported saved.
  void handleParamSaved(const QString &cameraName, const QString &paramName);

public:
  /// Counts one more sending of the parameter; paramPendingChanged(true)
  /// when none was pending before.
  virtual void addPendingParam(const QString &paramName);
  /// Counts one sending less; paramPendingChanged(false) once none is
  /// pending. A name that is not pending is ignored.
  virtual void removePendingParam(const QString &paramName);

signals:
  void paramPendingChanged(bool isPending);

protected:
  /// The parameter of that name in the list, or null.
  OvConfigArg *findListParam(const QString &paramName);

  QString myCameraName;
  QPointer<OvQCameraCollectionData> myCameraCollection;
  std::list<OvConfigArg> myParams;
  /// Made on the first edit; a child of the table.
  QTimer *myEditTimer;
  std::set<int> myChangedRows;
  QMap<QString, int> myPendingParams;
};

#endif // OVQCAMERAPARAMTABLE_H
