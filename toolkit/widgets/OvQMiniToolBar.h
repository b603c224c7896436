#ifndef OVQMINITOOLBAR_H
#define OVQMINITOOLBAR_H

#include "OvQHBox.h"
#include "OvQHasToolButtons.h"
#include "OvQToolButtonRegistrar.h"

#include <QString>

class OvQTool;
class QToolButton;

/// A small row (or column) of auto-raised tool buttons, separators and tool
/// widgets that lives inside another widget, such as the camera view.
///
/// The buttons and tools are its entries (see OvQHasToolButtons);
/// separators are children but not entries. An entry's name is a tool
/// button's object name or a tool's name; the owner adds the entries, then
/// calls readState(), and saveState() when the user's choice is to be kept
/// under the bar's settings group (such as "ToolBar/Camera"). GUI thread
/// only.
class OvQMiniToolBar : public OvQHBox, public OvQHasToolButtons, public OvQToolButtonRegistrar
{
  Q_OBJECT

public:
  /// An empty group leaves the bar without preferences: readState() and
  /// saveState() then only warn.
  OvQMiniToolBar(const QString &settingsGroup, Qt::Orientation orientation,
                 QWidget *parent = nullptr, const char *name = nullptr);
  ~OvQMiniToolBar() override;

  virtual Qt::Orientation orientation() const;
  virtual void setOrientation(Qt::Orientation orientation);
  /// A separator that always stands across the bar.
  virtual void addSeparator();

  bool isButtonVisible(int index) override;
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
  void setButtonVisible(int index, bool isVisible) override;

signals:
  void orientationChanged(Qt::Orientation orientation);
  void layoutChanged();

protected:
  QToolButton *makeButton(const QString &fileName, const QString &relPathName, bool isToggle,
                          const QString &name, const QString &toolTip, QObject *receiver,
                          const char *member);

  Qt::Orientation myOrientation;
};

#endif // OVQMINITOOLBAR_H
