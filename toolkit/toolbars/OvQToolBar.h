#ifndef OVQTOOLBAR_H
#define OVQTOOLBAR_H

#include "OvQHasToolButtons.h"

#include <QPixmap>
#include <QString>
#include <QToolBar>

class OvQHeldButtonWatcher;
class OvQTool;
class OvQToolButton;
class QAction;
class QMainWindow;

/// A tool bar of the main window that the user may customise. The buttons
/// and tools added through its add operations are its entries (see
/// OvQHasToolButtons); anything else in the bar (the buttons its actions
/// make, separators, combo boxes) is no entry.
///
///   OvQToolBar *bar = new OvQToolBarSomething("ToolBar/Map", mainWindow, "map");
///   bar->addButton("zoom_in.png", "map/", tr("Zoom In"), QString(), view, SLOT(zoomIn()));
///   bar->addSeparator();
///   ...
///   bar->readState();   // the user's hidden entries, by text label
///
/// An entry's name is its text label, so the user's choice follows the text,
/// not the index: entries added in another order keep it, and entries with
/// equal texts share it.
///
/// Qt 6 lays out a tool bar's widgets through its actions: the bar shows a
/// widget exactly while its action is visible, so entries and separators are
/// shown and hidden through their actions, and an entry counts as visible
/// while its action is (also before the bar has laid it out). Buttons follow
/// the main window's tool button style (text labels under the icons or not)
/// and its icon size (large icons or not).
/// GUI thread only.
class OvQToolBar : public QToolBar, public OvQHasToolButtons
{
  Q_OBJECT

public:
  /// Docked in the main window when one is given. Its object name is the
  /// name when one is given, else the settings group. An empty settings
  /// group leaves the bar without preferences: readState() and saveState()
  /// then only warn.
  OvQToolBar(const QString &settingsGroup, QMainWindow *mainWindow, const char *name = nullptr);
  ~OvQToolBar() override;

  /// Visible as seen from the bar: true while only the bar itself is hidden.
  bool isButtonVisible(int index) override;
  /// A tool button's text label or a tool's text; null for anything else.
  virtual QString getButtonText(int index);
  /// The name the customise dialog lists: the text label.
  QString getButtonName(int index) override;

  /// A tool button with the icon of the file in the icon folder and the text
  /// label (also its tool tip unless toolTip is not null), whose clicked()
  /// calls the receiver's slot (a SLOT() text) when a slot is given.
  virtual OvQToolButton *addButton(const QString &iconFile, const QString &iconFolder,
                                   const QString &textLabel, const QString &toolTip,
                                   QObject *receiver = nullptr, const char *slot = nullptr);
  /// As addButton(), a toggle button with the icon's on image, whose
  /// toggled(bool) calls the slot when both receiver and slot are given.
  virtual OvQToolButton *addToggleButton(const QString &iconFile, const QString &iconFolder,
                                         const QString &textLabel, const QString &toolTip,
                                         QObject *receiver = nullptr, const char *slot = nullptr);
  /// As addButton(), repeating its signals while it is held; a hold whose
  /// release cannot come (see getHeldButtonWatcher()) ends the repeat.
  virtual OvQToolButton *addAutoRepeatButton(const QString &iconFile, const QString &iconFolder,
                                             const QString &textLabel, const QString &toolTip,
                                             QObject *receiver = nullptr,
                                             const char *slot = nullptr);
  /// Appends a button as an entry (shown, customizable), putting it into the
  /// bar when it is not there yet.
  virtual void addToolButton(OvQToolButton *btn);
  /// Appends a tool, which must be a QWidget, as an entry.
  virtual void addTool(OvQTool *tool);

  /// Hides each separator that has no visible widget between it and the
  /// start of the bar or the separator shown before it; a separator after
  /// the last visible widget stays.
  void updateSeparators() override;
  void setButtonVisible(int index, bool isVisible) override;

  /// Lets go of the bar's press-and-hold buttons whose release cannot come
  /// (a modal box, the bar hidden or deactivated, the focus gone); made on
  /// first use, a child of the bar. The bar's auto-repeating buttons are
  /// watched; a bar watches its other held buttons itself.
  OvQHeldButtonWatcher *getHeldButtonWatcher();

protected:
  /// The bar's action that lays out the widget; null when there is none.
  QAction *actionOfWidget(const QWidget *widget) const;
  /// Whether the widget is shown as seen from the bar.
  bool isShownInBar(const QWidget *widget) const;
  OvQToolButton *makeButton(const QString &iconFile, const QString &iconFolder,
                            const QString &textLabel, const QString &toolTip, bool isToggle,
                            QObject *receiver, const char *slot);
  /// Puts a widget into the bar, a tool button with the bar's button style.
  void addEntryWidget(QWidget *widget);
};

#endif // OVQTOOLBAR_H
