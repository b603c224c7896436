#ifndef OVQORVOMAPFILEWRITERTHREAD_H
#define OVQORVOMAPFILEWRITERTHREAD_H

#include "OvQThread.h"

#include <QRecursiveMutex>
#include <QString>

#include <atomic>
#include <functional>
#include <string>

class OvQMapData;
class OvQOrvoMapProducer;

/// The worker that writes a map producer's map to a file, so that the GUI
/// thread does not wait for the disk. The producer makes one on its first
/// save and reuses it for every later one; one save runs at a time.
///
/// A save goes: the producer's startWrite claims the writer (beginSave),
/// prepareWrite stores what the save needs and runs the producer's
/// write-back of the map data into its map, both on the requesting (GUI)
/// thread; then run writes the file on this thread through the producer's
/// writeFileAndNotify and the outcome reaches the map data as its
/// notifySaveComplete. The claim lasts from the request until the outcome is
/// reported, so a second save asked for meanwhile is refused, even while the
/// first save's write-back runs and its thread has not started yet.
///
/// Locks: myMutex is held by prepareWrite (GUI thread), by run for its whole
/// body (writer thread) and by handleMapDataDestroyed (GUI thread); run
/// takes the map data's lock after it, for the file write and the report.
/// prepareWrite is called under the map data's lock (OvQMapData::saveAs
/// holds it), the other way round, but only once the previous run has ended
/// (the claim, and startWrite waits for the thread), so the two never meet.
/// The map data, when released with destroy(), announces destroyed() while
/// holding its own lock; so run does not block on that lock but polls it and
/// gives up once the map data it writes is going, and the destruction then
/// waits for run to end. A map data must not be deleted with delete while it
/// is being saved (destroy() is the subject's way of going).
///
/// Deleting the thread object waits for a running save to finish; delete it
/// without holding the map data's lock, which the save may still need.
class OvQOrvoMapFileWriterThread : public OvQThread
{
  Q_OBJECT

public:
  /// Points of a save at which tests may hold it.
  enum SaveStage
  {
    /// GUI thread: the save is claimed, its write-back not yet run.
    SAVE_PREPARING,
    /// Writer thread: run has begun and holds myMutex, but neither the map
    /// data's lock nor the file.
    SAVE_RUNNING,
    /// Writer thread: run holds the map data's lock; the file is written
    /// next.
    SAVE_MAP_DATA_LOCKED
  };
  using SaveStageHook = std::function<void(SaveStage)>;
  /// For tests: the hook is called at each stage of every save, on that
  /// stage's thread. An empty hook switches it off.
  static void setSaveStageHook(const SaveStageHook &hook);
  /// Calls the hook when one is set.
  static void callSaveStageHook(SaveStage stage);

  /// The file name is kept in the file system's encoding, the source texts
  /// as Latin-1 (a null text as the empty one). The producer and the map
  /// data are not owned.
  OvQOrvoMapFileWriterThread(OvQOrvoMapProducer *producer, const QString &fileName,
                             const QString &sourceName, const QString &sourceFileName,
                             OvQMapData *mapData, bool isMapUpdated);
  /// Asks the thread to quit and waits for a running save to end.
  ~OvQOrvoMapFileWriterThread() override;

  OvQOrvoMapFileWriterThread(const OvQOrvoMapFileWriterThread &) = delete;
  OvQOrvoMapFileWriterThread &operator=(const OvQOrvoMapFileWriterThread &) = delete;

  /// Any thread. Claims the writer for one save; false while another save
  /// holds it.
  bool beginSave();
  /// Any thread. Ends the claim; run ends it just before it reports the
  /// outcome, and in any case when it returns.
  void endSave();
  bool isSaveInProgress() const;

  /// GUI thread. Stores the texts and the map data and runs the producer's
  /// write-back (updateOrvoMap), under myMutex. Without map data nothing of
  /// an earlier save is kept, so run then reports nothing.
  virtual void prepareWrite(const QString &fileName, const QString &sourceName,
                            const QString &sourceFileName, OvQMapData *mapData);

public slots:
  /// GUI thread; connected to the stored map data's destroyed(). Waits for a
  /// write under way and forgets the map data.
  virtual void handleMapDataDestroyed();

protected:
  /// Writes the file (or reports the failed write-back) for the prepared
  /// save.
  void run() override;

private:
  /// Takes the map data's lock, polling so that it gives up (false) once the
  /// map data announced its end.
  bool lockMapDataUnlessGoing(OvQMapData *mapData);

  QRecursiveMutex myMutex;
  OvQOrvoMapProducer *myProducer;
  std::string myFileName;
  std::string mySourceName;
  std::string mySourceFileName;
  /// Null once it announced its end.
  OvQMapData *myMapData;
  bool myIsMapUpdated;

  std::atomic<bool> myIsSaveInProgress{false};
  /// The map data whose destroyed() arrived last; set before
  /// handleMapDataDestroyed waits for myMutex, read by run.
  std::atomic<const QObject *> myGoingMapData{nullptr};
};

#endif // OVQORVOMAPFILEWRITERTHREAD_H
