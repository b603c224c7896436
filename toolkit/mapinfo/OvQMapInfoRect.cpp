#include "OvQMapInfoRect.h"

#include "OvArgumentBuilder.h"
#include "OvQAssert.h"
#include "OvQMapData.h"
#include "OvQMapItemUserPrefs.h"
#include "OvQMapPrototypeMgr.h"
#include "OvQMapRect.h"
#include "OvQMapRectArrow.h"
#include "OvQRectData.h"

#include <QColor>
#include <QStringList>

namespace {

const int RECT_LAYER = 10;
/// Registered areas draw below the map's lines and poses.
const int RECT_PROXY_LAYER = -90;

} // namespace

OvQMapInfoRect::OvQMapInfoRect(const QString &type, OvQMapData *mapData, const QString &keyword,
                               const QString &infoName)
  : OvQMapInfo(type, mapData, keyword, infoName)
{
  const QColor lightGray(192, 192, 192);
  const QColor darkGray(128, 128, 128);
  setParamDefaultColor(QStringLiteral("Color0"), lightGray);
  setParamDefaultColor(QStringLiteral("Color1"), darkGray);
  setParamDefault(QStringLiteral("Shape"), QStringLiteral("Plain"));
  setParamDefault(QStringLiteral("NameRequired"), 0);

  myTemplatePrefs = new OvQMapItemUserPrefs(QString(), lightGray, darkGray, 0, false, mapData);
  OVQ_CHECK_PTR(myTemplatePrefs.data());

  OvQMapItemUserPrefs *prefs = myTemplatePrefs.data();
  keepShapes<OvQMapRect>(myShapes, {
      new OvQMapRect(nullptr, prefs, nullptr, RECT_LAYER, false),
      new OvQMapRectArrow(nullptr, prefs, nullptr, RECT_LAYER)
  });
}

OvQMapInfoRect::~OvQMapInfoRect()
{
  // The shape items go first: they are the template preferences' only users.
  myShapes.clear();
  delete myTemplatePrefs.data();
}

bool OvQMapInfoRect::processParams()
{
  if (!OVQ_ASSERT(myMapData != NULL))
    return false;

  QString name;
  QString label;
  QString desc;
  if (!readTypeNames("OvQMapInfoRect", "rect", &name, &label, &desc))
    return false;
  const QColor color = getParamColor(QStringLiteral("Color0"));
  const QColor colors[OvQMapItemUserPrefs::COLOR_COUNT] = {
      color, getParamColor(QStringLiteral("Color1")), color};
  const QString shape = getParamString(QStringLiteral("Shape"));
  const int visibility = getParamVisibility(QStringLiteral("Vis"));
  const bool isData = getParamBool(QStringLiteral("IsData"));

  OvQMapItemUserPrefs *prefs = new OvQMapItemUserPrefs(QString(), colors, 1, false, myMapData);
  OVQ_CHECK_PTR(prefs);
  // A shape outside the table draws plain and is written back as plain, so
  // it takes the plain brush too: the written line reads back the same.
  if (shape == QLatin1String("Plain") || myShapes.count(shape) == 0)
    prefs->setBrushStyle(Qt::Dense4Pattern);

  OvQRectData *rectData = createRectData();
  if (!OVQ_ASSERT(rectData != NULL))
    return false;

  // An unknown shape draws as the plain rect: a template of its own, bound
  // to the subject, that the proxy copies and that then goes.
  std::unique_ptr<OvQMapRect> fallback;
  OvQMapRect *item = findShape(myShapes, shape, "OvQMapInfoRect", name, fallback, [&] {
    return new OvQMapRect(rectData, prefs, nullptr, RECT_LAYER, false);
  });
  registerDrawnType(name, rectData, item, prefs, RECT_PROXY_LAYER, label, desc, visibility, isData);
  return true;
}

void OvQMapInfoRect::addTypeParams(OvArgumentBuilder *builder, const QString &type,
                                   OvQMapPrototypeMgr *prototypeMgr, OvQMapCoordItem *item,
                                   OvQCoordDataSubject *subject)
{
  Q_UNUSED(type);
  Q_UNUSED(prototypeMgr);
  if (!OVQ_ASSERT((builder != NULL) && (item != NULL) && (subject != NULL)))
    return;
  OvQMapItemUserPrefs *userPrefs = item->userPrefs();
  if (!OVQ_ASSERT(userPrefs != NULL))
    return;

  addColorParams(builder, userPrefs, {QStringLiteral("Color0"), QStringLiteral("Color1")});

  OvQMapRect *rect = qobject_cast<OvQMapRect *>(item->realItem());
  if (rect != nullptr)
  {
    const QString shapeId = rect->shapeId();
    if (shapeId != getParamDefault(QStringLiteral("Shape")))
      addParam(builder, QStringLiteral("Shape"), shapeId);
  }
}
