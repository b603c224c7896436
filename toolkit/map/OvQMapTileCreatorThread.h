#ifndef OVQMAPTILECREATORTHREAD_H
#define OVQMAPTILECREATORTHREAD_H

#include "OvQMap.h"
#include "OvQThread.h"

#include <QPointer>

/// The job of one tile creation of an OvQMap: it buckets the scan points of
/// every scan type of the map's map data into tiles and then tells the map,
/// which installs them and creates the items.
///
/// It is a toolkit thread only so that the application's quit request
/// reaches it: the map calls run() directly on the GUI thread and never
/// starts it. Its quit request (handleQuit) stops the creation at the next
/// check, which is how the map abandons a build when it gets new map data,
/// loses its map data or is destroyed.
///
/// The tile lists it makes own their tiles until the map's setMapTiles()
/// takes them over; the lists of an abandoned build, with their tiles, go
/// with the job or with deleteTileLists().
class OvQMapTileCreatorThread : public OvQThread
{
  Q_OBJECT

public:
  /// Signal id of the completion event sent to the map.
  static constexpr int EMIT_TILES_CREATED = OvQMap::EMIT_TILES_CREATED;

  /// The map is not owned. The creation flags start as OvQMap::CREATE_ALL.
  explicit OvQMapTileCreatorThread(OvQMap *map, const char *name = nullptr);
  /// Deletes the tile lists that the map has not taken over, with their
  /// tiles.
  ~OvQMapTileCreatorThread() override;

  OvQMapTileCreatorThread(const OvQMapTileCreatorThread &) = delete;
  OvQMapTileCreatorThread &operator=(const OvQMapTileCreatorThread &) = delete;

  /// The creation, called directly by the map on the GUI thread: one tile
  /// list per scan type, the map's createScanTiles(), and, unless the job
  /// was asked to quit meanwhile, the completion event handed to the map at
  /// once. Runs once per job.
  void run() override;

  /// The tile lists by scan type; the map takes them out as it installs them.
  virtual OvQMap::ScanToTileMap *scanToTileMap();

  virtual void setCreation(OvQMap::ObjectCreation creation);
  virtual OvQMap::ObjectCreation creation() const;
  /// The map that made the job; null once it was deleted.
  OvQMap *map() const;
  /// Whether run() is on the stack: the job must not be deleted meanwhile.
  bool isInRun() const;
  /// Deletes the tile lists still held, with their tiles.
  void deleteTileLists();

protected:
  QPointer<OvQMap> myMap;
  OvQMap::ScanToTileMap myScanToTileMap;
  OvQMap::ObjectCreation myCreation;
  bool myIsInRun;
};

#endif // OVQMAPTILECREATORTHREAD_H
