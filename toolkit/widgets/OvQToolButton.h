#ifndef OVQTOOLBUTTON_H
#define OVQTOOLBUTTON_H

#include "OvQRobotCommandBindable.h"

#include <QIcon>
#include <QPixmap>
#include <QString>
#include <QToolButton>

#include <memory>

class OvQRefreshableIconInfo;

/// A tool button that can be bound to a robot command (see
/// OvQRobotCommandBindable) and takes its pixmap and icon set by icon file
/// name and folder, loading them again when the icon folder changes.
///
/// Binding to robot 0, or to a robot without a commander, disables it. A
/// held key clicks it once a press (OvQButtonRepeatFilter). GUI thread only.
class OvQToolButton : public QToolButton, public OvQRobotCommandBindable
{
  Q_OBJECT

public:
  explicit OvQToolButton(QWidget *parent = nullptr, const char *name = nullptr);
  /// A tool button placed in the tool bar (any parent widget will do) with
  /// the text label as its text and tool tip; its clicked() calls the
  /// receiver's slot (a SLOT() text) when both are given.
  OvQToolButton(const QIcon &iconSet, const QString &textLabel, const QString &groupText,
                QObject *receiver, const char *slot, QWidget *toolBar,
                const char *name = nullptr);
  OvQToolButton(Qt::ArrowType arrowType, QWidget *parent = nullptr, const char *name = nullptr);
  ~OvQToolButton() override;

public slots:
  /// The program's wish; the button is enabled only while the bound command
  /// is enabled too.
  virtual void setEnabled(bool isEnabled);
  virtual void setPixmap(const QPixmap &pixmap);
  virtual void setIconSet(const QIcon &iconSet);
  virtual void setPixmap(const QString &fileName, const QString &relPathName);
  virtual void setIconSet(const QString &fileName, const QString &relPathName, bool hasOnState);
  virtual void refreshPixmaps();
  void bindRobotCommand(int robotId, int commandId) override;
  void handleCommandEnabledChanged(int robotId, int commandId, bool isEnabled) override;

signals:
  void enabledChanged(bool isEnabled);

protected:
  /// Null until the first pixmap or icon set given by name; owned.
  std::unique_ptr<OvQRefreshableIconInfo> myPixmapInfo;

private:
  // Shows isBindingEnabled(), announcing a change with enabledChanged().
  void showBindingEnabled();
};

#endif // OVQTOOLBUTTON_H
