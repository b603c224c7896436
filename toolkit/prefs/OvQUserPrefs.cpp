/*
 * Moves preference groups between objects and QSettings. saveState() and readState() both lead to
 * accessState(), which picks the store by the mode, opens the object's group and calls the virtual
 * doSaveState(), doReadState() or doReadLegacyState(). Mode, file name and domain are static and
 * shared by all preference objects, so they have to be set before the accesses they are meant for.
 * The read helpers return the caller's default when a key is missing or its value cannot be used,
 * and the name helpers let a list of names travel as one text.
 */
#include "OvQUserPrefs.h"

#include "OvQAssert.h"
#include "OvQEnv.h"
#include "OvQFontText.h"

#include <QCoreApplication>
#include <QSettings>
#include <QStringList>
#include <QVariant>
#include <QtNumeric>

#include <limits>
#include <memory>

int OvQUserPrefs::ourSettingsMode = OvQUserPrefs::SETTINGS_MODE_NATIVE;
QString OvQUserPrefs::ourGroupPrefix;
QString OvQUserPrefs::ourIniFileName;
QString OvQUserPrefs::ourIniDirectory;
bool OvQUserPrefs::ourIsDomainOverridden = false;
QString OvQUserPrefs::ourDomainOverride;

OvQUserPrefs::OvQUserPrefs(QObject *parent, const char *name)
  : QObject(parent)
{
  if (name != nullptr)
    setObjectName(QString::fromLatin1(name));
}

OvQUserPrefs::~OvQUserPrefs() = default;

void OvQUserPrefs::setSettingsMode(int mode, const QString &fileName)
{
  ourSettingsMode = mode;
  // The two mixed modes set no format here, since accessState() chooses one for each direction.
  if (mode == SETTINGS_MODE_NATIVE)
    OvQEnv::getIt()->setSettingsFormat(QSettings::NativeFormat);
  else if (mode == SETTINGS_MODE_INI)
    OvQEnv::getIt()->setSettingsFormat(QSettings::IniFormat);

  if (fileName.isEmpty())
    return;

  // "conf/site" gives the prefix "/site", the file name "site.ini" and the directory "conf/".
  // Without a slash lastIndexOf() answers -1, so the whole text is the name and the directory is
  // empty.
  const QChar separator = QLatin1Char('/');
  int last = fileName.lastIndexOf(separator);
  ourGroupPrefix = fileName.mid(last + 1);
  ourIniFileName = ourGroupPrefix;
  ourIniDirectory = last >= 0 ? fileName.left(last + 1) : QString();
  if (!ourGroupPrefix.isEmpty() && !ourGroupPrefix.startsWith(separator))
    ourGroupPrefix.prepend(separator);
  if (!ourIniFileName.isEmpty())
    ourIniFileName += QLatin1String(".ini");
}

// An empty domain ends the override. The override applies to reading only; saving stays with the
// current domain.
void OvQUserPrefs::setDomain(const QString &domain)
{
  ourIsDomainOverridden = !domain.isEmpty();
  ourDomainOverride = domain;
}

bool OvQUserPrefs::isIniUsed(bool forWriting)
{
  if (ourSettingsMode == SETTINGS_MODE_INI)
    return true;
  return ourSettingsMode == (forWriting ? SETTINGS_MODE_WRITE_INI : SETTINGS_MODE_READ_INI);
}

void OvQUserPrefs::saveState()
{
  accessState(true);
}

void OvQUserPrefs::readState()
{
  accessState(false);
}

