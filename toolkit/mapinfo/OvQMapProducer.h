#ifndef OVQMAPPRODUCER_H
#define OVQMAPPRODUCER_H

#include "OvQDataProducer.h"

#include <QObject>
#include <QString>

class OvQMapData;

/// Base of the producers that fill a map data and write it back.
class OvQMapProducer : public QObject, public OvQDataProducer
{
  Q_OBJECT

public:
  explicit OvQMapProducer(QObject *parent = nullptr) : QObject(parent) {}
  ~OvQMapProducer() override = default;

  /// Starts the map download of a newly made producer; the robot's toolkit
  /// calls it once, when it first asks for the robot's map data.
  virtual void startProduction() {}
  /// The map data being filled; null before the producer made one.
  virtual OvQMapData *getMapData() = 0;
  /// Writes the map back where it came from; the map data's lock is held.
  virtual void saveData() = 0;
  /// Writes the map file under a new name.
  virtual void saveAs(const QString &fileName, const QString &sourceName,
                      const QString &sourceFileName) = 0;
};

#endif // OVQMAPPRODUCER_H
