#include "OvQMapCoordItem.h"

#include "OvConfigArg.h"
#include "OvLog.h"
#include "OvQAssert.h"
#include "OvQCoordDataSubject.h"
#include "OvQMap.h"
#include "OvQMapItemUserPrefs.h"

#include <list>

int OvQMapCoordItem::ourObjectCount = 0;

namespace
{
/// At most this many parameters are walked for the tool tip.
const int MAX_TOOL_TIP_PARAMS = 20;
/// Longer string parameters are cut to this many characters and "...".
const int MAX_TOOL_TIP_STRING = 30;
/// Layers of fast-changing robot data, repainted from the map's timer.
const int FIRST_DEFERRED_LAYER = 21;
const int LAST_DEFERRED_LAYER = 99;
} // namespace

OvQMapCoordItem::OvQMapCoordItem(OvQCoordDataSubject *subject, OvQMapItemUserPrefs *prefs,
                                 OvQMap *map, int layer, bool observesOnlyWhenVisible)
  : OvQMapItem(map, layer), mySubject(subject), myPrefs(prefs),
    myObservesOnlyWhenVisible(observesOnlyWhenVisible)
{
  ++ourObjectCount;
  if (prefs != nullptr)
  {
    connect(prefs, &OvQUserPrefs::prefsChanged, this, &OvQMapCoordItem::handlePrefsChanged);
    OvQMapCoordItem::handlePrefsChanged();
  }
}

OvQMapCoordItem::~OvQMapCoordItem()
{
  --ourObjectCount;
}

void OvQMapCoordItem::setVisible(bool isVisible)
{
  OvQMapItem::setVisible(isVisible);
  OvQCoordDataSubject *data = subject();
  if (!myObservesOnlyWhenVisible || data == nullptr || map() == nullptr)
    return;
  if (isVisible && map()->isVisibleInAnyView())
  {
    data->connectDataChanged(this, SLOT(handleDataChanged()));
    handleDataChanged();
  }
  else
  {
    disconnect(data, SIGNAL(dataChanged()), this, SLOT(handleDataChanged()));
  }
}

OvQCoordDataSubject *OvQMapCoordItem::subject()
{
  return mySubject.data();
}

OvQMapCoordItem *OvQMapCoordItem::realItem()
{
  return this;
}

bool OvQMapCoordItem::hasToolTipText()
{
  OvQCoordDataSubject *data = subject();
  if (data == nullptr)
    return false;
  return !OvQ::isStringEmpty(data->name()) || !OvQ::isStringEmpty(data->description());
}

bool OvQMapCoordItem::wantsToolTip()
{
  return hasToolTipText();
}

QString OvQMapCoordItem::toolTipText()
{
  OvQCoordDataSubject *data = subject();
  if (data == nullptr)
    return QString();
  if (!OvQ::isStringEmpty(myToolTipText))
    return myToolTipText;

  const QString name = data->name();
  const QString description = data->description();
  QString text;
  if (!OvQ::isStringEmpty(name) && !OvQ::isStringEmpty(description))
    text = tr("%1:\n%2").arg(name, description);
  else if (!OvQ::isStringEmpty(name))
    text = name;
  else if (!OvQ::isStringEmpty(description))
    text = description;

  // The list belongs to the subject, which a producer may change.
  data->lock("OvQMapCoordItem::toolTipText");
  const std::list<OvConfigArg> *params = data->params();
  if (params != nullptr)
  {
    int count = 0;
    for (auto it = params->begin(); it != params->end() && count < MAX_TOOL_TIP_PARAMS;
         ++it, ++count)
    {
      QString value;
      switch (it->getType())
      {
      case OvConfigArg::INT:
        value = QString::number(it->getInt());
        break;
      case OvConfigArg::DOUBLE:
        value = QString::number(it->getDouble(), 'g');
        break;
      case OvConfigArg::STRING:
        value = QString::fromLatin1(it->getString() != nullptr ? it->getString() : "");
        if (value.length() > MAX_TOOL_TIP_STRING)
          value = value.left(MAX_TOOL_TIP_STRING) + QLatin1String("...");
        break;
      case OvConfigArg::BOOL:
        value = it->getBool() ? QStringLiteral("true") : QStringLiteral("false");
        break;
      default:
        break;
      }
      if (value.isEmpty())
        continue;
      const char *paramName = it->getName();
      text += tr("\n         %1 = %2")
                  .arg(QString::fromLatin1(paramName != nullptr ? paramName : ""), value);
    }
  }
  data->unlock("OvQMapCoordItem::toolTipText");

  myToolTipText = text;
  return myToolTipText;
}

OvQMapItemUserPrefs *OvQMapCoordItem::userPrefs()
{
  return myPrefs.data();
}

void OvQMapCoordItem::setUserPrefs(OvQMapItemUserPrefs *prefs)
{
  if (!OVQ_ASSERT(prefs != NULL))
    return;
  if (myPrefs != nullptr)
    disconnect(myPrefs.data(), nullptr, this, nullptr);
  myPrefs = prefs;
  connect(prefs, &OvQUserPrefs::prefsChanged, this, &OvQMapCoordItem::handlePrefsChanged);
  handlePrefsChanged();
}

void OvQMapCoordItem::drawShape(const OvQ::DoublePoint &, double, int, QPainter *, int)
{
}

bool OvQMapCoordItem::observesOnlyWhenVisible()
{
  return myObservesOnlyWhenVisible;
}

OvQ::DoubleRect OvQMapCoordItem::extentRect(OvQMapView *)
{
  return boundingRect();
}

void OvQMapCoordItem::handleDataInitialized()
{
  OvQCoordDataSubject *data = subject();
  if (data == nullptr)
    return;
  disconnect(data, SIGNAL(initialized()), this, SLOT(handleDataInitialized()));
  updateFromSubject();
  computeBoundingRect();
  if (!myObservesOnlyWhenVisible)
    data->connectDataChanged(this, SLOT(handleDataChanged()));
}

void OvQMapCoordItem::handleDataChanged()
{
  // The old area is repainted together with the new one.
  addDrawnRect(boundingRect());
  updateFromSubject();
  computeBoundingRect();
  myToolTipText = QString();
  const int itemLayer = layer();
  if (itemLayer >= FIRST_DEFERRED_LAYER && itemLayer <= LAST_DEFERRED_LAYER)
  {
    scheduleUpdate();
  }
  else
  {
    if (map() != nullptr)
      map()->setBoundsDirty(true);
    update();
  }
}

void OvQMapCoordItem::handleDataDestroyed()
{
  mySubject = nullptr;
}

void OvQMapCoordItem::handlePrefsChanged()
{
  if (myPrefs != nullptr)
    setColor(myPrefs->getColor(OvQMapItemUserPrefs::COLOR));
}

bool OvQMapCoordItem::connectSubject()
{
  OvQCoordDataSubject *data = subject();
  if (data == nullptr)
    return false;
  disconnect(data, nullptr, this, nullptr);
  if (data->connectInitialized(this, SLOT(handleDataInitialized()), SLOT(handleDataDestroyed())))
  {
    handleDataInitialized();
    return true;
  }
  return false;
}

void OvQMapCoordItem::copyStateTo(OvQMapCoordItem *target)
{
  if (!OVQ_ASSERT(target != NULL))
    return;
  target->setLayer(layer());
  target->setSelectable(isSelectable());
  target->setVisible(false);
}

int OvQMapCoordItem::objectCount()
{
  return ourObjectCount;
}

void OvQMapCoordItem::printObjectCount()
{
  OvLog::log(OvLog::Normal, "OvQMapCoordItem current object count = %i", ourObjectCount);
}
