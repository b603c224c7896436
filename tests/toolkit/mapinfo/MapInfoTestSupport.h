#ifndef TOLVANE_TESTS_MAPINFOTESTSUPPORT_H
#define TOLVANE_TESTS_MAPINFOTESTSUPPORT_H

#include "InfoLineTestSupport.h"

#include "OvArgumentBuilder.h"
#include "OvQArgInfo.h"
#include "OvQCoordDataSubject.h"
#include "OvQMapCoordItem.h"
#include "OvQMapItemUserPrefs.h"
#include "OvQMapLine.h"
#include "OvQMapPose.h"
#include "OvQMapPrototypeMgr.h"
#include "OvQMapRect.h"
#include "OvQPoseData.h"

#include <QCoreApplication>
#include <QEvent>
#include <QString>
#include <QStringList>

#include <memory>

/// Feeds one line to the parser as the producer would: 0 not read, 1 read,
/// 2 failed.
inline int processInfoLine(OvQArgInfo &parser, const QString &text)
{
  std::unique_ptr<OvArgumentBuilder> args = producerLine(text.toStdString());
  return parser.process(args.get());
}

/// Runs the deletions that destroy() and deleteLater() left pending.
inline void flushDeferredDeletes()
{
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

/// The shape name of the item a registered type draws with; empty for an
/// item of no shape class.
inline QString drawnShape(OvQMapPrototypeMgr *mgr, const QString &type)
{
  OvQMapCoordItem *item = mgr->itemPrototype(type);
  OvQMapCoordItem *real = item != nullptr ? item->realItem() : nullptr;
  if (OvQMapPose *pose = qobject_cast<OvQMapPose *>(real))
    return pose->shapeId();
  if (OvQMapLine *line = qobject_cast<OvQMapLine *>(real))
    return line->shapeId();
  if (OvQMapRect *rect = qobject_cast<OvQMapRect *>(real))
    return rect->shapeId();
  return QString();
}

/// The preferences a registered type draws with.
inline OvQMapItemUserPrefs *typePrefs(OvQMapPrototypeMgr *mgr, const QString &type)
{
  OvQMapCoordItem *item = mgr->itemPrototype(type);
  return item != nullptr ? item->userPrefs() : nullptr;
}

/// The three colours of a type as eight hex digits each, alpha first:
/// "ff008080 ff00ffff ff008080".
inline QString typeColors(OvQMapPrototypeMgr *mgr, const QString &type)
{
  OvQMapItemUserPrefs *prefs = typePrefs(mgr, type);
  if (prefs == nullptr)
    return QStringLiteral("no preferences");
  QStringList colors;
  for (int i = 0; i < OvQMapItemUserPrefs::COLOR_COUNT; ++i)
  {
    const QColor color = prefs->getColor(static_cast<OvQMapItemUserPrefs::ColorId>(i));
    colors << QString::asprintf("%08x", color.rgba());
  }
  return colors.join(QLatin1Char(' '));
}

/// Everything a registration holds, as one text, for comparing the types of
/// two maps.
inline QString describeType(OvQMapPrototypeMgr *mgr, const QString &type)
{
  OvQMapCoordItem *item = mgr->itemPrototype(type);
  OvQCoordDataSubject *subject = mgr->subjectPrototype(type);
  OvQMapItemUserPrefs *prefs = typePrefs(mgr, type);
  if (item == nullptr || subject == nullptr || prefs == nullptr)
    return QStringLiteral("not registered");
  QStringList parts;
  parts << mgr->parentType(type) << mgr->toDisplay(type) << mgr->description(type)
        << QString::number(mgr->visibility(type)) << QString::number(mgr->isMapDataItem(type))
        << QString::number(mgr->isActive(type));
  parts << QLatin1String(item->metaObject()->className())
        << QLatin1String(item->realItem()->metaObject()->className())
        << drawnShape(mgr, type) << QString::number(item->layer());
  parts << typeColors(mgr, type) << QString::number(prefs->getDimension())
        << QString::number(prefs->getBrushStyle())
        << QString::number(prefs->isRequestedScalable())
        << QString::number(prefs->getRequestedFont().pointSize());
  parts << QLatin1String(subject->metaObject()->className()) << subject->type() << subject->name()
        << QString::number(subject->objectFlag()) << subject->taskListIds().join(QLatin1Char('|'))
        << subject->taskListNames().join(QLatin1Char('|'))
        << subject->taskClasses().join(QLatin1Char('|'));
  if (OvQPoseData *pose = qobject_cast<OvQPoseData *>(subject))
    parts << QString::number(pose->headingMode());
  return parts.join(QStringLiteral(", "));
}

#endif // TOLVANE_TESTS_MAPINFOTESTSUPPORT_H
