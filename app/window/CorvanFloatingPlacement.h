#ifndef CORVANFLOATINGPLACEMENT_H
#define CORVANFLOATINGPLACEMENT_H

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QStyle>
#include <QWidget>

#include <algorithm>
#include <optional>

/// Where the main window's floating tool windows (the palettes, and tool
/// bars the operator floated) open: beside the window, each in sight.
/// A place is sought, in this order, in a column right of the window's
/// frame, in one left of it, and, when the screen has no room beside the
/// window (a maximised one), along the window's right edge below its menus
/// and tool bars; down each column, clear of the floating windows already
/// shown. Whatever is found lies wholly on the screen.
class CorvanFloatingPlacement
{
public:
  /// Gap between a floating window and the window or another one.
  static constexpr int GAP = 8;

  /// The frame's top-left corner for a floating window whose frame has
  /// the size, beside the main window's frame, on the screen's available
  /// area, clear of the frames taken and, inside the window, of the area
  /// to keep clear (its menu bar and tool bars).
  static QPoint place(const QSize &frameSize, const QRect &windowFrame, const QRect &screen,
                      const QList<QRect> &taken, const QRect &keepClear)
  {
    const QSize size(std::min(frameSize.width(), screen.width()), std::min(frameSize.height(), screen.height()));
    const int top = std::max(windowFrame.top(), screen.top());
    // Beside the window, right then left.
    if (auto at = placeInColumn(windowFrame.right() + 1 + GAP, top, size, screen, taken))
      return *at;
    if (auto at = placeInColumn(windowFrame.left() - GAP - size.width(), top, size, screen, taken))
      return *at;
    // Over the window, along its right edge, below its menus and tool bars.
    const int right = std::min(windowFrame.right(), screen.right());
    const int insideTop = keepClear.isValid() ? keepClear.bottom() + 1 + GAP : top;
    QList<QRect> takenInside = taken;
    if (keepClear.isValid())
      takenInside << keepClear;
    if (auto at = placeInColumn(right - GAP - size.width(), insideTop, size, screen, takenInside))
      return *at;
    // No free place: on the screen, at the window's right edge.
    return QPoint(std::clamp(right - GAP - size.width(), screen.left(), screen.right() + 1 - size.width()),
                  std::clamp(insideTop, screen.top(), screen.bottom() + 1 - size.height()));
  }

  /// The window's frame as the window manager draws it; one not shown yet
  /// (its frame unknown) with room for a title bar and borders.
  static QRect frameOf(const QWidget *window)
  {
    const QRect frame = window->frameGeometry();
    if (frame != window->geometry() || window->isVisible() ||
        window->windowFlags().testFlag(Qt::FramelessWindowHint))
      return frame;
    const int titleHeight = window->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, window);
    const int border = window->style()->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, window);
    return frame.adjusted(-border, -titleHeight - border, border, border);
  }

private:
  /// Down the column at x from the top y: the first place of the size
  /// that is clear of every rectangle given and lies on the screen.
  static std::optional<QPoint> placeInColumn(int x, int top, const QSize &size, const QRect &screen,
                                             const QList<QRect> &taken)
  {
    int y = std::max(top, screen.top());
    for (;;)
    {
      const QRect candidate(QPoint(x, y), size);
      if (!screen.contains(candidate))
        return std::nullopt;
      auto overlap = std::find_if(taken.begin(), taken.end(),
                                  [&candidate](const QRect &rect) { return rect.intersects(candidate); });
      if (overlap == taken.end())
        return candidate.topLeft();
      y = overlap->bottom() + 1 + GAP;
    }
  }
};

#endif // CORVANFLOATINGPLACEMENT_H
