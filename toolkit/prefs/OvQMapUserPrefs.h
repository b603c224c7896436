#ifndef OVQMAPUSERPREFS_H
#define OVQMAPUSERPREFS_H

#include "OvQUserPrefs.h"

#include <QColor>
#include <QString>

/// The background and grid colours of one map model, group "/MapPrefs" unless
/// the model names another. The colours live in memory only: the object
/// writes and reads no keys.
class OvQMapUserPrefs : public OvQUserPrefs
{
  Q_OBJECT

public:
  /// An empty group means "/MapPrefs".
  OvQMapUserPrefs(const QString &group, bool readNow, QObject *parent = nullptr,
                  const char *name = nullptr);
  ~OvQMapUserPrefs() override;

  bool setPrefs(const OvQUserPrefs *other) override;
  OvQUserPrefs *clone() override;
  OvQUserPrefs *createDefault() override;
  QString getGroupName() const override;
  void doSaveState(QSettings *settings) override;
  void doReadState(QSettings *settings) override;

  virtual const QColor &getBackgroundColor() const;
  virtual const QColor &getGridColor() const;

public slots:
  virtual void setBackgroundColor(const QColor &color);
  virtual void setGridColor(const QColor &color);

signals:
  void backgroundColorChanged(const QColor &color);
  void gridColorChanged(const QColor &color);

private:
  QString myGroupName;
  QColor myBackgroundColor;
  QColor myGridColor;
};

#endif // OVQMAPUSERPREFS_H
