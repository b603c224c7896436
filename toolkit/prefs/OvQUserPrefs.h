#ifndef OVQUSERPREFS_H
#define OVQUSERPREFS_H

#include <QColor>
#include <QFont>
#include <QObject>
#include <QString>
#include <QStringList>

class QSettings;

/// Base of every preferences object of the client.
///
/// An object keeps its values in memory and owns one settings group (such as
/// "/Client"). It reads the group when made with the read-now flag, writes it
/// back on saveState() and announces changes through prefsChanged(). Settings
/// objects always come from the environment's factory (OvQEnv::createSettings).
///
/// Which store is used (native or INI, for reading and writing separately) is
/// process-wide and set once at start-up through setSettingsMode(); a domain
/// override set through setDomain() makes every later read use the settings of
/// a former domain while writes go to the current one. Every read and save
/// puts back the environment's settings format and search path that it
/// changed for its own access.
class OvQUserPrefs : public QObject
{
  Q_OBJECT

public:
  enum SettingsMode
  {
    SETTINGS_MODE_NATIVE = 0,    ///< native store for reading and writing
    SETTINGS_MODE_INI = 1,       ///< INI store for reading and writing
    SETTINGS_MODE_READ_INI = 2,  ///< read INI, write native
    SETTINGS_MODE_WRITE_INI = 3  ///< read native, write INI
  };

  explicit OvQUserPrefs(QObject *parent = nullptr, const char *name = nullptr);
  ~OvQUserPrefs() override;

  /// Selects the store for reads and writes; a non-empty file name (without
  /// ".ini") also sets the group prefix, INI file name and INI directory.
  static void setSettingsMode(int mode, const QString &fileName);
  /// Reads use the settings of this domain from now on; empty switches the
  /// override off.
  static void setDomain(const QString &domain);

  static int getSettingsMode() { return ourSettingsMode; }
  static QString getGroupPrefix() { return ourGroupPrefix; }
  static QString getIniFileName() { return ourIniFileName; }
  static QString getIniDirectory() { return ourIniDirectory; }
  static bool isDomainOverridden() { return ourIsDomainOverridden; }
  static QString getDomainOverride() { return ourDomainOverride; }
  /// Whether a read (forWriting false) or a write (true) goes to the INI store
  /// in the current mode.
  static bool isIniUsed(bool forWriting);

  /// A name that comes from a robot server or a file, made safe to use as a
  /// settings key or as an entry of a "|" list: "%", "/", "\\" and "|" are
  /// percent-encoded, so the name can neither reach another key nor split a
  /// list. A name without those characters is returned unchanged.
  static QString escapeName(const QString &name);
  /// The name escapeName() was given; other "%" sequences stay as they are.
  static QString unescapeName(const QString &text);
  /// The names escaped and joined by "|".
  static QString joinNames(const QStringList &names);
  /// A "|" list split and unescaped; empty entries are dropped.
  static QStringList splitNames(const QString &text);

  /// Copies the values of another object of the same class; false when the
  /// other object is null or of another class.
  virtual bool setPrefs(const OvQUserPrefs *other) = 0;
  /// A new object of the same class, neither reading nor saving on quit,
  /// holding a copy of this one; the caller owns it.
  virtual OvQUserPrefs *clone() = 0;
  /// A new object of the same class, neither reading nor saving on quit,
  /// holding the defaults; the caller owns it.
  virtual OvQUserPrefs *createDefault() = 0;

  /// Another name of setPrefs, used by the environment.
  bool copyPrefs(const OvQUserPrefs *other) { return setPrefs(other); }

public slots:
  virtual void saveState();
  virtual void readState();
  virtual void notifyObservers();

public:
  /// The group of the class; it begins with "/".
  virtual QString getGroupName() const = 0;
  /// Writes the class's keys; the settings object is already inside the group.
  virtual void doSaveState(QSettings *settings) = 0;
  /// Reads the class's keys inside the group.
  virtual void doReadState(QSettings *settings) = 0;
  /// Whether the group holds saved state.
  virtual bool hasState(QSettings *settings);
  /// A former group to read when the group holds no state; null when none.
  virtual QString getLegacyGroupName() const;
  /// Reads the former layout inside the legacy group.
  virtual void doReadLegacyState(QSettings *settings);

  virtual QColor readColor(QSettings *settings, const QString &key, const QColor &def);
  virtual void writeColor(QSettings *settings, const QString &key, const QColor &color);
  virtual QFont readFont(QSettings *settings, const QString &key, const QFont &def);
  virtual void writeFont(QSettings *settings, const QString &key, const QFont &font);

signals:
  void prefsChanged();

protected:
  /// Connects the application's aboutToQuit() to saveState(); for the
  /// constructors of objects made with the read-now flag.
  void connectSaveOnQuit();

  /// Entry readers that keep the default for a missing key and, with a debug
  /// message, for a value that is not a number or not "true"/"false".
  static int readNumEntry(QSettings *settings, const QString &key, int def);
  static bool readBoolEntry(QSettings *settings, const QString &key, bool def);
  static double readDoubleEntry(QSettings *settings, const QString &key, double def);
  /// A text entry; a value the settings file holds as a list (an unquoted
  /// text with commas) is joined again with commas.
  static QString readTextEntry(QSettings *settings, const QString &key, const QString &def,
                               bool *isRead = nullptr);

  static int ourSettingsMode;
  static QString ourGroupPrefix;
  static QString ourIniFileName;
  static QString ourIniDirectory;
  static bool ourIsDomainOverridden;
  static QString ourDomainOverride;

private:
  /// Shared frame of saveState() and readState().
  void accessState(bool forWriting);
};

#endif // OVQUSERPREFS_H
