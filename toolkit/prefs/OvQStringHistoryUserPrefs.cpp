/*
 * Keeps one current text and a list of earlier ones, stored in a settings group chosen at
 * construction. A new current text moves the former one to the front of the list, and the setters
 * cut the list at its end down to the maximum. Saving writes numbered keys from the front and
 * reading appends them in the same order, so the order survives a round trip. Derived classes can
 * reuse the appending and bounding helpers to read other layouts.
 */
#include "OvQStringHistoryUserPrefs.h"

#include "OvQAssert.h"

#include <QSettings>

#include <algorithm>

namespace {
const QString CURRENT_KEY = QStringLiteral("/current");
const QString HISTORY_GROUP = QStringLiteral("/History");
const QString COUNT_KEY = QStringLiteral("/count");
const QString MAX_COUNT_KEY = QStringLiteral("/maxCount");

QString historyKey(int index)
{
  return QStringLiteral("/history_%1").arg(index);
}
} // namespace

OvQStringHistoryUserPrefs::OvQStringHistoryUserPrefs(const QString &group, bool readNow,
                                                     QObject *parent, const char *name)
  : OvQUserPrefs(parent, name),
    myGroupName(group),
    myMaxHistoryCount(5)
{
  // During this constructor the virtual calls reach the versions of this class, even when a
  // derived object is being built. A derived class with its own doReadState() therefore has to
  // pass false and read in its own constructor.
  if (readNow)
  {
    readState();
    connectSaveOnQuit();
  }
}

OvQStringHistoryUserPrefs::~OvQStringHistoryUserPrefs() = default;

bool OvQStringHistoryUserPrefs::setPrefs(const OvQUserPrefs *other)
{
  const OvQStringHistoryUserPrefs *prefs = qobject_cast<const OvQStringHistoryUserPrefs *>(other);
  if (prefs == nullptr)
    return false;
  myCurrent = prefs->myCurrent;
  myMaxHistoryCount = prefs->myMaxHistoryCount;
  myHistory = prefs->myHistory;
  return true;
}

OvQUserPrefs *OvQStringHistoryUserPrefs::clone()
{
  OvQStringHistoryUserPrefs *copy = new OvQStringHistoryUserPrefs(myGroupName, false);
  copy->setPrefs(this);
  return copy;
}

OvQUserPrefs *OvQStringHistoryUserPrefs::createDefault()
{
  return new OvQStringHistoryUserPrefs(myGroupName, false);
}

QString OvQStringHistoryUserPrefs::getGroupName() const
{
  return myGroupName;
}

void OvQStringHistoryUserPrefs::doSaveState(QSettings *settings)
{
  settings->setValue(CURRENT_KEY, myCurrent);
  if (settings->status() != QSettings::NoError)
    qDebug("OvQStringHistoryUserPrefs::saveState() error saving current entry");

  settings->beginGroup(HISTORY_GROUP);
  const int count = static_cast<int>(myHistory.size());
  settings->setValue(COUNT_KEY, count);
  if (settings->status() != QSettings::NoError)
    qDebug("OvQStringHistoryUserPrefs::saveState() error saving history count");
  settings->setValue(MAX_COUNT_KEY, myMaxHistoryCount);
  if (settings->status() != QSettings::NoError)
    qDebug("OvQStringHistoryUserPrefs::saveState() error saving maxCount");
  // With two entries and a maximum of 5, "history_0" and "history_1" are written here and
  // "history_2" to "history_4" are removed below.
  for (int i = 0; i < count; ++i)
  {
    settings->setValue(historyKey(i), myHistory.at(i));
    if (settings->status() != QSettings::NoError)
      qDebug("OvQStringHistoryUserPrefs::saveState() error saving history %i", i);
  }
  // Entries of a former, longer list must not come back.
  for (int i = count; i < myMaxHistoryCount; ++i)
    settings->remove(historyKey(i));
  settings->endGroup();
}

