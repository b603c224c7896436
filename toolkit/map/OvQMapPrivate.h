#ifndef OVQMAPPRIVATE_H
#define OVQMAPPRIVATE_H

#include "OvQMap.h"

#include <QByteArray>
#include <QElapsedTimer>

#include <QLine>
#include <QString>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <map>
#include <memory>
#include <vector>

// --- compact data lines ---
class OvQMapCoordItem;
class OvQMapLine;

/// The data lines of one type on a scan line layer, kept compact while
/// nobody needs their items: the ends of each line as the map data added
/// them, and the item of a line, made from the type's prototype when
/// somebody asks for it (picking, a tool tip) or when the line's object is
/// made in the map data (so that the item follows its edits). Until then a
/// stand-in, a subjectless clone of the prototype, paints and tests the line
/// in the item's place. The block's lines come before the layer's list;
/// walking the layer as a whole first moves every item into the list, in
/// the order of the lines, and ends the block. Positions never change: a
/// line whose item left the map, or whose object left the map data, stays
/// as a removed position.
class OvQMapLineBlock
{
public:
  OvQMapLineBlock() = default;
  ~OvQMapLineBlock();

  OvQMapLineBlock(const OvQMapLineBlock &) = delete;
  OvQMapLineBlock &operator=(const OvQMapLineBlock &) = delete;

  int count() const { return static_cast<int>(myLines.size()); }
  bool isRemoved(int index) const
  {
    return static_cast<size_t>(index) < myRemoved.size() && myRemoved[static_cast<size_t>(index)];
  }
  void setRemoved(int index)
  {
    if (myRemoved.empty())
      myRemoved.assign(myLines.size(), false);
    myRemoved[static_cast<size_t>(index)] = true;
  }
  OvQMapCoordItem *itemAt(int index) const
  {
    return static_cast<size_t>(index) < myItems.size() ? myItems[static_cast<size_t>(index)]
                                                       : nullptr;
  }
  /// The position of a made item, or -1.
  int indexOf(const OvQMapItem *item) const;
  /// A line whose compact form is what shows: neither removed nor an item.
  bool isCompact(int index) const { return !isRemoved(index) && itemAt(index) == nullptr; }
  /// The rectangle the stand-in gives the line at the position.
  OvQ::DoubleRect lineRect(int index) const;

  /// Makes the grid over the lines' rectangles.
  void makeGrid();
  /// Appends the positions of the lines whose rectangle may meet the rect,
  /// ascending and each once; every position when the grid does not help.
  void candidates(const OvQ::DoubleRect &rect, std::vector<int> *positions) const;

  /// The data-line type.
  QString myType;
  /// Owned; paints and tests the lines that have no item.
  OvQMapLine *myStandIn = nullptr;
  /// Whether the lines are shown (their prototype was).
  bool myIsShown = false;
  std::vector<QLine> myLines;
  /// Empty until the first item is made, then one per line.
  std::vector<OvQMapCoordItem *> myItems;
  /// Empty until the first position is removed, then one per line.
  std::vector<bool> myRemoved;
  /// The positions that have an item, in the order the items were made.
  std::vector<int> myMade;
  /// How many made line objects of the map data the block has looked at.
  int myDataMadeCount = 0;

private:
  static int cellOf(double value, double origin, double size, int count)
  {
    const double cell = std::floor((value - origin) / size);
    if (!(cell >= 0))
      return 0;
    if (cell >= count - 1)
      return count - 1;
    return static_cast<int>(cell);
  }

  bool myHasGrid = false;
  double myLeft = 0;
  double myTop = 0;
  double myCellWidth = 1;
  double myCellHeight = 1;
  int myColumns = 0;
  int myRows = 0;
  std::vector<int> myCellStart;
  std::vector<int> myCellLines;
  /// Lines over too many cells: looked at by every query.
  std::vector<int> myAlways;
};

/// The layer table of an OvQMap: layer id to the layer's item list, which may
/// be absent. Walking it in ascending key order is the painting order. Only
/// the map's own sources include this header.
class OvQMapPrivate
{
public:
  using LayerTable = std::map<int, OvQMapItemList *>;

  OvQMapPrivate() = default;
  /// Deletes every list; a list that owns its items deletes them too.
  ~OvQMapPrivate()
  {
    for (auto &entry : myLayers)
      delete entry.second;
  }

  /// The layer's block of compact lines, or null.
  OvQMapLineBlock *block(int layer) const
  {
    if (myBlocks.empty())
      return nullptr;
    auto found = myBlocks.find(layer);
    return found == myBlocks.end() ? nullptr : found->second.get();
  }

  OvQMapPrivate(const OvQMapPrivate &) = delete;
  OvQMapPrivate &operator=(const OvQMapPrivate &) = delete;

  /// The layer's list, or null when the layer has no entry or no list.
  OvQMapItemList *list(int layer) const
  {
    auto found = myLayers.find(layer);
    return found == myLayers.end() ? nullptr : found->second;
  }

  LayerTable myLayers;
  // --- compact data lines ---
  /// Blocks of compact lines, by layer; each such layer has a list too.
  std::map<int, std::unique_ptr<OvQMapLineBlock>> myBlocks;

  // --- build preview ---
  /// How far the running tile creation has bucketed one scan's points.
  struct PreviewScan
  {
    QByteArray scanType;
    int layer = 0;
    /// The scan's first points, in the map data's order, that are bucketed.
    size_t ready = 0;
  };
  /// Serial of the running creation's preview; 0 while none runs.
  quint64 myPreviewSerial = 0;
  std::vector<PreviewScan> myPreviewScans;
  /// Points got ready since the views were last asked to repaint.
  bool myIsPreviewChanged = false;
  /// A scan got ready to its last point since then: no need to wait.
  bool myIsPreviewComplete = false;
  /// Since the views were last asked to repaint; invalid before the first.
  QElapsedTimer myPreviewRepaintTimer;
};

#endif // OVQMAPPRIVATE_H
