#include "OvQMapInfo.h"

#include "OvArgumentBuilder.h"
#include "OvQAssert.h"
#include "OvQCoordDataSubject.h"
#include "OvQMapCoordItem.h"
#include "OvQMapData.h"
#include "OvQMapItemProxy.h"
#include "OvQMapItemUserPrefs.h"
#include "OvQMapPrototypeMgr.h"

#include <algorithm>

QStringList OvQMapInfo::ourTypes;

namespace {

/// Reads the text as an unsigned 32-bit number: "0x" (or "0X") and hexadecimal
/// digits, a leading "0" and octal digits, otherwise decimal digits.
bool parseColorValue(const QString &text, quint32 *value)
{
  bool ok = false;
  uint number = 0;
  // The prefix picks the base: "0x10" gives 16, "010" gives 8 and "10" gives 10. A lone "0" is too
  // short for the octal branch and is read as decimal, while "08" fails because 8 is no octal
  // digit.
  if (text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
    number = text.mid(2).toUInt(&ok, 16);
  else if (text.size() > 1 && text.startsWith(QLatin1Char('0')))
    number = text.mid(1).toUInt(&ok, 8);
  else
    number = text.toUInt(&ok, 10);
  *value = ok ? number : 0;
  return ok;
}

/// The colour of the low 24 bits of a 32-bit value, fully opaque.
QColor opaqueColor(quint32 value)
{
  // The top byte is dropped here, so 0x00AD34D0 and 0xFFAD34D0 give the same colour. Without this
  // a plain number, whose top byte is zero, would be fully transparent.
  return QColor(qRed(value), qGreen(value), qBlue(value));
}

quint32 rgbOf(const QColor &color)
{
  // rgb() sets the top byte to 0xff; masking it off leaves a value that fits the six digits
  // addColorParams() writes.
  return color.rgb() & 0xffffffu;
}

} // namespace

OvQMapInfo::OvQMapInfo(const QString &type, OvQMapData *mapData, const QString &keyword,
                       const QString &infoName)
  : OvQArgInfo(mapData, keyword, infoName),
    myType(type.toStdString()),
    myIsActive(true)
{
  // addArgBuilder() compares a type's visibility with this text, so it has to come from the same
  // toText() conversion.
  setParamDefault(QStringLiteral("Vis"),
                  OvQMapPrototypeMgr::toText(OvQMapPrototypeMgr::DEFAULT_ON));
  setParamDefault(QStringLiteral("IsData"), 0);
  setParamDefault(QStringLiteral("TaskListCount"), 0);
  setParamDefault(QStringLiteral("TaskListIds"), QString(""));
  setParamDefault(QStringLiteral("TaskListLabels"), QString(""));
  setParamDefault(QStringLiteral("TaskClasses"), QString(""));
}

OvQMapInfo::~OvQMapInfo() = default;

int OvQMapInfo::process(OvArgumentBuilder *args)
{
  const QString type = getType();
  if (!ourTypes.contains(type))
  {
    // A map that declares types of a kind replaces the kind's stand-in
    // registration, once per map load.
    OvQMapPrototypeMgr *mgr = prototypeMgr();
    // This has to happen before the line is read: a line may itself declare a type under the
    // kind's own name, and removing that name afterwards would drop the new type.
    if (mgr != nullptr)
      mgr->unregisterType(type);
    // The kind is recorded before its line is parsed, so a bad first line still counts and later
    // lines do not unregister again.
    ourTypes.append(type);
  }
  return OvQArgInfo::process(args);
}

void OvQMapInfo::clearTypes()
{
  // One call resets the list for the parsers of all kinds. Kinds left in it would skip
  // unregisterType() on the next map load.
  ourTypes.clear();
}

QString OvQMapInfo::getType()
{
  return QString::fromStdString(myType);
}

bool OvQMapInfo::isActive()
{
  return myIsActive;
}

void OvQMapInfo::setActive(bool isActive)
{
  myIsActive = isActive;
}

OvQMapPrototypeMgr *OvQMapInfo::prototypeMgr()
{
  OvQMapData *data = mapData();
  return (data != nullptr) ? data->getPrototypeMgr() : nullptr;
}

bool OvQMapInfo::isDefaultTrue(const QString &paramName)
{
  bool hasDefault = false;
  const QString text = getParamDefault(paramName, &hasDefault);
  // Only the exact text "1" counts; a missing default or any other text, such as "true", is taken
  // as false.
  return hasDefault && text == QLatin1String("1");
}

// ---- parameter forms --------------------------------------------------------------------

QColor OvQMapInfo::getParamColor(const QString &paramName, bool *ok)
{
  bool found = false;
  const QString text = getParamString(paramName, &found);
  quint32 value = 0;
  const bool isParsed = found && parseColorValue(text, &value);
  // ok covers both steps: a parameter that is present but not a number also reports false.
  if (ok != nullptr)
    *ok = isParsed;
  return isParsed ? opaqueColor(value) : QColor(Qt::black);
}

void OvQMapInfo::setParamDefaultColor(const QString &paramName, const QColor &color)
{
  // The whole value is stored, top byte included: 0x00AD34D0 becomes "11351248", while the opaque
  // 0xFFAD34D0 becomes "4289541328". getParamDefaultColor() reads decimal only and ignores the top
  // byte, so both come back as the same colour.
  setParamDefault(paramName, QString::number(static_cast<quint32>(color.rgba())));
}

QColor OvQMapInfo::getParamDefaultColor(const QString &paramName)
{
  bool ok = false;
  const uint value = getParamDefault(paramName).toUInt(&ok, 10);
  return opaqueColor(ok ? value : 0);
}

int OvQMapInfo::getParamVisibility(const QString &paramName, bool *ok)
{
  // ok passes on what getParamString() reports about finding the text, not whether the text is a
  // known visibility.
  return OvQMapPrototypeMgr::toVisibility(getParamString(paramName, ok));
}

// ---- task lists -------------------------------------------------------------------------

void OvQMapInfo::setTaskListInfo(OvQCoordDataSubject *coordData, bool classesOnly)
{
  if (!OVQ_ASSERT(coordData != NULL))
    return;

  int taskListCount = 0;
  QStringList taskListIds;
  QStringList taskListNames;
  if (!classesOnly)
  {
    taskListCount = getParamInt(QStringLiteral("TaskListCount"));
    if (taskListCount < 0)
    {
      // The prototype is not registered yet; the line's name says which type.
      QString typeName = coordData->type();
      if (typeName.isEmpty())
        typeName = getParamString(QStringLiteral("Name"));
      qWarning("OvQMapInfo::setTaskListInfo() type %s has invalid task list count %i",
               qPrintable(typeName), taskListCount);
      return;
    }
    // Empty parts are skipped here and for the labels, so they do not count as entries. With a
    // count of 2, ids "4|7" and labels "Move|" there is one label, and the settings are rejected
    // below.
    taskListIds = getParamString(QStringLiteral("TaskListIds"))
                      .split(QLatin1Char('|'), Qt::SkipEmptyParts);
    taskListNames = getParamString(QStringLiteral("TaskListLabels"))
                        .split(QLatin1Char('|'), Qt::SkipEmptyParts);
    if (!OVQ_ASSERT(((int) taskListIds.count() == taskListCount) &&
                    ((int) taskListNames.count() == taskListCount)))
    {
      qWarning("OvQMapInfo::setTaskListInfo() taskListCount = %i does not match number of "
               "ids / names",
               taskListCount);
      // Nothing has been applied yet, so the line's task classes are dropped along with the rest.
      return;
    }
  }

  // The classes are a list of their own and need not match the task list count.
  const QStringList taskClasses =
      getParamString(QStringLiteral("TaskClasses")).split(QLatin1Char('|'), Qt::SkipEmptyParts);
  if (classesOnly)
    coordData->setTaskClasses(taskClasses);
  else
    coordData->setTaskListInfo(taskListCount, taskListIds, taskListNames, taskClasses);
}

// ---- writing ----------------------------------------------------------------------------

int OvQMapInfo::addArgBuilder(std::list<OvArgumentBuilder *> *lines, const QString &type)
{
  if (!OVQ_ASSERT((!type.isNull()) && (!type.isEmpty())))
    return 0;
  if (!OVQ_ASSERT(lines != NULL))
    return 2;

  OvQMapPrototypeMgr *mgr = prototypeMgr();
  OvQMapCoordItem *item = (mgr != nullptr) ? mgr->itemPrototype(type) : nullptr;
  OvQCoordDataSubject *subject = (mgr != nullptr) ? mgr->subjectPrototype(type) : nullptr;
  // Without a manager both pointers are null, so passing this check also proves that mgr can be
  // used below.
  if (!OVQ_ASSERT((item != NULL) && (subject != NULL)))
    return 2;

  // The builder belongs to this method until push_back() hands it to the list; a return added in
  // between would leak it.
  auto *builder = new OvArgumentBuilder(512, '\0');
  addKeyword(builder);
  addParam(builder, QStringLiteral("Name"), type);

  // A line without a label is read back with the type's name as its label, see readTypeNames().
  const QString label = mgr->toDisplay(type);
  if (!label.isEmpty())
    addParam(builder, QStringLiteral("Label"), label);

  const QString description = mgr->description(type);
  if (!description.isEmpty())
    addParam(builder, QStringLiteral("Desc"), description);

  const QString visibility = OvQMapPrototypeMgr::toText(mgr->visibility(type));
  if (visibility != getParamDefault(QStringLiteral("Vis")))
    addParam(builder, QStringLiteral("Vis"), visibility);

  // The flags are compared as booleans, so a kind whose default is "1" writes an explicit "0" for
  // a type that is not map data.
  const bool isData = mgr->isMapDataItem(type);
  if (isData != isDefaultTrue(QStringLiteral("IsData")))
    addParam(builder, QStringLiteral("IsData"), isData ? QStringLiteral("1") : QStringLiteral("0"));

  // A kind without a default writes "1" for every type whose objects need
  // names.
  const bool isNameRequired = subject->objectFlag();
  if (isNameRequired != isDefaultTrue(QStringLiteral("NameRequired")))
    addParam(builder, QStringLiteral("NameRequired"),
             isNameRequired ? QStringLiteral("1") : QStringLiteral("0"));

  // These steps are virtual, so a kind can add its own parameters or replace how the task settings
  // are written. They rely on the non-null item and subject checked above.
  addTypeParams(builder, type, mgr, item, subject);
  addTaskListParams(builder, type, mgr, item, subject);
  addTaskClassesParam(builder, type, mgr, item, subject);

  lines->push_back(builder);
  return 1;
}

void OvQMapInfo::addTypeParams(OvArgumentBuilder *builder, const QString &type,
                               OvQMapPrototypeMgr *prototypeMgr, OvQMapCoordItem *item,
                               OvQCoordDataSubject *subject)
{
  Q_UNUSED(type);
  Q_UNUSED(prototypeMgr);
  (void)OVQ_ASSERT((builder != NULL) && (item != NULL) && (subject != NULL));
}

void OvQMapInfo::addTaskListParams(OvArgumentBuilder *builder, const QString &type,
                                   OvQMapPrototypeMgr *prototypeMgr, OvQMapCoordItem *item,
                                   OvQCoordDataSubject *subject)
{
  Q_UNUSED(type);
  Q_UNUSED(prototypeMgr);
  if (!OVQ_ASSERT((builder != NULL) && (item != NULL) && (subject != NULL)))
    return;

  const int taskListCount = subject->taskListCount();
  if (taskListCount > 0)
    addParam(builder, QStringLiteral("TaskListCount"), taskListCount);
  // The separator is the one setTaskListInfo() splits on, and reading back also needs as many ids
  // and labels as the count says.
  const QStringList taskListIds = subject->taskListIds();
  if (!taskListIds.isEmpty())
    addParam(builder, QStringLiteral("TaskListIds"), taskListIds.join(QLatin1Char('|')));
  const QStringList taskListLabels = subject->taskListNames();
  if (!taskListLabels.isEmpty())
    addParam(builder, QStringLiteral("TaskListLabels"), taskListLabels.join(QLatin1Char('|')));
}

void OvQMapInfo::addTaskClassesParam(OvArgumentBuilder *builder, const QString &type,
                                     OvQMapPrototypeMgr *prototypeMgr, OvQMapCoordItem *item,
                                     OvQCoordDataSubject *subject)
{
  Q_UNUSED(type);
  Q_UNUSED(prototypeMgr);
  if (!OVQ_ASSERT((builder != NULL) && (item != NULL) && (subject != NULL)))
    return;

  // Classes are written even for a subject whose task list is empty.
  const QStringList taskClasses = subject->taskClasses();
  if (!taskClasses.isEmpty())
    addParam(builder, QStringLiteral("TaskClasses"), taskClasses.join(QLatin1Char('|')));
}

void OvQMapInfo::addColorParams(OvArgumentBuilder *builder, OvQMapItemUserPrefs *userPrefs,
                                const QStringList &colorParamNames)
{
  if (!OVQ_ASSERT((builder != NULL) && (userPrefs != NULL)))
    return;

  // The index serves both as position in the name list and as ColorId, so the names must be in
  // ColorId order. Names beyond COLOR_COUNT are ignored.
  const int count = std::min<int>(colorParamNames.size(), OvQMapItemUserPrefs::COLOR_COUNT);
  for (int i = 0; i < count; ++i)
  {
    const quint32 rgb =
        rgbOf(userPrefs->getColor(static_cast<OvQMapItemUserPrefs::ColorId>(i)));
    if (rgb == rgbOf(getParamDefaultColor(colorParamNames[i])))
      continue;
    // The value 0x0034D0 is written as "0x0034d0". The prefix matters: parseColorValue() would
    // take a bare "0034d0" for octal and fail on the "d".
    addParam(builder, colorParamNames[i],
             QStringLiteral("0x%1").arg(rgb, 6, 16, QLatin1Char('0')));
  }
}

void OvQMapInfo::registerDrawnType(const QString &name, OvQCoordDataSubject *subject,
                                   OvQMapCoordItem *item, OvQMapItemUserPrefs *prefs,
                                   int proxyLayer, const QString &label, const QString &desc,
                                   int visibility, bool isData)
{
  // The preferences must be on the item before the proxy is built, because the proxy takes its
  // copy of the item.
  item->setUserPrefs(prefs);
  OvQMapItemProxy *proxy = new OvQMapItemProxy(subject, item, nullptr, proxyLayer);
  OVQ_CHECK_PTR(proxy);
  // getType() is passed as the parent type, which files the new type under this parser's kind. Map
  // data must be present by this point.
  myMapData->getPrototypeMgr()->registerType(name, proxy, subject, label, getType(), desc,
                                             visibility, isData, isActive());
}

bool OvQMapInfo::readTypeNames(const char *parserName, const char *kind, QString *name,
                               QString *label, QString *desc)
{
  bool isNameOk = false;
  *name = getParamString(QStringLiteral("Name"), &isNameOk);
  // On failure name has already been overwritten, while label and desc keep what the caller had in
  // them.
  if (!isNameOk)
  {
    qWarning("%s::processParams() cannot create %s type with no name", parserName, kind);
    return false;
  }
  bool isLabelOk = false;
  *label = getParamString(QStringLiteral("Label"), &isLabelOk);
  if (!isLabelOk)
    *label = *name;
  *desc = getParamString(QStringLiteral("Desc"));
  return true;
}
