#ifndef OVQMAPPRODUCER_H
#define OVQMAPPRODUCER_H

#include "OvQDataProducer.h"

#include <QObject>
#include <QPointer>
#include <QString>

class OvQMapData;

/// Base of the producers that fill a map data and write it back.
///
/// The producer holds its map data through a guarded pointer: the map data
/// may be deleted elsewhere, and every user checks getMapData() for null.
/// It lives on the GUI thread.
class OvQMapProducer : public QObject, public OvQDataProducer
{
  Q_OBJECT

public:
  explicit OvQMapProducer(QObject *parent = nullptr) : QObject(parent) {}
  ~OvQMapProducer() override = default;

  /// Starts the map download of a newly made producer; the robot's toolkit
  /// calls it once, when it first asks for the robot's map data. Nothing
  /// here: a producer that reads no map has nothing to start.
  virtual void startProduction() {}
  /// Writes the map back where it came from; the map data's lock is held.
  virtual void saveData() = 0;
  /// Writes the map file under a new name.
  virtual void saveAs(const QString &fileName, const QString &sourceName,
                      const QString &sourceFileName) = 0;
  /// Asks for the map again. Nothing here.
  virtual void requestMapUpdate() {}
  /// The map data being filled; null before the producer was bound to one
  /// and once that map data is gone.
  virtual OvQMapData *getMapData();

signals:
  /// A save of the map file ended well.
  void saveSuccess();
  /// A save of the map file failed; the text says why.
  void saveFailure(const QString &message);

protected:
  /// The map data this producer fills; not owned.
  QPointer<OvQMapData> myMapDataPtr;
};

#endif // OVQMAPPRODUCER_H
