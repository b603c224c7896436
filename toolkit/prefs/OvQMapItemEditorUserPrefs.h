#ifndef OVQMAPITEMEDITORUSERPREFS_H
#define OVQMAPITEMEDITORUSERPREFS_H

#include "OvQMapItemUserPrefs.h"

#include <QPointer>

/// Item preferences for items that are edited: one set of item preferences
/// per editing state (0 the normal state, 1 and 2 the states an editor
/// defines), whose colours, styles and dimension the getters and setters
/// reach through the current state. The font is the editor's own.
///
/// The editor owns its three state preferences as children and writes and
/// reads no keys itself.
class OvQMapItemEditorUserPrefs : public OvQMapItemUserPrefs
{
  Q_OBJECT

public:
  /// The editing states, 0 to STATE_COUNT - 1.
  static constexpr int NORMAL_STATE = 0;
  static constexpr int STATE_COUNT = 3;

  /// Each state starts as a copy of the normal preferences.
  OvQMapItemEditorUserPrefs(OvQMapItemUserPrefs *normalPrefs, bool readNow,
                            QObject *parent = nullptr, const char *name = nullptr);
  ~OvQMapItemEditorUserPrefs() override;

  /// Copies each state's preferences; the current state stays.
  bool setPrefs(const OvQUserPrefs *other) override;
  /// A new editor on this one's normal preferences, in the normal state.
  OvQUserPrefs *clone() override;
  OvQUserPrefs *createDefault() override;
  QString getGroupName() const override;
  void doSaveState(QSettings *settings) override;
  void doReadState(QSettings *settings) override;

  const QColor &getColor(ColorId id) const override;
  Qt::BrushStyle getBrushStyle() const override;
  Qt::PenStyle getPenStyle() const override;
  int getDimension() const override;

  virtual int getCurrentState() const;
  /// A state outside 0 to STATE_COUNT - 1 is refused and the current state
  /// stays; any other, the same one included, signals prefsChanged().
  virtual void setCurrentState(int state);
  /// The preferences of that state; null for a state outside the range.
  virtual OvQMapItemUserPrefs *getItemPrefs(int state);

public slots:
  void setColor(ColorId id, const QColor &color) override;
  void setBrushStyle(Qt::BrushStyle style) override;
  void setPenStyle(Qt::PenStyle style) override;
  void setDimension(int dimension) override;

private:
  /// The current state's preferences, or null with the assertion line.
  OvQMapItemUserPrefs *currentPrefs() const;
  OvQUserPrefs *createEditor(bool isCopy);

  QPointer<OvQMapItemUserPrefs> myItemPrefsArray[STATE_COUNT];
  int myCurrentState;
};

#endif // OVQMAPITEMEDITORUSERPREFS_H
