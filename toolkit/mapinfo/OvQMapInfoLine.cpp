/*
 * Turns a line type's parameters into a registered, drawable type and writes such a type back as
 * parameters. The constructor sets the defaults and makes the shared shape items. For each line
 * read, processParams() builds new preferences and a new subject, picks a shape item and registers
 * them together. addTypeParams() goes the other way and leaves out what equals a default, so both
 * directions depend on the same default values. Font handling is borrowed from OvQMapInfoPose,
 * which keeps the two families alike.
 */
#include "OvQMapInfoLine.h"

#include "OvArgumentBuilder.h"
#include "OvQAssert.h"
#include "OvQLineData.h"
#include "OvQMapData.h"
#include "OvQMapInfoPose.h"
#include "OvQMapItemUserPrefs.h"
#include "OvQMapLine.h"
#include "OvQMapLineMeasure.h"
#include "OvQMapPrototypeMgr.h"

#include <QColor>
#include <QStringList>

namespace {

// Between the layer of registered areas (-90) and that of poses (10), so lines draw above areas
// and below poses.
const int LINE_LAYER = -10;

} // namespace

OvQMapInfoLine::OvQMapInfoLine(const QString &type, OvQMapData *mapData, const QString &keyword,
                               const QString &infoName)
  : OvQMapInfo(type, mapData, keyword, infoName)
{
  const QColor lightGray(192, 192, 192);
  setParamDefault(QStringLiteral("Desc"), QString(""));
  setParamDefaultColor(QStringLiteral("Color0"), lightGray);
  setParamDefault(QStringLiteral("Shape"), QStringLiteral("Plain"));
  setParamDefault(QStringLiteral("Size"), 2);
  setParamDefault(QStringLiteral("FtFix"), 0);
  setParamDefault(QStringLiteral("FtSize"), 300);
  setParamDefault(QStringLiteral("NameRequired"), 0);

  myTemplatePrefs = new OvQMapItemUserPrefs(QString(), lightGray, 2, false, mapData);
  OVQ_CHECK_PTR(myTemplatePrefs.data());

  OvQMapItemUserPrefs *prefs = myTemplatePrefs.data();
  // The items are made without a subject because they serve all types of this parser. A new line
  // shape has to be added to this list before a line can select it by name.
  keepShapes<OvQMapLine>(myShapes, {
      new OvQMapLineMeasure(nullptr, prefs, nullptr, LINE_LAYER),
      new OvQMapLine(nullptr, prefs, nullptr, LINE_LAYER, false)
  });
}

OvQMapInfoLine::~OvQMapInfoLine()
{
  // The shape items go first: they are the template preferences' only users.
  myShapes.clear();
  // The preferences are a child of the map data, which may have deleted them already. The QPointer
  // is null in that case, and deleting null does nothing.
  delete myTemplatePrefs.data();
}

bool OvQMapInfoLine::processParams()
{
  if (!OVQ_ASSERT(myMapData != NULL))
    return false;

  QString name;
  QString label;
  QString desc;
  if (!readTypeNames("OvQMapInfoLine", "line", &name, &label, &desc))
    return false;
  const int size = getParamInt(QStringLiteral("Size"));
  const QColor color = getParamColor(QStringLiteral("Color0"));
  const QString shape = getParamString(QStringLiteral("Shape"));
  const int visibility = getParamVisibility(QStringLiteral("Vis"));
  const bool isData = getParamBool(QStringLiteral("IsData"));

  OvQMapItemUserPrefs *prefs = new OvQMapItemUserPrefs(QString(), color, size, false, myMapData);
  OVQ_CHECK_PTR(prefs);
  OvQMapInfoPose::applyFontParams(this, prefs);

  // The kind makes the subject while the parameters of this line are still the current ones, since
  // it may read them, as for NameRequired.
  OvQLineData *lineData = createLineData();
  if (!OVQ_ASSERT(lineData != NULL))
    return false;

  // An unknown shape draws as the plain line: a template of its own, bound
  // to the subject, that the proxy copies and that then goes.
  std::unique_ptr<OvQMapLine> fallback;
  // The fallback is declared outside this call so that it lives until registerDrawnType() has
  // returned.
  OvQMapLine *item = findShape(myShapes, shape, "OvQMapInfoLine", name, fallback, [&] {
    return new OvQMapLine(lineData, prefs, nullptr, LINE_LAYER, false);
  });
  registerDrawnType(name, lineData, item, prefs, LINE_LAYER, label, desc, visibility, isData);
  return true;
}

void OvQMapInfoLine::addTypeParams(OvArgumentBuilder *builder, const QString &type,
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

  addColorParams(builder, userPrefs, {QStringLiteral("Color0")});

  // With the default of 2, a width of 5 is written as Size 5 and a width of 2 is left out. A
  // default that is not a whole number suppresses the parameter.
  bool isSizeDefaultOk = false;
  const int sizeDefault = getParamDefault(QStringLiteral("Size")).toInt(&isSizeDefaultOk, 10);
  if (isSizeDefaultOk && sizeDefault != userPrefs->getDimension())
    addParam(builder, QStringLiteral("Size"), QString::number(userPrefs->getDimension()));

  OvQMapInfoPose::addFontParams(this, builder, userPrefs);

  // The cast gives null when the real item is not a line, and the shape is then left out. A
  // measuring line passes as well, being a kind of OvQMapLine.
  OvQMapLine *line = qobject_cast<OvQMapLine *>(item->realItem());
  if (line != nullptr)
  {
    const QString shapeId = line->shapeId();
    if (shapeId != getParamDefault(QStringLiteral("Shape")))
      addParam(builder, QStringLiteral("Shape"), shapeId);
  }
}
