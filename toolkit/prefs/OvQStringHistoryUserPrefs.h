#ifndef OVQSTRINGHISTORYUSERPREFS_H
#define OVQSTRINGHISTORYUSERPREFS_H

#include "OvQUserPrefs.h"

#include <QStringList>

/// A current text and a bounded history of earlier texts, most recent first,
/// kept in the group given at construction. The history never holds two
/// equal texts, never the current text and at most the maximum count of
/// entries (5 unless set otherwise); texts compare exactly.
class OvQStringHistoryUserPrefs : public OvQUserPrefs
{
  Q_OBJECT

public:
  OvQStringHistoryUserPrefs(const QString &group, bool readNow, QObject *parent = nullptr,
                            const char *name = nullptr);
  ~OvQStringHistoryUserPrefs() override;

  /// Copies current text, maximum and history, not the group; emits nothing.
  bool setPrefs(const OvQUserPrefs *other) override;
  OvQUserPrefs *clone() override;
  OvQUserPrefs *createDefault() override;
  QString getGroupName() const override;
  void doSaveState(QSettings *settings) override;
  void doReadState(QSettings *settings) override;

  virtual QString getCurrent() const;
  virtual int getMaxHistoryCount() const;
  /// Most recent first.
  virtual QStringList getHistory() const;

public slots:
  /// Makes the text current and puts the former current text at the front
  /// of the history; emits prefsChanged() unless the text was current.
  virtual void setCurrent(const QString &text);
  /// Drops the oldest entries beyond the new maximum; a negative count is
  /// refused.
  virtual void setMaxHistoryCount(int maxCount);

protected:
  /// Appends a text that is not empty and not yet in the history; for the
  /// readers, which neither trim nor reorder.
  void appendHistory(const QString &text, bool isDuplicateAllowed = false);
  /// The largest maximum a reader takes from a group of keyCount keys: the
  /// keys there are, or the maximum held now when that is larger. Saving
  /// walks the keys from the count up to the maximum, so a broken stored
  /// maximum must not make it walk millions.
  int maxHistoryCountBound(int keyCount) const;

private:
  QString myGroupName;
  QString myCurrent;
  int myMaxHistoryCount;
  QStringList myHistory;
};

#endif // OVQSTRINGHISTORYUSERPREFS_H
