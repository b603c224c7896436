/*
 * Carries a server's requests for a bell or a screenshot from the calling thread to the thread
 * this object lives in. Each request is posted to the object itself as an event, and customEvent()
 * later carries it out there. A screenshot request first has its file name reduced to a harmless
 * form and matched with a free path, and the signal goes out only if such a path was found. The
 * availability flag is only stored for others to read; requesting a screenshot does not consult
 * it.
 */
#include "OvQClientActionData.h"

#include "OvQ.h"
#include "OvQAssert.h"
#include "OvQEmitSignalEvent.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>

namespace
{
const char *const SCREENSHOT_EXTENSION = ".jpg";
// Beyond this many files of one name the request is refused.
const int MAX_SCREENSHOT_SUFFIX = 9999;
} // namespace

OvQClientActionData::OvQClientActionData(int robotId)
  : OvQDataSubject(nullptr, nullptr, nullptr, false), myRobotId(robotId)
{
  setObjectName(QStringLiteral("Beep Data"));
}

OvQClientActionData::~OvQClientActionData() = default;

int OvQClientActionData::robotId() const
{
  return myRobotId;
}

void OvQClientActionData::beep()
{
  // postEvent() may be called from any thread and takes ownership of the event, so it must be
  // allocated on the heap and not deleted here.
  QCoreApplication::postEvent(this, new OvQEmitSignalEvent(EMIT_BEEP));
}

bool OvQClientActionData::isScreenshotAvailable()
{
  return lockedCopy(myIsScreenshotAvailable, "OvQClientActionData::isScreenshotAvailable()");
}

void OvQClientActionData::requestScreenshot(const QString &fileName)
{
  QCoreApplication::postEvent(
    this, new OvQEmitSignalEvent(EMIT_SCREENSHOT_REQUESTED, new QVariant(fileName)));
}

void OvQClientActionData::setScreenshotAvailable(bool isAvailable)
{
  lockedStore(&myIsScreenshotAvailable, isAvailable, "OvQClientActionData::setScreenshotAvailable()");
}

QString OvQClientActionData::screenshotFolder()
{
  return QDir::homePath() + QStringLiteral("/Screenshots");
}

// Works on the text alone, without looking at the disk. For "a\..b..c.jpg" the part after the
// separator is "..b..c.jpg", collapsing the dots gives ".b.c.jpg", and dropping the leading dot
// gives "b.c.jpg".
QString OvQClientActionData::toScreenshotBaseName(const QString &fileName)
{
  QString name = fileName;
  // Whatever came before a separator of either kind is dropped.
  name.replace(QLatin1Char('\\'), QLatin1Char('/'));
  // Without a separator lastIndexOf() gives -1, so mid(0) keeps the whole name.
  name = name.mid(name.lastIndexOf(QLatin1Char('/')) + 1);
  QString plain;
  for (QChar c : name)
  {
    if (c.unicode() < 0x20 || c.unicode() == 0x7f)
      continue;
    // No run of dots: "a..b" becomes "a.b".
    if (c == QLatin1Char('.') && plain.endsWith(QLatin1Char('.')))
      continue;
    // The dot test above looks at what was kept, not at the input, so two dots with a dropped
    // control character between them collapse as well.
    plain += c;
  }
  while (plain.startsWith(QLatin1Char('.')))
    plain.remove(0, 1);
  if (plain.isEmpty())
    plain = QStringLiteral("screenshot");
  return plain;
}

QString OvQClientActionData::screenshotPath(const QString &fileName)
{
  // mkpath() also succeeds when the folder already exists.
  QString folder = screenshotFolder();
  if (folder.isEmpty() || !QDir().mkpath(folder))
  {
    qWarning("%sOvQClientActionData::screenshotPath() cannot make the folder %s",
             OvQ::getRobotLogPrefix(myRobotId), qPrintable(folder));
    return QString();
  }
  QString stem = toScreenshotBaseName(fileName);
  const QString extension = QString::fromLatin1(SCREENSHOT_EXTENSION);
  // The extension is taken off so that a suffix can go before it: "map.jpg" becomes "map.jpg",
  // then "map-1.jpg". The comparison is case-sensitive, so "map.JPG" becomes "map.JPG.jpg".
  if (stem.endsWith(extension) && stem.length() > extension.length())
    stem.chop(extension.length());
  for (int suffix = 0; suffix <= MAX_SCREENSHOT_SUFFIX; ++suffix)
  {
    // The arg() overload with several strings fills all places in one pass, so a "%2" inside the
    // server's name stays as it is.
    QString name = (suffix == 0) ? stem + extension
                                 : QStringLiteral("%1-%2%3").arg(stem, QString::number(suffix), extension);
    QString path = QDir(folder).filePath(name);
    QFileInfo info(path);
    // A link counts as taken even when it leads nowhere.
    if (!info.exists() && !info.isSymLink())
      return path;
  }
  qWarning("%sOvQClientActionData::screenshotPath() no free name for %s in %s",
           OvQ::getRobotLogPrefix(myRobotId), qPrintable(stem), qPrintable(folder));
  // An empty path tells customEvent() to drop the request, here as well as when the folder cannot
  // be made.
  return QString();
}

void OvQClientActionData::ringBell()
{
  QApplication::beep();
}

void OvQClientActionData::customEvent(QEvent *event)
{
  if (!OVQ_ASSERT(event != NULL))
    return;
  OvQEmitSignalEvent *signalEvent = OvQEmitSignalEvent::cast(event);
  if (signalEvent != nullptr && signalEvent->getSignalId() == EMIT_BEEP)
  {
    ringBell();
    return;
  }
  if (signalEvent != nullptr && signalEvent->getSignalId() == EMIT_SCREENSHOT_REQUESTED)
  {
    if (signalEvent->getSignalParam() == nullptr)
      return;
    const QString fileName = signalEvent->getSignalParam()->toString();
    QString path = screenshotPath(fileName);
    if (path.isEmpty())
      return;
    qDebug("%sOvQClientActionData screenshot %s goes to %s", OvQ::getRobotLogPrefix(myRobotId),
           qPrintable(fileName), qPrintable(path));
    emit screenshotRequested(path);
    return;
  }
  // Events and signal ids this class does not claim go on to the base class.
  OvQDataSubject::customEvent(event);
}
