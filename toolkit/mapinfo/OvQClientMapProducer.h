#ifndef OVQCLIENTMAPPRODUCER_H
#define OVQCLIENTMAPPRODUCER_H

#include "OvQMapId.h"
#include "OvQOrvoMapProducer.h"

#include "OvFunctor.h"

#include <QMutex>
#include <QString>

#include <atomic>
#include <string>

class OvClientBase;
class OvNetPacket;
class QEvent;
class QTimer;

/// The map producer of one robot connection.
///
/// It asks the server for the name of the robot's map, binds the robot to
/// the environment's map data of that name (making it when this robot is
/// the first on the map), downloads the map through the richest request the
/// server offers ("getMapWithMaxCategory", "getMapMultiScans",
/// "getMapBinary", "getMap"), feeds the lines and the point and line blocks
/// into a fresh map and, once the end of the map arrived, has the map
/// processed into the map data on the GUI thread. It follows the server's
/// "mapUpdated" notices (one further download however many arrive during a
/// download) and reports its progress as status texts and download status
/// lines. A robot behind a central server that pushes one map to all its
/// robots ("centralServerPushMap") downloads nothing itself: it waits for
/// the map data that the central server's producer makes and binds to it.
///
/// Threads: the packet handlers run on the connection's loop thread, take
/// myMutex for their work and post events to the producer; "getMapBinary"
/// packets are copied and read on the GUI thread. The events, the retry
/// timer, the processing and every change of toolkit data run on the GUI
/// thread ("Downloading map..." goes out on the thread that read the first
/// packet). myMutex is never held while a request is sent or a signal is
/// emitted. Lock order: myMutex before the environment's lock, a toolkit's
/// lock, a sub-robot producer's myMutex and the map's own lock (the
/// handlers feed the map under both); the processing takes the map's lock
/// without myMutex.
///
/// Outside input: every count read from a map packet is bounded by the bytes
/// left in it, and reading stops at the first read that fails. The server's
/// map name identifies the map and is kept whole; it never becomes a local
/// path here (a save names its own file).
///
/// A processing that fails is reported as a failure, to the operator
/// ("Map download failed: ...") and in the download history, never as
/// "Map download complete".
///
/// The robot toolkit owns the producer; stopProduction() removes the
/// handlers from the connection, which must outlive the producer's
/// handlers.
class OvQClientMapProducer : public OvQOrvoMapProducer
{
  Q_OBJECT

public:
  /// The map-updated event (no payload).
  static constexpr int MAP_UPDATED_EVENT_TYPE = 89456;
  /// The process-map event (no payload).
  static constexpr int PROCESS_MAP_EVENT_TYPE = 89457;
  /// Signal id of the create-map notice (an emit-signal event holding the
  /// map name and the create flag as an int).
  static constexpr int CREATE_MAP_SIGNAL_ID = 89656;
  /// Kind of the packet event that carries a "getMapBinary" packet.
  static constexpr int BINARY_PACKET_KIND = 1;
  /// Milliseconds between tries to bind to map data that does not exist yet.
  static constexpr int RETRY_CREATE_MAP_MSECS = 50;
  /// Bytes of the line buffer (one map line, one map name).
  static constexpr int LINE_BUFFER_SIZE = 10000;

  /// The client is not owned and may be null (assertion warning); the
  /// toolkit passes false for the editable flag. Any thread; the producer
  /// belongs to the GUI thread.
  OvQClientMapProducer(int robotId, OvClientBase *client, bool isMapEditable);
  /// Deletes the handler functors; call stopProduction() first.
  ~OvQClientMapProducer() override;

  OvQClientMapProducer(const OvQClientMapProducer &) = delete;
  OvQClientMapProducer &operator=(const OvQClientMapProducer &) = delete;

  /// "getMapWithMaxCategory": the request by which the toolkit first asks
  /// whether the server offers a map. Any thread.
  static const char *getPacketName();

  /// Registers the handlers, asks for the map name and for "mapUpdated"
  /// notices. Once; GUI thread.
  void startProduction() override;
  /// Only logs a warning: a downloaded map is not written back from here.
  void saveData() override;
  /// Posts a map-updated event; the flags stay as they are.
  void requestMapUpdate() override;
  /// Removes the handlers from the connection and lets go of the map data.
  void stopProduction() override;

