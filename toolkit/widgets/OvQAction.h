#ifndef OVQACTION_H
#define OVQACTION_H

#include "OvQRobotCommandBindable.h"

#include <QAction>
#include <QIcon>
#include <QKeySequence>
#include <QList>
#include <QPointer>
#include <QString>

#include <memory>
#include <vector>

class OvQToolButton;

/// An action that can be bound to a robot command (see
/// OvQRobotCommandBindable), with slot forms of its setters, tool tips that
/// follow the toggle state, a key string, and tool buttons made for it in
/// boxes (OvQHBox and OvQVBox).
///
/// addTo() places the action in a tool bar or menu, or makes a tool button
/// for it in a box; removeFrom() undoes it. Tool bars that keep
/// their buttons (OvQToolButtonRegistrar) are handed each tool button made
/// for the action. The widgets belong to their containers; the action only
/// watches them, and forgets those that are destroyed. Binding to robot 0, or
/// to a robot without a commander, disables the action. GUI thread only.
class OvQAction : public QAction, public OvQRobotCommandBindable
{
  Q_OBJECT

public:
  /// The widget made for the action and the container it was made in;
  /// neither is owned.
  struct OvQActionWidgetPair
  {
    QPointer<QWidget> myActionWidget;
    QPointer<QWidget> myContainer;
  };

  explicit OvQAction(QObject *parent = nullptr, const char *name = nullptr);
  OvQAction(const QString &menuText, const QKeySequence &accel, QObject *parent = nullptr,
            const char *name = nullptr);
  OvQAction(const QIcon &iconSet, const QString &menuText, const QKeySequence &accel,
            QObject *parent = nullptr, const char *name = nullptr);
  ~OvQAction() override;

  /// Makes the action checkable or not; a checkable action follows its
  /// toggle tool tips.
  virtual void setToggleAction(bool isToggleAction);
  bool isToggleAction() const { return isCheckable(); }
  bool isOn() const { return isChecked(); }
  /// Adds the action to a tool bar or menu, or makes a tool button for it in
  /// a box; false for any other container, and for a separator
  /// in a box. Widgets of the action that the program hid stay hidden.
  virtual bool addTo(QWidget *container);
  /// Takes the action out of a tool bar or menu, or deletes its tool buttons
  /// in a box (true then, even when it had none there).
  virtual bool removeFrom(QWidget *container);
  /// Records a widget made for the action in a container, and hands a tool
  /// button to a tool bar that keeps its buttons.
  virtual void addedTo(QWidget *actionWidget, QWidget *container);

  /// The widget of the pair added last; null when there is none or its
  /// container took the action out.
  virtual QWidget *getLastActionWidget();
  QString getKey() const;
  /// Gives the tool buttons made in boxes the action's enabled and on state.
  virtual void updateToolButtons();

public slots:
  virtual void setOn(bool isOn);
  /// The program's wish; the action is enabled only while the bound command
  /// is enabled too.
  virtual void setEnabled(bool isEnabled);
  /// The label of tool buttons (the action's icon text).
  virtual void setTextLabel(const QString &text);
  /// The text in menus (the action's text).
  virtual void setMenuTextLabel(const QString &text);
  virtual void setToolTipLabel(const QString &text);
  virtual void setKey(const QString &key);
  virtual void setToggleToolTips(const QString &onToolTip, const QString &offToolTip);
  virtual void handleToggleToolTips(bool isOn);
  void bindRobotCommand(int robotId, int commandId) override;
  void handleCommandEnabledChanged(int robotId, int commandId, bool isEnabled) override;

signals:
  void enabledChanged(bool isEnabled);

protected:
  /// The tool bar and menu part of addTo(); false for other containers.
  bool addToBar(QWidget *container);
  static bool isHorizontalBox(QWidget *container);

  QString myKey;
  QString myOnToolTip;
  QString myOffToolTip;
  /// Made by the action in boxes; the boxes own them.
  QList<QPointer<OvQToolButton>> myToolButtons;
  std::vector<std::unique_ptr<OvQActionWidgetPair>> myWidgetPairs;
  /// Points into myWidgetPairs; null when there is none.
  OvQActionWidgetPair *myLastWidgetPair;

private:
  // Shows isBindingEnabled(), announcing a change with enabledChanged().
  void showBindingEnabled();
};

#endif // OVQACTION_H
