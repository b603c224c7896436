#ifndef OVQWINDOWTITLE_H
#define OVQWINDOWTITLE_H

#include <QApplication>
#include <QFont>
#include <QFontMetrics>
#include <QScreen>
#include <QString>
#include <QWidget>

#include <algorithm>

/// The room a window's title takes in the title bar the window manager
/// draws over it: the title's text in the bar's bold font, with the window
/// manager's buttons (icon, iconify, maximize, close) and margins beside
/// it. A window narrower than that shows its title cut ("Tolvan...Scan").
/// GUI thread only.
class OvQWindowTitle
{
public:
  /// The buttons a window manager puts in a title bar beside the title: an
  /// icon, iconify, maximize and close.
  static constexpr int TITLE_BAR_BUTTONS = 4;
  /// Room around the title's text and between the buttons.
  static constexpr int TITLE_BAR_PADDING = 40;

  /// The least width, in pixels, of a window whose title bar shows the
  /// whole title; 0 for an empty title.
  static int widthFor(const QString &title)
  {
    if (title.isEmpty())
      return 0;
    // Window managers draw titles bold at about the application's size;
    // the buttons are square and, with the room between them, take about
    // two lines of that font each.
    QFont font = QApplication::font();
    font.setBold(true);
    const QFontMetrics metrics(font);
    const int buttonSize = metrics.height() * 2;
    return metrics.horizontalAdvance(title) + TITLE_BAR_BUTTONS * buttonSize + TITLE_BAR_PADDING;
  }

  /// Widens the window to the width its title asks for (never wider than
  /// the screen it is on); one not shown yet also keeps that width as its
  /// least.
  static void fitWidth(QWidget *window)
  {
    if (window == nullptr)
      return;
    int width = widthFor(window->windowTitle());
    QScreen *screen = window->screen() != nullptr ? window->screen() : QApplication::primaryScreen();
    if (screen != nullptr)
      width = std::min(width, screen->availableGeometry().width());
    width = std::min(width, window->maximumWidth());
    if (!window->isVisible() && width > window->minimumWidth())
      window->setMinimumWidth(width);
    if (window->width() < width)
      window->resize(width, window->height());
  }
};

#endif // OVQWINDOWTITLE_H
