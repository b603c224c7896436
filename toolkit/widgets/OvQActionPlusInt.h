#ifndef OVQACTIONPLUSINT_H
#define OVQACTIONPLUSINT_H

#include "OvQAction.h"

/// An action that carries an int and reports it with its activation
/// (activated(int)) and toggling (toggled(bool,int)). GUI thread only.
class OvQActionPlusInt : public OvQAction
{
  Q_OBJECT

public:
  OvQActionPlusInt(int value, QObject *parent = nullptr, const char *name = nullptr);
  OvQActionPlusInt(int value, const QString &menuText, const QKeySequence &accel,
                   QObject *parent = nullptr, const char *name = nullptr);
  OvQActionPlusInt(int value, const QIcon &iconSet, const QString &menuText,
                   const QKeySequence &accel, QObject *parent = nullptr,
                   const char *name = nullptr);

  int getInt() const;

public slots:
  virtual void handleActivated();
  virtual void handleToggled(bool isOn);

signals:
  void activated(int value);
  void toggled(bool isOn, int value);

protected:
  void connectOwnSignals();

  int myInt;
};

#endif // OVQACTIONPLUSINT_H