void OvQUserPrefs::accessState(bool forWriting)
{
  OvQEnv *env = OvQEnv::getIt();

  // Every access puts back the format and search path it changes, so other
  // users of the settings factory (the message boxes' groups, the icon
  // folder) always reach the store the start-up chose, whatever the mode.
  const QSettings::Format savedFormat = env->getSettingsFormat();
  const QString savedSearchPath = env->getSettingsSearchPath();
  // A destructor does the restoring, so it also happens on the early return below.
  struct Restore
  {
    OvQEnv *env;
    QSettings::Format format;
    QString searchPath;
    ~Restore()
    {
      env->setSettingsFormat(format);
      env->setSettingsSearchPath(searchPath);
    }
  } restore{env, savedFormat, savedSearchPath};

  // Modes 2 and 3 use a different store for each direction.
  if (ourSettingsMode == SETTINGS_MODE_READ_INI)
    env->setSettingsFormat(forWriting ? QSettings::NativeFormat : QSettings::IniFormat);
  else if (ourSettingsMode == SETTINGS_MODE_WRITE_INI)
    env->setSettingsFormat(forWriting ? QSettings::IniFormat : QSettings::NativeFormat);

  const bool isIni = isIniUsed(forWriting);
  if (isIni)
  {
    QString domain = env->getDomain();
    // Only the part before the first dot is used: the domain "north.south" with the application
    // "App" gives the path "/north/App". A domain without a dot is taken whole.
    int dot = domain.indexOf(QLatin1Char('.'));
    QString label = dot >= 0 ? domain.left(dot) : domain;
    env->setSettingsSearchPath(QLatin1Char('/') + label + QLatin1Char('/') + env->getAppName());
  }

  std::unique_ptr<QSettings> settings;
  // Because only reading is redirected, values read from the former domain are written under the
  // current one by the next save.
  if (!forWriting && ourIsDomainOverridden)
  {
    // A settings object keeps the domain it was made with, so the factory is
    // pointed at the former domain just for this one object.
    const QString currentDomain = env->getDomain();
    env->setDomain(ourDomainOverride);
    settings.reset(env->createSettings());
    env->setDomain(currentDomain);
  }
  else
  {
    settings.reset(env->createSettings());
  }
  if (!OVQ_ASSERT(settings != NULL))
    return;

  // The prefix is opened in the INI store only, and the flag makes sure that it is closed just
  // when it was opened.
  const bool isPrefixed = isIni && !ourGroupPrefix.isEmpty();
  if (isPrefixed)
    settings->beginGroup(ourGroupPrefix);

  settings->beginGroup(getGroupName());
  if (forWriting)
  {
    doSaveState(settings.get());
    settings->endGroup();
  }
  else
  {
    // Asked while the object's own group is open, so hasState() can test keys relative to it.
    bool isState = hasState(settings.get());
    if (isState)
      doReadState(settings.get());
    // Groups nest, so this one has to be closed before the former group is opened; otherwise
    // "/Robot" would be looked up inside "/Robots".
    settings->endGroup();

    QString legacyGroup = getLegacyGroupName();
    if (!isState && !legacyGroup.isEmpty())
    {
      settings->beginGroup(legacyGroup);
      doReadLegacyState(settings.get());
      settings->endGroup();
    }
  }

  if (isPrefixed)
    settings->endGroup();
  // Written out while the format and search path it was made with still hold.
  settings.reset();
}

// Replaces the characters that separate groups or list entries: "Map/A|B" becomes "Map%2FA%7CB".
// The percent sign is escaped as well, so a name that really contains "%2F" is stored as "%252F"
// and comes back unchanged.
QString OvQUserPrefs::escapeName(const QString &name)
{
  QString escaped;
  escaped.reserve(name.size());
  for (QChar c : name)
  {
    switch (c.unicode())
    {
    case '%': escaped += QLatin1String("%25"); break;
    case '/': escaped += QLatin1String("%2F"); break;
    case '\\': escaped += QLatin1String("%5C"); break;
    case '|': escaped += QLatin1String("%7C"); break;
    default: escaped += c; break;
    }
  }
  return escaped;
}

QString OvQUserPrefs::unescapeName(const QString &text)
{
  QString name;
  name.reserve(text.size());
  for (qsizetype i = 0; i < text.size(); ++i)
  {
    // A code needs two characters after the percent sign, so the one at the end of "50%" is kept
    // as it is.
    if (text.at(i) == QLatin1Char('%') && i + 2 < text.size())
    {
      const QString code = text.mid(i + 1, 2).toUpper();
      QChar c;
      if (code == QLatin1String("25"))
        c = QLatin1Char('%');
      else if (code == QLatin1String("2F"))
        c = QLatin1Char('/');
      else if (code == QLatin1String("5C"))
        c = QLatin1Char('\\');
      else if (code == QLatin1String("7C"))
        c = QLatin1Char('|');
      // A null character means the code is not one that escapeName() writes, and the percent sign
      // is then copied literally. After a match the scan goes on behind the code, so "%252F" gives
      // "%2F" and is not decoded a second time.
      if (!c.isNull())
      {
        name += c;
        i += 2;
        continue;
      }
    }
    name += text.at(i);
  }
  return name;
}

// Once the names are escaped, each "|" in the result is a separator: "a|b" and "c" give "a%7Cb|c".
QString OvQUserPrefs::joinNames(const QStringList &names)
{
  QStringList escaped;
  escaped.reserve(names.size());
  for (const QString &name : names)
    escaped.append(escapeName(name));
  return escaped.join(QLatin1Char('|'));
}

QStringList OvQUserPrefs::splitNames(const QString &text)
{
  QStringList names;
  if (text.isEmpty())
    return names;
  // Empty entries are dropped, as the joined lists of earlier releases were
  // read.
  const QStringList parts = text.split(QLatin1Char('|'), Qt::SkipEmptyParts);
  for (const QString &part : parts)
    names.append(unescapeName(part));
  return names;
}

void OvQUserPrefs::notifyObservers()
{
  emit prefsChanged();
}

// True even for an empty group, so by default doReadState() runs and the former group is not
// opened. A class that takes over a former group has to override this together with
// getLegacyGroupName().
bool OvQUserPrefs::hasState(QSettings *)
{
  return true;
}

QString OvQUserPrefs::getLegacyGroupName() const
{
  return QString();
}

void OvQUserPrefs::doReadLegacyState(QSettings *)
{
}

