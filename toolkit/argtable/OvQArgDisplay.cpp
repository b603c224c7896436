/*
 * Translates the type and priority names once into two number-to-text maps and answers lookups in
 * both directions from them. Both directions share the same maps through findText() and
 * findNumber(), so a text handed out leads back to its number as long as no two entries of a map
 * have the same translation.
 */
#include "OvQArgDisplay.h"

#include "OvConfigArg.h"
#include "OvPriority.h"

#include <QCoreApplication>

OvQArgDisplay *OvQArgDisplay::ourInstance = nullptr;

OvQArgDisplay *OvQArgDisplay::getIt()
{
  if (ourInstance == nullptr)
  {
    ourInstance = new OvQArgDisplay();
    // Qt runs the routine while the application object is being destroyed, so the instance does
    // not outlive it.
    qAddPostRoutine(&OvQArgDisplay::deleteInstance);
  }
  return ourInstance;
}

void OvQArgDisplay::deleteInstance()
{
  delete ourInstance;
  // Without the reset, a later getIt() would return the deleted object instead of making a new
  // one.
  ourInstance = nullptr;
}

OvQArgDisplay::OvQArgDisplay()
  : QObject(nullptr)
{
  myTypeTexts[OvConfigArg::INT] = tr("Integer").toLatin1();
  myTypeTexts[OvConfigArg::DOUBLE] = tr("Double").toLatin1();
  myTypeTexts[OvConfigArg::BOOL] = tr("Boolean").toLatin1();
  myTypeTexts[OvConfigArg::STRING] = tr("Text").toLatin1();
  myTypeTexts[OvConfigArg::SEPARATOR] = tr("Separator").toLatin1();

  myPriorityTexts[OvPriority::LEVEL_BASIC] = tr("Basic").toLatin1();
  myPriorityTexts[OvPriority::LEVEL_INTERMEDIATE] = tr("Intermediate").toLatin1();
  myPriorityTexts[OvPriority::LEVEL_ADVANCED] = tr("Advanced").toLatin1();
  myPriorityTexts[OvPriority::LEVEL_EXPERT] = tr("Expert").toLatin1();
  myPriorityTexts[OvPriority::LEVEL_FACTORY] = tr("Factory").toLatin1();
}

OvQArgDisplay::~OvQArgDisplay()
{
  qDebug("OvQArgDisplay::~OvQArgDisplay()");
}

int OvQArgDisplay::findNumber(const std::map<int, QByteArray> &texts, const QString &text, int fallback)
{
  if (text.isEmpty())
    return fallback;
  // The text takes the same Latin-1 conversion as the stored ones, so the bytes compare directly:
  // the translated "Double" yields OvConfigArg::DOUBLE.
  const QByteArray bytes = text.toLatin1();
  for (const auto &entry : texts)
  {
    if (entry.second == bytes)
      return entry.first;
  }
  return fallback;
}

QString OvQArgDisplay::findText(const std::map<int, QByteArray> &texts, int number)
{
  auto found = texts.find(number);
  if (found == texts.end())
    return QString(""); // empty, not null
  return QString::fromLatin1(found->second);
}

int OvQArgDisplay::getType(const QString &text)
{
  return findNumber(myTypeTexts, text, OvConfigArg::INVALID);
}

int OvQArgDisplay::getPriority(const QString &text)
{
  // An unknown priority counts as the highest number, so in the argument table such a row shows
  // only when the filter admits factory parameters.
  return findNumber(myPriorityTexts, text, OvPriority::LEVEL_FACTORY);
}

QString OvQArgDisplay::getTypeText(int type)
{
  return findText(myTypeTexts, type);
}

QString OvQArgDisplay::getPriorityText(int priority)
{
  return findText(myPriorityTexts, priority);
}
