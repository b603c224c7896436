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
#include <functional>
#include <map>
#include <memory>
#include <vector>

/// A grid over rectangles given by position (a layer's items, a block's
/// lines), so that a paint or a pick visits only those near an area. Each
/// cell lists, ascending, the positions whose rectangle meets it; one that is
/// not finite or spans too many cells is met by every query, one left out
/// (see make()) by none. Only a first cut: what it returns still gets its
/// own tests.
class OvQMapRectGrid
{
public:
  /// Gives the rectangle of a position; false leaves the position out.
  using RectOf = std::function<bool(int position, OvQ::DoubleRect *rect)>;

  /// Makes the grid over the positions 0 .. count - 1; none (isMade()
  /// false) for fewer than pay for one or without a finite rectangle.
  void make(int count, const RectOf &rectOf);
  void clear();
  bool isMade() const { return myIsMade; }
  /// Calls take(position) for the positions whose rectangle may meet the
  /// rect, unordered and possibly more than once; false, taking nothing,
  /// without a grid or when the rect covers most of it, where walking every
  /// position costs less.
  template <typename Take>
  bool visit(const OvQ::DoubleRect &rect, Take take) const
  {
    if (!myIsMade)
      return false;
    const int column1 = cellOf(rect.left, myLeft, myCellWidth, myColumns);
    const int column2 = cellOf(rect.right, myLeft, myCellWidth, myColumns);
    const int row1 = cellOf(rect.top, myTop, myCellHeight, myRows);
    const int row2 = cellOf(rect.bottom, myTop, myCellHeight, myRows);
    const qint64 cells = qint64(column2 - column1 + 1) * (row2 - row1 + 1);
    if (cells * 2 > qint64(myColumns) * myRows)
      return false;
    for (int column = column1; column <= column2; ++column)
    {
      for (int row = row1; row <= row2; ++row)
      {
        const size_t cell = static_cast<size_t>(column) * myRows + row;
        for (int i = myCellStart[cell]; i < myCellStart[cell + 1]; ++i)
          take(myCellPositions[static_cast<size_t>(i)]);
      }
    }
    for (int position : myAlways)
      take(position);
    return true;
  }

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

  bool myIsMade = false;
  double myLeft = 0;
  double myTop = 0;
  double myCellWidth = 1;
  double myCellHeight = 1;
  int myColumns = 0;
  int myRows = 0;
  std::vector<int> myCellStart; // myColumns * myRows + 1
  std::vector<int> myCellPositions;
  /// Not finite or over too many cells: met by every query.
  std::vector<int> myAlways;
};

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
  OvQMapRectGrid myGrid;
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
  /// Starts the preview of that serial afresh; 0 ends it.
  void resetPreview(quint64 serial)
  {
    myPreviewSerial = serial;
    myPreviewScans.clear();
    myIsPreviewChanged = false;
    myIsPreviewComplete = false;
    myPreviewRepaintTimer.invalidate();
  }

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
