#ifndef TOLVANE_TESTS_SPOTTYPEINFO_H
#define TOLVANE_TESTS_SPOTTYPEINFO_H

#include "OvQMapData.h"
#include "OvQMapInfo.h"
#include "OvQMapItemProxy.h"
#include "OvQMapItemUserPrefs.h"
#include "OvQMapPose.h"
#include "OvQPoseData.h"

#include <QColor>
#include <QString>

#include <memory>

/// A minimal kind parser of the common MapInfo base: "SpotType" lines of the
/// kind "Spot" register pose types drawn in their "Color0" (default dark
/// cyan), whose objects need names when "NameRequired" says so (no default).
/// It uses only what the base offers, so that the base's own rules can be
/// tested apart from the real kinds.
class SpotTypeInfo : public OvQMapInfo
{
public:
  explicit SpotTypeInfo(OvQMapData *mapData, const QString &infoName = QStringLiteral("MapInfo"))
    : OvQMapInfo(QStringLiteral("Spot"), mapData, QStringLiteral("SpotType"), infoName),
      myTemplatePrefs(QString(), QColor(Qt::black), 400, false),
      myTemplate(new OvQMapPose(nullptr, &myTemplatePrefs, nullptr, 10, false))
  {
    setParamDefaultColor(QStringLiteral("Color0"), QColor(0, 128, 128));
  }

  bool processParams() override
  {
    bool hasName = false;
    const QString name = getParamString(QStringLiteral("Name"), &hasName);
    if (mapData() == nullptr || !hasName)
      return false;
    bool hasLabel = false;
    QString label = getParamString(QStringLiteral("Label"), &hasLabel);
    if (!hasLabel)
      label = name;

    auto *prefs = new OvQMapItemUserPrefs(QString(), getParamColor(QStringLiteral("Color0")), 400,
                                          false, mapData());
    auto *subject = new OvQPoseData(0, OvQPoseData::HEADING_OPTIONAL,
                                    getParamBool(QStringLiteral("NameRequired")));
    setTaskListInfo(subject, false);
    myTemplate->setUserPrefs(prefs);
    auto *proxy = new OvQMapItemProxy(subject, myTemplate.get(), nullptr, 10);
    return mapData()->getPrototypeMgr()->registerType(
        name, proxy, subject, label, getType(), getParamString(QStringLiteral("Desc")),
        getParamVisibility(QStringLiteral("Vis")), getParamBool(QStringLiteral("IsData")),
        isActive());
  }

  void addTypeParams(OvArgumentBuilder *builder, const QString &type,
                     OvQMapPrototypeMgr *prototypeMgr, OvQMapCoordItem *item,
                     OvQCoordDataSubject *subject) override
  {
    OvQMapInfo::addTypeParams(builder, type, prototypeMgr, item, subject);
    if (item != nullptr)
      addColorParams(builder, item->userPrefs(), {QStringLiteral("Color0")});
  }

private:
  /// Outlives the template, which is declared after it.
  OvQMapItemUserPrefs myTemplatePrefs;
  std::unique_ptr<OvQMapPose> myTemplate;
};

#endif // TOLVANE_TESTS_SPOTTYPEINFO_H
