#ifndef OVQMAPINFOFEEDBACKTYPE_H
#define OVQMAPINFOFEEDBACKTYPE_H

#include "OvQArgInfo.h"

/// The parser and writer of a map's MapInfo "FeedbackType" lines. The whole
/// text of a line, keyword included, is one feedback type of the map data's
/// prototype manager; its words are not read as parameters. Each text is
/// registered once, and the lines are written back in sorted order, each as
/// the text it was registered with. Runs on the GUI thread.
class OvQMapInfoFeedbackType : public OvQArgInfo
{
public:
  /// Map processing makes it with the keyword "FeedbackType".
  OvQMapInfoFeedbackType(OvQMapData *mapData, const QString &keyword, const QString &infoName);
  ~OvQMapInfoFeedbackType() override;

  using OvQArgInfo::addArgBuilder;

  /// Registers the line's whole text: 1, or 2 without map data or line.
  int process(OvArgumentBuilder *arg) override;
  /// Never called: process() reads no parameters. False.
  bool processParams() override;
  /// Appends one line per registered feedback type; 1 (2 without map data
  /// or line list).
  virtual int addArgBuilder(std::list<OvArgumentBuilder *> *lines);
};

#endif // OVQMAPINFOFEEDBACKTYPE_H
