#ifndef OVQORVOMAPPRODUCER_H
#define OVQORVOMAPPRODUCER_H

#include "OvQMapProducer.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <list>
#include <memory>
#include <string>

class OvArgumentBuilder;
class OvMapChangeDetails;
class OvMapObject;
class OvMapSimple;
class OvQArgInfo;
class OvQArgTaskBuilder;
class OvQOrvoMapProducerImpl;
class OvQTaskData;
class OvQTaskListData;

/// The producer that stands between a map of the map file library and the
/// toolkit's map data: it owns one map (myOrvoMap), turns it into the map
/// data and writes edits of the map data back into it and into a file.
///
/// Both paths work through info-line parsers that the producer keeps in a
/// registry keyed by info name and keyword (byte by byte). A parser with an
/// empty keyword is the default of its info name; only RouteInfo has one.
/// The registry owns its parsers: a parser registered again under a taken
/// key replaces (and deletes) the one there, and the producer's destruction
/// deletes every parser still registered. Processing a map empties the
/// registry and fills it again; between loads it holds the parsers of the
/// last map, which the write path uses.
///
/// The RouteInfo keywords of the producer's own parsers are reserved: a
/// parser for a task list id read from the map goes through
/// addTaskListParser(), which refuses an id that one of them takes.
///
/// Log lines of the producer's life begin with "<source name>:<file name>".
/// The producer lives on the GUI thread; its recursive lock (lock() and
/// unlock() of the producer interface) guards its state where callers take
/// it, and the map data has a lock of its own.
class OvQOrvoMapProducer : public OvQMapProducer
{
  Q_OBJECT

public:
  /// A null source or file name gives the empty text.
  OvQOrvoMapProducer(const QString &sourceName, const QString &fileName, bool isMapEditable);
  ~OvQOrvoMapProducer() override;

  OvQOrvoMapProducer(const OvQOrvoMapProducer &) = delete;
  OvQOrvoMapProducer &operator=(const OvQOrvoMapProducer &) = delete;

  void startProduction() override = 0;
  void saveData() override = 0;
  /// Starts a write of the map under the file name.
  void saveAs(const QString &fileName, const QString &sourceName,
              const QString &sourceFileName) override;

  /// Whether the map may be written back.
  virtual bool isMapEditable();
  /// Forgets the map data (under its lock); the map data is not deleted.
  void stopProduction() override;
  /// The info lines and map objects that failed in the last processMap.
  virtual QStringList getErrorLines();
  /// Replaces the map (deleting the old one) by a new, empty one that bears
  /// the producer's source and file name.
  virtual void createOrvoMap();

  /// Deletes the parsers of the info name, or of every info name when the
  /// name is null or empty. The inner maps stay and are reused.
  virtual void clearInfoParsers(const QString &infoName);
  /// Registers the parser under its info name and keyword and takes it over;
  /// a different parser registered there before is deleted. While inactive
  /// map info is processed, a MapInfo parser is made to register inactive
  /// types.
  virtual void addInfoParser(OvQArgInfo *info);
  /// The parser of the keyword, else the info name's default parser, else
  /// null. Not owned by the caller.
  virtual OvQArgInfo *findInfoParser(const QString &infoName, const QString &keyword);
  /// findInfoParser, with a debug line when there is none.
  virtual OvQArgInfo *findTaskBuilder(const QString &infoName, const QString &keyword);

  virtual bool processMap(QString *errorText);
  virtual bool processMapScanData(const char *scanType, QString *ignored);
  virtual bool processMapObject(OvMapObject *mapObject);
  virtual bool createPoseObject(OvMapObject *mapObject);
  virtual bool createLineObject(OvMapObject *mapObject);
  virtual bool createRectObject(OvMapObject *mapObject);
  virtual bool createRobotHomeObject(OvMapObject *mapObject);
  virtual bool processInfoLines(const QString &infoName, std::list<OvArgumentBuilder *> *lines);

