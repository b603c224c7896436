#ifndef OVQTOOLBAR_H
#define OVQTOOLBAR_H

#include "OvQHasToolButtons.h"

#include <QList>
#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QToolBar>

class OvQTool;
class OvQToolBarUserPrefs;
class OvQToolButton;
class QAction;
class QMainWindow;

/// A tool bar of the main window that the user may customise. The buttons
/// and tools added through its add operations are its indexed entries (in
/// the order added); each has three flags: hidden by the user, hidden by the
/// program, and customizable (listed in the customise dialog). An entry is
/// shown exactly while neither the user nor the program hides it, so the
/// two reasons never overwrite each other. Anything else in the bar (the
/// buttons its actions make, separators, combo boxes) is no entry.
///
///   OvQToolBar *bar = new OvQToolBarSomething("ToolBar/Map", mainWindow, "map");
///   bar->addButton("zoom_in.png", "map/", tr("Zoom In"), QString(), view, SLOT(zoomIn()));
///   bar->addSeparator();
///   ...
///   bar->readState();   // the user's hidden entries, by text label
///
/// The bar's visibility and the text labels of the entries the user hid are
/// stored under the bar's settings group as "/isVisible" and "/HiddenButtons"
/// (texts joined by "|"). The choice follows the text label, not the index:
/// entries added in another order keep it, and entries with equal texts
/// share it; entries without a text are never stored.
///
/// Qt 6 lays out a tool bar's widgets through its actions: the bar shows a
/// widget exactly while its action is visible, so entries and separators are
/// shown and hidden through their actions, and an entry counts as visible
/// while its action is (also before the bar has laid it out). Entries are held by guarded pointers (the
/// widgets are the bar's children, not owned here). Indexes out of range are
/// refused with an assertion warning and a false, null pixmap or null text.
/// GUI thread only.
class OvQToolBar : public QToolBar, public OvQHasToolButtons
{
  Q_OBJECT

public:
  /// Docked in the main window when one is given. An empty settings group
  /// leaves the bar without preferences: readState() and saveState() then
  /// only warn.
  OvQToolBar(const QString &settingsGroup, QMainWindow *mainWindow, const char *name = nullptr);
  ~OvQToolBar() override;

  /// The bar visibility that the last readState() read (false before).
  virtual bool isVisibleInPrefs();
  int getButtonCount() override;
  /// Visible as seen from the bar: true while only the bar itself is hidden.
  bool isButtonVisible(int index) override;
  bool isButtonHiddenByUser(int index) override;
  bool isButtonHiddenByApp(int index) override;
  virtual bool isButtonEnabled(int index);
  bool isButtonCustomizable(int index) override;
  /// Stores the flag only.
  void setButtonCustomizable(int index, bool isCustomizable) override;
  /// -1 for a widget that is no entry.
  virtual int getButtonIndex(const QWidget *widget);
  /// The normal pixmap of a tool button's icon, or a tool's pixmap.
  QPixmap getButtonPixmap(int index) override;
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
  /// As addButton(), repeating its signals while it is held.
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

  virtual QString getSettingsGroup();

public slots:
  /// Shows or hides the entry; its flags stay as they are.
  void setButtonVisible(int index, bool isVisible) override;
  void setButtonHiddenByUser(int index, bool isHidden) override;
  void setButtonHiddenByApp(int index, bool isHidden) override;
  /// For a command-bound button its own (user) enabled state.
  virtual void setButtonEnabled(int index, bool isEnabled);
  /// The bar's visibility in its main window and the texts of the entries
  /// hidden by the user.
  void saveState() override;
  /// Hides exactly the entries whose text is stored as hidden and shows the
  /// other entries with a text, then updates the separators. The bar itself
  /// is neither shown nor hidden.
  void readState() override;

protected:
  /// Whether the index names an entry; warns when not.
  bool isValidIndex(int index) const;
  /// The entry's widget; null once it is gone.
  QWidget *entry(int index) const;
  void appendEntry(QWidget *widget);
  /// The bar's action that lays out the widget; null when there is none.
  QAction *actionOfWidget(const QWidget *widget) const;
  /// Whether the widget is shown as seen from the bar.
  bool isShownInBar(const QWidget *widget) const;
  OvQToolButton *makeButton(const QString &iconFile, const QString &iconFolder,
                            const QString &textLabel, const QString &toolTip, bool isToggle,
                            QObject *receiver, const char *slot);

  QString mySettingsGroup;
  /// A child of the bar; null when the group is empty.
  OvQToolBarUserPrefs *myUserPrefs;
  /// The entries, in the order added; not owned.
  QList<QPointer<QWidget>> myButtons;
  QList<bool> myHiddenByUser;
  QList<bool> myHiddenByApp;
  QList<bool> myCustomizable;
  bool myIsVisibleInPrefs;
};

#endif // OVQTOOLBAR_H
