#ifndef OVMAPINFO_H
#define OVMAPINFO_H

#include <cstddef>
#include <list>
#include <map>
#include <string>

#include "OvFunctor.h"
#include "OvMapInfoInterface.h"
#include "OvTime.h"

class OvArgumentBuilder;
class OvFileParser;
class OvMapChangeDetails;
class OvMapFileLineSet;
class OvMapInfo;

/// The lines of one info type held by an OvMapInfo.
///
/// Owns its argument lists and its handler; a copy copies the lines and
/// binds a new handler to the new parent.
class OvMapInfoData
{
public:
  /// type -1 for an info built from a list of names.
  OvMapInfoData(OvMapInfo *parent, const char *keyword, int type);
  /// A copy of other's type, keyword and lines whose handler is bound to
  /// parent.
  OvMapInfoData(OvMapInfo *parent, const OvMapInfoData &other);
  OvMapInfoData(const OvMapInfoData &other) = delete;
  /// Copies type, keyword and lines; the handler stays bound to this
  /// data's parent.
  OvMapInfoData &operator=(const OvMapInfoData &other);
  ~OvMapInfoData();

  OvMapInfo *myParent;
  int myType;
  std::string myKeyword;
  std::list<OvArgumentBuilder *> myInfo;
  /// Bound to the parent's handleInfo; null without a parent.
  OvRetFunctor1C<bool, OvMapInfo, OvArgumentBuilder *> *myInfoCB;

protected:
  void copyLines(const OvMapInfoData &other);
  void deleteLines();
};

/// The typed information lines of a map ("MapInfo:", "TaskInfo:",
/// "RouteInfo:" and the others), each held as its parsed argument list and
/// grouped by info type. The meaning of the arguments belongs to whoever
/// produces the map; here they are only stored, found and written back.
///
/// A keyword prefix ("_" for the inactive lines) goes before every info name
/// to make its keyword. Names and keywords compare without regard to case.
///
/// No lock of its own: the owning map serialises every access.
class OvMapInfo : public OvMapInfoInterface
{
public:
  /// With a null infoNameList all eight info types are held; otherwise one
  /// type (numbered -1) per non-empty name. keywordPrefix null gives none.
  OvMapInfo(const char **infoNameList = nullptr, size_t infoNameCount = 0,
            const char *keywordPrefix = nullptr);
  OvMapInfo(const OvMapInfo &other);
  OvMapInfo &operator=(const OvMapInfo &other);
  ~OvMapInfo() override;

  int getInfoCount() override;
  std::list<std::string> getInfoNames() override;
  std::list<OvArgumentBuilder *> *getInfo(const char *infoName) override;
  std::list<OvArgumentBuilder *> *getInfo(int infoType) override;
  std::list<OvArgumentBuilder *> *getMapInfo() override;
  bool setInfo(const char *infoName,
               const std::list<OvArgumentBuilder *> *infoList,
               OvMapChangeDetails *changeDetails = nullptr) override;
  bool setInfo(int infoType, const std::list<OvArgumentBuilder *> *infoList,
               OvMapChangeDetails *changeDetails = nullptr) override;
  bool setMapInfo(const std::list<OvArgumentBuilder *> *mapInfo,
                  OvMapChangeDetails *changeDetails = nullptr) override;
  /// Info types in the held order ("VivazInfo:" first, then by name
  /// ignoring case), lines in the order held.
  void writeInfoToFunctor(OvFunctor1<const char *> *functor,
                          const char *endOfLineChars) override;
  const char *getInfoName(int infoType) override;

  /// Empties every type's lines; the types stay.
  virtual void clear();
  virtual bool addToFileParser(OvFileParser *fileParser);
  virtual bool remFromFileParser(OvFileParser *fileParser);
  virtual OvTime getTimeChanged() const;

  const char *getKeywordPrefix() const { return myPrefix.c_str(); }

  /// The handler of every held keyword: keeps a copy of the line under the
  /// info type whose keyword the parser recorded.
  bool handleInfo(OvArgumentBuilder *arg);

protected:
  struct CaseLess
  {
    bool operator()(const std::string &a, const std::string &b) const;
  };
  /// The order info types are held and written in: "VivazInfo:" first, then
  /// the other names ignoring case.
  struct InfoNameLess
  {
    bool operator()(const std::string &a, const std::string &b) const;
  };
  typedef std::map<std::string, OvMapInfoData *, InfoNameLess> InfoDataMap;

  OvMapInfoData *findData(const char *infoName);
  /// The lines of data as numbered lines, child lines joining the line
  /// above them, for a change search.
  void writeLinesToLineSet(const char *infoName, OvMapInfoData *data,
                           OvMapChangeDetails *changeDetails,
                           OvMapFileLineSet *lineSet);
  void copyFrom(const OvMapInfo &other);
  void deleteData();

  OvTime myTimeChanged;
  int myNumInfos;
  std::string myPrefix;
  std::map<int, std::string> myInfoTypeToNameMap;
  InfoDataMap myInfoNameToDataMap;
  std::map<std::string, std::string, CaseLess> myKeywordToInfoNameMap;
};

#endif // OVMAPINFO_H
