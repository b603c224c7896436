#ifndef OVQHASTOOLBUTTONS_H
#define OVQHASTOOLBUTTONS_H

#include <QList>
#include <QPixmap>
#include <QPointer>
#include <QString>

class OvQToolBarUserPrefs;
class QWidget;

/// An owner of tool-bar entries that the user may hide: the tool bars of
/// the main window and the mini tool bars. The customise dialog of the tool
/// bars lists every entry whose customise flag is set, with its name and
/// pixmap, and calls updateSeparators() and saveState() once the user has
/// chosen.
///
/// The entries are tool buttons and tools, identified by index in the order
/// added. Each has three flags: hidden by the user, hidden by the program,
/// and customizable. An entry is shown exactly while neither the user nor
/// the program hides it, so the two reasons never overwrite each other.
/// The entries are held by guarded pointers (the widgets belong to the bar).
///
/// The user's choice is stored by entry name, under the bar's settings
/// group: "/isVisible" for the bar and "/HiddenButtons" for the names of the
/// entries hidden by the user (joined by "|"); entries without a name are
/// never stored. How an entry is shown, what its name is and which
/// separators show are the bar's own. Indexes out of range are refused with
/// an assertion warning and a false, null pixmap or null text.
class OvQHasToolButtons
{
public:
  virtual ~OvQHasToolButtons();

  /// The entries counted for customising; a bar may count more.
  virtual int getButtonCount();
  /// The normal pixmap of a tool button's icon, or a tool's pixmap.
  virtual QPixmap getButtonPixmap(int index);
  /// The name the customise dialog lists and the stored choice uses.
  virtual QString getButtonName(int index) = 0;
  /// Whether the entry is listed in the customise dialog.
  virtual bool isButtonCustomizable(int index);
  /// Stores the flag only.
  virtual void setButtonCustomizable(int index, bool isCustomizable);
  /// Whether the entry shows, as seen from the bar.
  virtual bool isButtonVisible(int index) = 0;
  virtual bool isButtonHiddenByUser(int index);
  virtual bool isButtonHiddenByApp(int index);
  /// Shows or hides the entry; its flags stay as they are.
  virtual void setButtonVisible(int index, bool isVisible) = 0;
  virtual void setButtonHiddenByUser(int index, bool isHidden);
  virtual void setButtonHiddenByApp(int index, bool isHidden);
  virtual bool isButtonEnabled(int index);
  /// For a command-bound button its own (user) enabled state.
  virtual void setButtonEnabled(int index, bool isEnabled);
  /// -1 for a widget that is no entry.
  virtual int getButtonIndex(const QWidget *widget);
  virtual void updateSeparators() = 0;
  /// Hides exactly the entries whose name is stored as hidden and shows the
  /// other named entries, then updates the separators. The bar itself is
  /// neither shown nor hidden.
  virtual void readState();
  /// The bar's visibility in its parent and the names of the entries hidden
  /// by the user.
  virtual void saveState();
  /// The bar visibility that the last readState() read (false before).
  virtual bool isVisibleInPrefs() const;
  virtual QString getSettingsGroup() const;

protected:
  /// The bar is the widget, already made; its preferences under the
  /// settings group become its child. An empty group is refused with a
  /// warning and leaves the bar without preferences: readState() and
  /// saveState() then only warn.
  OvQHasToolButtons(QWidget *bar, const QString &settingsGroup);

  /// Whether the index names an entry; warns when not.
  bool isValidIndex(int index) const;
  /// The entry's widget; null once it is gone.
  QWidget *entry(int index) const;
  /// Appends an entry: shown by both flags and customizable.
  void appendEntry(QWidget *widget);
  /// The number of entries the bar holds.
  int entryCount() const;

private:
  struct Entry
  {
    QPointer<QWidget> widget;
    bool isHiddenByUser = false;
    bool isHiddenByApp = false;
    bool isCustomizable = true;
  };

  QWidget *myBar;
  QString mySettingsGroup;
  OvQToolBarUserPrefs *myUserPrefs; // a child of the bar; null without a group
  QList<Entry> myButtons;
  bool myIsVisibleInPrefs = false;
};

#endif // OVQHASTOOLBUTTONS_H
