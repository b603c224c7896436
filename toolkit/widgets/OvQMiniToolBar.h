#ifndef OVQMINITOOLBAR_H
#define OVQMINITOOLBAR_H

#include "OvQHBox.h"
#include "OvQHasToolButtons.h"
#include "OvQToolButtonRegistrar.h"

#include <QList>
#include <QPointer>
#include <QString>

class OvQTool;
class OvQToolBarUserPrefs;
class QToolButton;

/// A small row (or column) of auto-raised tool buttons, separators and tool
/// widgets that lives inside another widget, such as the camera view.
///
/// The buttons and tools are its entries, identified by index in the order
/// added; separators are children but not entries. An entry shows only
/// while neither the user nor the application hides it. The entries the
/// user hid are stored by name (a tool button's object name, a tool's name)
/// under the bar's settings group (such as "ToolBar/Camera"): the owner adds
/// the entries, then calls readState(), and saveState() when the user's
/// choice is to be kept. Entries without a name cannot be stored as hidden.
/// GUI thread only.
class OvQMiniToolBar : public OvQHBox, public OvQHasToolButtons, public OvQToolButtonRegistrar
{
  Q_OBJECT

public:
  /// An empty group leaves the bar without preferences: readState() and
  /// saveState() then do nothing.
  OvQMiniToolBar(const QString &settingsGroup, Qt::Orientation orientation,
                 QWidget *parent = nullptr, const char *name = nullptr);
  ~OvQMiniToolBar() override;

  virtual Qt::Orientation orientation() const;
  virtual void setOrientation(Qt::Orientation orientation);
  /// A separator that always stands across the bar.
  virtual void addSeparator();
  /// The bar visibility last read by readState().
  virtual bool isVisibleInPrefs() const;

  int getButtonCount() override;
  bool isButtonVisible(int index) override;
  bool isButtonHiddenByUser(int index) override;
  bool isButtonHiddenByApp(int index) override;
  virtual bool isButtonEnabled(int index);
  bool isButtonCustomizable(int index) override;
  void setButtonCustomizable(int index, bool isCustomizable) override;
  /// -1 when the widget is no entry.
  virtual int getButtonIndex(QWidget *widget);
  QPixmap getButtonPixmap(int index) override;
  /// Null for an entry that is neither a tool button nor a tool.
  QString getButtonName(int index) override;

  /// A tool button with the icon set of the file in the icon folder, named
  /// name, whose clicked() calls the receiver's member (a SLOT() text) when
  /// both are given; owned by the bar.
  virtual QToolButton *addButton(const QString &fileName, const QString &relPathName,
                                 const QString &name, const QString &toolTip,
                                 QObject *receiver = nullptr, const char *member = nullptr);
  /// As addButton(), a toggle button whose toggled(bool) calls the member.
  virtual QToolButton *addToggleButton(const QString &fileName, const QString &relPathName,
                                       const QString &name, const QString &toolTip,
                                       QObject *receiver = nullptr, const char *member = nullptr);
  /// Appends a tool button made elsewhere (by an action) as an entry.
  void registerToolButton(QToolButton *btn) override;
  /// Appends the tool's widget as an entry; the tool must be a QWidget.
  virtual void addTool(OvQTool *tool);

  /// Hides every separator that has no shown entry between it and the start
  /// or the separator shown before it.
  void updateSeparators() override;

  virtual QString getSettingsGroup() const;

public slots:
  /// Shows or hides the entry; its flags stay as they are.
  void setButtonVisible(int index, bool isVisible) override;
  void setButtonHiddenByUser(int index, bool isHidden) override;
  void setButtonHiddenByApp(int index, bool isHidden) override;
  virtual void setButtonEnabled(int index, bool isEnabled);
  void saveState() override;
  void readState() override;

signals:
  void orientationChanged(Qt::Orientation orientation);
  void layoutChanged();

protected:
  /// Whether the index names an entry; reports it when not.
  bool isValidIndex(int index) const;
  /// Appends an entry: shown by both flags and listed for customising.
  void appendEntry(QWidget *widget);
  /// The entry's widget, null once it is gone.
  QWidget *entry(int index) const;
  QToolButton *makeButton(const QString &fileName, const QString &relPathName, bool isToggle,
                          const QString &name, const QString &toolTip, QObject *receiver,
                          const char *member);
  /// The widget's pixmap in the customise dialog.
  static QPixmap iconPixmap(QToolButton *button);

  Qt::Orientation myOrientation;
  QString mySettingsGroup;
  /// A child of the bar; null when the group is empty.
  OvQToolBarUserPrefs *myUserPrefs;
  /// The entries; not owned (the bar's own buttons are its children).
  QList<QPointer<QWidget>> myButtons;
  QList<bool> myHiddenByUser;
  QList<bool> myHiddenByApp;
  QList<bool> myCustomizable;
  bool myIsVisibleInPrefs;
};

#endif // OVQMINITOOLBAR_H
