#ifndef OVQPUSHBUTTON_H
#define OVQPUSHBUTTON_H

#include "OvQRobotCommandBindable.h"

#include <QIcon>
#include <QPixmap>
#include <QPushButton>
#include <QString>

#include <memory>

class OvQRefreshableIconInfo;

/// A fixed-size push button that can be bound to a robot command (see
/// OvQRobotCommandBindable) and takes its pixmap and icon set by icon file
/// name and folder, loading them again when the icon folder changes.
///
/// Binding to robot 0, or to a robot without a commander, keeps the last
/// command state (unlike the tool button, which then disables itself). A
/// held key clicks it once a press (OvQButtonRepeatFilter). GUI thread only.
class OvQPushButton : public QPushButton, public OvQRobotCommandBindable
{
  Q_OBJECT

public:
  explicit OvQPushButton(QWidget *parent = nullptr, const char *name = nullptr);
  OvQPushButton(const QString &text, QWidget *parent = nullptr, const char *name = nullptr);
  OvQPushButton(const QIcon &iconSet, const QString &text, QWidget *parent = nullptr,
                const char *name = nullptr);
  ~OvQPushButton() override;

public slots:
  /// The program's wish; the button is enabled only while the bound command
  /// is enabled too.
  virtual void setEnabled(bool isEnabled);
  virtual void setPixmap(const QPixmap &pixmap);
  virtual void setPixmap(const QString &fileName, const QString &relPathName);
  virtual void setIconSet(const QIcon &iconSet);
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

#endif // OVQPUSHBUTTON_H
