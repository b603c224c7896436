#ifndef OVQACTIONPLUSSTRING_H
#define OVQACTIONPLUSSTRING_H

#include "OvQAction.h"

#include <QString>

/// An action that carries a string and reports it with its activation
/// (activated(const QString &)) and toggling (toggled(bool, const QString &)),
/// so that one slot serves a family of like actions (one per scan type, map
/// item type or layer). The sibling of OvQActionPlusInt. GUI thread only.
class OvQActionPlusString : public OvQAction
{
  Q_OBJECT

public:
  OvQActionPlusString(const QString &string, QObject *parent = nullptr, const char *name = nullptr);
  OvQActionPlusString(const QString &string, const QString &menuText, const QKeySequence &accel,
                      QObject *parent = nullptr, const char *name = nullptr);
  OvQActionPlusString(const QString &string, const QIcon &iconSet, const QString &menuText,
                      const QKeySequence &accel, QObject *parent = nullptr,
                      const char *name = nullptr);

  QString getString() const;

public slots:
  /// Carries the string from now on and activates the action, so that
  /// activated() reports it.
  virtual void activate(const QString &string);
  virtual void handleActivated();
  virtual void handleToggled(bool isOn);

signals:
  void activated(const QString &string);
  void toggled(bool isOn, const QString &string);

protected:
  void connectOwnSignals();

  QString myString;
};

#endif // OVQACTIONPLUSSTRING_H
