#include "OvQMapCoordItem.h"

#include "OvConfigArg.h"
#include "OvLog.h"
#include "OvQAssert.h"
#include "OvQCoordDataSubject.h"
#include "OvQMap.h"
#include "OvQMapItemUserPrefs.h"

#include <QCoreApplication>
#include <QThread>

#include <list>
#include <unordered_map>
#include <vector>

int OvQMapCoordItem::ourObjectCount = 0;

/// The coordinate items that follow one prefs object, behind one
/// connection to its prefsChanged(): a child of the prefs, so that it goes
/// with them. When the prefs lose their receivers (the prototype manager
/// cuts them all off) the items stop following too, as they would with
/// connections of their own; an item that starts listening afterwards
/// starts a new list.
class OvQMapCoordItemPrefsListeners : public QObject
{
public:
  /// The listeners of the prefs, made when asked to.
  static OvQMapCoordItemPrefsListeners *of(OvQMapItemUserPrefs *prefs, bool isMade)
  {
    auto it = registry().find(prefs);
    if (it != registry().end())
      return it->second;
    if (!isMade)
      return nullptr;
    auto *listeners = new OvQMapCoordItemPrefsListeners(prefs);
    registry()[prefs] = listeners;
    return listeners;
  }

  ~OvQMapCoordItemPrefsListeners() override
  {
    registry().erase(myPrefs);
    forgetAll();
  }

  void add(OvQMapCoordItem *item)
  {
    if (!myConnection)
    {
      // Cut off since the last item came: those before it listen no more.
      forgetAll();
      myConnection = QObject::connect(myPrefs, &OvQUserPrefs::prefsChanged, this,
                                      [this] { notify(); });
    }
    item->myPrefsListenerIndex = static_cast<int>(myItems.size());
    myItems.push_back(item);
    ++myLiveCount;
  }

  void remove(OvQMapCoordItem *item)
  {
    const int index = item->myPrefsListenerIndex;
    item->myPrefsListenerIndex = -1;
    if (index < 0 || static_cast<size_t>(index) >= myItems.size() || myItems[index] != item)
      return;
    myItems[index] = nullptr;
    --myLiveCount;
    if (myNotifyDepth == 0 && myItems.size() > 64 && myLiveCount < myItems.size() / 2)
      compact();
  }

private:
  explicit OvQMapCoordItemPrefsListeners(OvQMapItemUserPrefs *prefs)
    : QObject(prefs), myPrefs(prefs)
  {
  }

  static std::unordered_map<OvQMapItemUserPrefs *, OvQMapCoordItemPrefsListeners *> &registry()
  {
    static std::unordered_map<OvQMapItemUserPrefs *, OvQMapCoordItemPrefsListeners *> made;
    return made;
  }

  /// Calls each item that listened when the signal came; items that stop
  /// listening meanwhile are skipped, those that start are not called.
  void notify()
  {
    ++myNotifyDepth;
    const size_t count = myItems.size();
    for (size_t i = 0; i < count && i < myItems.size(); ++i)
      if (OvQMapCoordItem *item = myItems[i])
        item->handlePrefsChanged();
    --myNotifyDepth;
    if (myNotifyDepth == 0 && myItems.size() > 64 && myLiveCount < myItems.size() / 2)
      compact();
  }

  void compact()
  {
    size_t kept = 0;
    for (OvQMapCoordItem *item : myItems)
    {
      if (item == nullptr)
        continue;
      item->myPrefsListenerIndex = static_cast<int>(kept);
      myItems[kept++] = item;
    }
    myItems.resize(kept);
    myItems.shrink_to_fit();
  }

  void forgetAll()
  {
    for (OvQMapCoordItem *item : myItems)
      if (item != nullptr)
        item->myPrefsListenerIndex = -1;
    myItems.clear();
    myLiveCount = 0;
  }

  OvQMapItemUserPrefs *myPrefs;
  QMetaObject::Connection myConnection;
  std::vector<OvQMapCoordItem *> myItems; // null where an item stopped listening
  size_t myLiveCount = 0;
  int myNotifyDepth = 0;
};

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
    listenToPrefs(prefs);
    OvQMapCoordItem::handlePrefsChanged();
  }
}

OvQMapCoordItem::~OvQMapCoordItem()
{
  stopListeningToPrefs();
  --ourObjectCount;
}

void OvQMapCoordItem::listenToPrefs(OvQMapItemUserPrefs *prefs)
{
  stopListeningToPrefs();
  // The shared lists are GUI-thread state; an item made elsewhere (or for
  // prefs of another thread) keeps a connection of its own.
  QCoreApplication *application = QCoreApplication::instance();
  const bool isGuiThread = application != nullptr &&
                           QThread::currentThread() == application->thread() &&
                           prefs->thread() == QThread::currentThread();
  if (isGuiThread)
    OvQMapCoordItemPrefsListeners::of(prefs, true)->add(this);
  else
    connect(prefs, &OvQUserPrefs::prefsChanged, this, &OvQMapCoordItem::handlePrefsChanged);
}

void OvQMapCoordItem::stopListeningToPrefs()
{
  if (myPrefsListenerIndex < 0)
    return;
  // Prefs that are gone took their listeners with them.
  OvQMapCoordItemPrefsListeners *listeners =
      myPrefs.isNull() ? nullptr : OvQMapCoordItemPrefsListeners::of(myPrefs.data(), false);
  if (listeners != nullptr)
    listeners->remove(this);
  myPrefsListenerIndex = -1;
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
  {
    stopListeningToPrefs();
    disconnect(myPrefs.data(), nullptr, this, nullptr);
  }
  myPrefs = prefs;
  listenToPrefs(prefs);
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
  // The subject's end needs no connection: the guarded pointer reads null
  // from then on, which is all handleDataDestroyed() does.
  if (data->connectInitialized(this, SLOT(handleDataInitialized()), nullptr))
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