QColor OvQUserPrefs::readColor(QSettings *settings, const QString &key, const QColor &def)
{
  bool isRead = settings->contains(key);
  int value = 0;
  if (isRead)
    value = settings->value(key, 0).toInt(&isRead);
  // The cast brings back the bits of the signed number: pure red is stored as -65536, which is
  // 0xFFFF0000 again here.
  if (isRead)
    return QColor(static_cast<QRgb>(value));

  qDebug("OvQUserPrefs::readColor(%s) failed; returning default %x", qPrintable(key),
         static_cast<unsigned int>(def.rgb()));
  return def;
}

// Transparency is not stored, as rgb() gives the colour with an opaque alpha.
void OvQUserPrefs::writeColor(QSettings *settings, const QString &key, const QColor &color)
{
  // Stored as the signed int of 0xAARRGGBB, the form earlier releases wrote.
  int value = static_cast<int>(color.rgb());
  settings->setValue(key, value);
  // QSettings may write to the store later, so this reports the errors met so far and not every
  // failure of this value.
  if (settings->status() != QSettings::NoError)
    qDebug("OvQUserPrefs::writeColor(%s, %x) error saving", qPrintable(key),
           static_cast<unsigned int>(value));
}

QFont OvQUserPrefs::readFont(QSettings *settings, const QString &key, const QFont &def)
{
  bool isRead = false;
  QString text = readTextEntry(settings, key, OvQFontText::toText(def), &isRead);
  // A missing key and a text that cannot be parsed both end at the default below; the text made
  // from the default is not parsed back.
  if (isRead)
  {
    QFont font;
    if (OvQFontText::fromText(text, &font))
      return font;
  }
  qDebug("OvQUserPrefs::readFont(%s) error reading", qPrintable(key));
  return def;
}

void OvQUserPrefs::writeFont(QSettings *settings, const QString &key, const QFont &font)
{
  settings->setValue(key, OvQFontText::toText(font));
  if (settings->status() != QSettings::NoError)
    qDebug("OvQUserPrefs::writeFont(%s, %s) error saving", qPrintable(key),
           qPrintable(font.family()));
}

void OvQUserPrefs::connectSaveOnQuit()
{
  // Without an application object nothing is connected, and saving is left to explicit calls. The
  // connection ends when this object is deleted.
  QCoreApplication *app = QCoreApplication::instance();
  if (app != nullptr)
    connect(app, &QCoreApplication::aboutToQuit, this, &OvQUserPrefs::saveState);
}

int OvQUserPrefs::readNumEntry(QSettings *settings, const QString &key, int def)
{
  if (!settings->contains(key))
    return def;
  // Through a 64-bit number: QVariant's own int conversion of a text cuts a
  // number too large for an int down to its low bits and calls it fine.
  bool isOk = false;
  const qlonglong value = settings->value(key).toLongLong(&isOk);
  // A stored 4294967297 is one more than 2 to the power of 32, and its low 32 bits alone would
  // read as 1. It fails this range test, so the default is returned.
  if (isOk && value >= std::numeric_limits<int>::min() && value <= std::numeric_limits<int>::max())
    return static_cast<int>(value);
  qDebug("OvQUserPrefs::readNumEntry(%s) not a number; using %d", qPrintable(key), def);
  return def;
}

double OvQUserPrefs::readDoubleEntry(QSettings *settings, const QString &key, double def)
{
  if (!settings->contains(key))
    return def;
  bool isOk = false;
  double value = settings->value(key).toDouble(&isOk);
  // Texts such as "inf" and "nan" convert without an error, so the number itself has to be tested
  // too.
  if (isOk && qIsFinite(value))
    return value;
  qDebug("OvQUserPrefs::readDoubleEntry(%s) not a number; using %g", qPrintable(key), def);
  return def;
}

bool OvQUserPrefs::readBoolEntry(QSettings *settings, const QString &key, bool def)
{
  if (!settings->contains(key))
    return def;
  // Case and surrounding blanks do not matter: " TRUE " is true, while "yes" is reported and gives
  // the default.
  QString text = settings->value(key).toString().trimmed().toLower();
  if (text == QLatin1String("true") || text == QLatin1String("1"))
    return true;
  if (text == QLatin1String("false") || text == QLatin1String("0"))
    return false;
  qDebug("OvQUserPrefs::readBoolEntry(%s) not a boolean; using %s", qPrintable(key),
         def ? "true" : "false");
  return def;
}

QString OvQUserPrefs::readTextEntry(QSettings *settings, const QString &key, const QString &def,
                                    bool *isRead)
{
  bool isThere = settings->contains(key);
  // Tells only whether the key is there, so a stored empty text counts as read.
  if (isRead != nullptr)
    *isRead = isThere;
  if (!isThere)
    return def;
  QVariant value = settings->value(key);
  // QSettings turns an unquoted "a,b" in an INI file into a list of two texts, for which
  // toString() would give an empty text. Joining with the comma restores it.
  if (value.typeId() == QMetaType::QStringList)
    return value.toStringList().join(QLatin1Char(','));
  return value.toString();
}
