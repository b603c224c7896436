#ifndef OVQORVOMAPPRODUCERIMPL_H
#define OVQORVOMAPPRODUCERIMPL_H

#include "OvQArgInfo.h"
#include "OvQOrvoMapFileWriterThread.h"

#include <QStringList>

#include <list>
#include <map>
#include <string>

class OvQMapData;

/// The private state of OvQOrvoMapProducer, shared by the sources of its
/// read path, write-back and save.
class OvQOrvoMapProducerImpl
{
public:
  ~OvQOrvoMapProducerImpl()
  {
    deleteWriterThread();
    for (auto &infoEntry : myInfoParsers)
    {
      if (infoEntry.second == nullptr)
        continue;
      for (auto &keywordEntry : *infoEntry.second)
        delete keywordEntry.second;
      delete infoEntry.second;
    }
  }

  /// Asks the writer thread to quit and deletes it, which waits for a save
  /// under way: its run calls into the producer. The producer's destruction
  /// calls this first, while the state a save uses is still whole.
  void deleteWriterThread()
  {
    if (myWriterThread == nullptr)
      return;
    if (!myWriterThread->isQuitting())
      myWriterThread->handleQuit();
    delete myWriterThread;
    myWriterThread = nullptr;
  }

  /// The active map objects whose parameter values a Params line of the
  /// VivazInfo section would not carry back to them: a line names its
  /// object, and is read into the first active object of that name (names
  /// compared without regard to case), so an object without a name, or with
  /// one that another active object shares, would lose its values. One text
  /// an object, its type and its name in double quotes; empty when every
  /// line reads back into its own object. Takes the map data's lock.
  static QStringList unkeyedParamObjects(OvQMapData *mapData);

  bool myIsMapEditable = false;
  bool myIsProcessingInactive = false;
  /// Info name to (keyword to parser); the inner maps and the parsers are
  /// owned.
  std::map<std::string, std::map<std::string, OvQArgInfo *> *> myInfoParsers;
  std::list<std::string> myErrorLines;
  /// Owned; made by the first save and reused by later ones.
  OvQOrvoMapFileWriterThread *myWriterThread = nullptr;
};

#endif // OVQORVOMAPPRODUCERIMPL_H