void OvQStringHistoryUserPrefs::doReadState(QSettings *settings)
{
  // Assigned directly, not through setCurrent(), which would push the text held before into the
  // history and emit a signal.
  myCurrent = readTextEntry(settings, CURRENT_KEY, QString());

  settings->beginGroup(HISTORY_GROUP);
  if (!settings->contains(COUNT_KEY))
    qDebug("OvQStringHistoryUserPrefs::readState() error reading history count");
  int count = readNumEntry(settings, COUNT_KEY, 0);
  // There cannot be more entries than keys; a broken count must not make the
  // reader walk millions of missing keys.
  const int keyCount = static_cast<int>(settings->childKeys().size());
  if (count < 0 || count > keyCount)
  {
    qDebug("OvQStringHistoryUserPrefs::readState() history count %i out of range", count);
    count = count < 0 ? 0 : keyCount;
  }
  if (!settings->contains(MAX_COUNT_KEY))
    qDebug("OvQStringHistoryUserPrefs::readState() error reading maxCount");
  int maxCount = readNumEntry(settings, MAX_COUNT_KEY, myMaxHistoryCount);
  // A group with five entries, the count and the maximum has seven keys. With 5 as the maximum
  // held now the bound is 7, so a stored 1000000 becomes 7 while a stored 6 is taken as it is.
  if (maxCount > maxHistoryCountBound(keyCount))
  {
    qDebug("OvQStringHistoryUserPrefs::readState() maxCount %i out of range", maxCount);
    maxCount = maxHistoryCountBound(keyCount);
  }
  // A negative stored maximum gets past the test above and is refused here, so the maximum held
  // before stays.
  setMaxHistoryCount(maxCount);

  // The list is not cleared first. appendHistory() passes over texts already in it, so reading the
  // same group twice does not double the entries.
  for (int i = 0; i < count; ++i)
  {
    bool isRead = false;
    const QString text = readTextEntry(settings, historyKey(i), QString(), &isRead);
    if (!isRead)
      qDebug("OvQStringHistoryUserPrefs::readState() error reading history %i", i);
    else
      appendHistory(text);
  }
  settings->endGroup();
}

QString OvQStringHistoryUserPrefs::getCurrent() const
{
  return myCurrent;
}

int OvQStringHistoryUserPrefs::getMaxHistoryCount() const
{
  return myMaxHistoryCount;
}

QStringList OvQStringHistoryUserPrefs::getHistory() const
{
  return myHistory;
}

void OvQStringHistoryUserPrefs::setCurrent(const QString &text)
{
  if (text == myCurrent)
    return;
  const QString old = myCurrent;
  myCurrent = text;
  // The new current text leaves the history before the old one enters. With "a" current and "b",
  // "c" in the history, setting "b" removes "b" and puts "a" in front, which gives "a", "c". An
  // empty former text is not kept.
  if (!text.isEmpty())
    myHistory.removeOne(text);
  if (!old.isEmpty())
  {
    myHistory.removeOne(old);
    myHistory.prepend(old);
  }
  // At most one entry is too many after a normal change; with a maximum of 0 the former text just
  // added goes again.
  while (myHistory.size() > myMaxHistoryCount)
    myHistory.removeLast();
  emit prefsChanged();
}

void OvQStringHistoryUserPrefs::setMaxHistoryCount(int maxCount)
{
  if (maxCount == myMaxHistoryCount)
    return;
  if (!OVQ_ASSERT(maxCount >= 0))
    return;
  myMaxHistoryCount = maxCount;
  while (myHistory.size() > myMaxHistoryCount)
    myHistory.removeLast();
  emit prefsChanged();
}

int OvQStringHistoryUserPrefs::maxHistoryCountBound(int keyCount) const
{
  return std::max(keyCount, myMaxHistoryCount);
}

void OvQStringHistoryUserPrefs::appendHistory(const QString &text, bool isDuplicateAllowed)
{
  if (isDuplicateAllowed || (!text.isEmpty() && !myHistory.contains(text)))
    myHistory.append(text);
}