  virtual bool createMapObjects(OvQMapData *mapData);
  virtual bool createPoseMapObjects(OvQMapData *mapData, const QString &subjectType,
                                    const char *objectType, std::list<OvMapObject *> *objects);
  virtual bool createLineMapObjects(OvQMapData *mapData, const QString &subjectType,
                                    const char *objectType, std::list<OvMapObject *> *objects);
  virtual bool createRectMapObjects(OvQMapData *mapData, const QString &subjectType,
                                    const char *objectType, std::list<OvMapObject *> *objects);
  virtual bool createMapPoints(OvQMapData *mapData);
  virtual bool createMapLines(OvQMapData *mapData);
  virtual bool createMapInfo(OvQMapData *mapData);
  virtual bool createTaskInfo(OvQMapData *mapData);
  virtual bool createRouteInfo(OvQMapData *mapData);
  virtual bool createSchedTaskInfo(OvQMapData *mapData);
  virtual bool createSchedInfo(OvQMapData *mapData);
  virtual bool createMetaInfo(OvQMapData *mapData);
  virtual bool createVivazInfo(OvQMapData *mapData);
  virtual bool createScheduleListInfo(OvQMapData *mapData, int taskListIndex,
                                      OvQArgTaskBuilder *headerBuilder, OvQArgTaskBuilder *itemBuilder,
                                      std::list<OvArgumentBuilder *> *lines);
  virtual bool createTaskListInfo(OvQTaskListData *taskList, OvQArgTaskBuilder *headerBuilder,
                                  OvQArgTaskBuilder *taskBuilder, OvQArgTaskBuilder *paramBuilder,
                                  std::list<OvArgumentBuilder *> *lines, bool isSkipMacros);
  /// Appends the tasks of the list to sortedListOut in the order they are
  /// written: by name without regard to case in a list with unique names,
  /// else in list order.
  virtual void sortTaskList(OvQTaskListData *taskList, QList<OvQTaskData *> *sortedListOut);
  /// Reorders the schedule items of the list by start time, earliest first,
  /// with the list's signals blocked; a task that is no schedule item is
  /// taken out of the list and released with destroy().
  virtual void sortScheduleItems(OvQTaskListData *taskList);

  /// GUI thread. Starts a save of the map data under the file name: the
  /// write-back (updateOrvoMap) runs here, the file is written on the
  /// producer's writer thread (OvQOrvoMapFileWriterThread, made on the first
  /// save), and the outcome reaches the map data's notifySaveComplete. A
  /// save asked for before the previous one reported is refused with "Map
  /// save already in progress". The source name and source file name become
  /// the map's identity (never a local path); the flag is only logged. The
  /// producer's destruction waits for a save under way; delete the producer
  /// without holding its map data's lock.
  virtual void startWrite(const QString &fileName, const QString &sourceName,
                          const QString &sourceFileName, bool flag);
  virtual bool updateOrvoMap();
  /// writeFile, then the outcome to the map data (when given): success with
  /// a null text, else the translated write error.
  virtual bool writeFileAndNotify(const QString &fileName, const QString &sourceName,
                                  const QString &sourceFileName, OvQMapData *mapData);
  /// Writes the map to the file under the map data's lock; the old file is
  /// replaced only by a whole new one. On success the map data (when given)
  /// takes the file name as its map id. The source texts are not used.
  virtual bool writeFile(const QString &fileName, const QString &sourceName,
                         const QString &sourceFileName, OvQMapData *mapData);
  /// The record handed to every map setter; none here.
  virtual OvMapChangeDetails *getChangeDetails();

  /// Whether a parser of this producer's own takes the RouteInfo keyword:
  /// the list headers, the task and goal-attribute lines and the empty
  /// keyword of the default parser. Compared byte by byte.
  static bool isReservedRouteInfoKeyword(const QString &keyword);
  /// Registers the parser of a task list id read from the map, as
  /// addInfoParser does, unless its keyword is a reserved RouteInfo keyword:
  /// then it logs the id, deletes the parser and answers false, and the
  /// producer's own parser keeps the keyword whichever is registered first.
  bool addTaskListParser(OvQArgInfo *info);

signals:
  /// Whether the downloaded map was processed well.
  void mapDataLoaded(bool isSuccess);

protected:
  /// Set only while the inactive MapInfo lines and map objects are
  /// processed.
  bool isProcessingInactive() const;
  void setProcessingInactive(bool isProcessingInactive);

  std::string mySourceName;
  std::string myFileName;
  /// Owned; null until made.
  OvMapSimple *myOrvoMap = nullptr;

private:
  std::unique_ptr<OvQOrvoMapProducerImpl> myImpl;
};

#endif // OVQORVOMAPPRODUCER_H