  virtual int robotId();
  /// Called on a sub-robot's producer by its central server's producer:
  /// starts an update unless one is running (then it is pending). Any
  /// thread.
  virtual void updateMap();
  /// A map id packet: binds to that map without making it. Loop thread.
  virtual void handleMapIdPacket(OvNetPacket *packet);
  /// Called by the central server's producer with the central server's map
  /// name; a pushed-to sub-robot binds to it. Any thread.
  virtual void updateMapName(const QString &mapName);
  virtual void handleMapNamePacket(OvNetPacket *packet);
  virtual void handleMapDataPacket(OvNetPacket *packet);
  virtual void postMapDataBinaryPacket(OvNetPacket *packet);
  virtual void handleMapDataMultiScansPacket(OvNetPacket *packet);
  virtual void doHandleExtendedMap(OvNetPacket *packet);
  virtual void handleMapUpdatePacket(OvNetPacket *packet);

public slots:
  /// The retry timer's timeout: posts the create-map notice again. GUI
  /// thread.
  virtual void handleRetryCreateMapTimeout();

signals:
  void statusMessageChanged(const QString &text);
  void downloadingMapData(int robotId);
  void downloadMapDataComplete(int robotId);

public:
  /// A "getMapBinary" packet, on the GUI thread.
  virtual void handleMapDataBinaryPacket(OvNetPacket *packet);
  /// A "getMapMultiScans" or "getMapWithMaxCategory" packet; the caller's
  /// name goes into the log lines. Loop thread.
  virtual void handleMapDataPackets(OvNetPacket *packet, const char *callerName);
  /// Gives the due "Map download complete" status, when one is due.
  virtual void completeDownload();
  /// Adds a line to this robot's download status and, on a central server,
  /// the central-server text to each sub-robot's.
  virtual void addDownloadInfo(const QString &text, const QString &centralServerText, int addType);
  virtual void addRobotDownloadInfo(int robotId, const QString &text, int addType);
  /// Whether the robot is on this map and its configuration names no map
  /// file of its own.
  virtual bool isMapConfigured(int robotId, const OvQMapId &mapId);

  /// myMutex; the caller's name serves diagnostics only.
  using OvQOrvoMapProducer::lock;
  using OvQOrvoMapProducer::unlock;
  virtual void lock(const char *callerName);
  virtual void unlock(const char *callerName);

  /// The map file name last received (its text as the server sent it).
  std::string mapFileName();

protected:
  void customEvent(QEvent *event) override;

  typedef OvFunctor1C<OvQClientMapProducer, OvNetPacket *> PacketHandler;

  /// The create-map notice and the map-updated and process-map events.
  void handleCreateMap(QEvent *event);
  void handleMapUpdated();
  void handleProcessMap();
  void postCreateMap(const QString &mapIdText, int create);
  void postMapUpdated();
  void postProcessMap();
  /// Whether the robot is a sub-robot whose central server pushes the map.
  bool isCentralServerPushed();
  /// The block of points or line segments at the read position; true while
  /// the section goes on, false when its count ended it. Logs and stops at
  /// the first failed read.
  bool readPointBlock(OvNetPacket *packet, const char *callerName);
  bool readLineBlock(OvNetPacket *packet, const char *callerName);
  /// Reads one text line into myLineBuffer and hands it to the map; false
  /// when the packet held no valid text.
  bool readMapLine(OvNetPacket *packet, const char *callerName);

  QMutex myMutex;
  const int myRobotId;
  std::string myServerText;
  /// Read by the handlers on the loop thread without myMutex.
  std::atomic<bool> myIsInitialized{false};
  bool myIsFirstPacket = true;
  OvClientBase *myClient;
  // Owned.
  PacketHandler *myMapNameCB = nullptr;
  PacketHandler *myMapDataCB = nullptr;
  PacketHandler *myMapDataBinaryCB = nullptr;
  PacketHandler *myMapDataMultiScansCB = nullptr;
  PacketHandler *myExtendedMapCB = nullptr;
  PacketHandler *myMapUpdateCB = nullptr;
  int myPointCount = 0;
  bool myIsDataDone = false;
  bool myIsLinesDone = false;
  int myUpdateCount = 0;
  char myLineBuffer[LINE_BUFFER_SIZE];
  std::string myMapFileName;
  bool myIsUpdateInProgress = false;
  bool myIsUpdatePending = false;
  bool myIsCentralServerUpdate = false;
  /// Child of the producer; made on first need.
  QTimer *myRetryTimer = nullptr;
  bool myIsRetryPending = false;
  OvQMapId myRetryMapId;
  bool myRetryCreate = false;
  /// Whether the handlers are registered with the client.
  bool myIsProducing = false;
};

#endif // OVQCLIENTMAPPRODUCER_H
