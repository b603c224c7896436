#ifndef OVQREFRESHABLEICONINFO_H
#define OVQREFRESHABLEICONINFO_H

#include "OvQRefreshablePixmapInfo.h"

#include <QString>

/// The names of an icon set (normal image, folder, and whether it has an
/// "on" image) beside the inherited pixmap names, so that one info can name a
/// pixmap and an icon set at the same time. A plain value.
class OvQRefreshableIconInfo : public OvQRefreshablePixmapInfo
{
public:
  OvQRefreshableIconInfo();
  OvQRefreshableIconInfo(const QString &iconFileName, const QString &iconRelPathName,
                         bool isOnState);
  OvQRefreshableIconInfo(const QString &iconFileName, const QString &iconRelPathName,
                         bool isOnState, const QString &pixmapFileName,
                         const QString &pixmapRelPathName);
  ~OvQRefreshableIconInfo() override;

  OvQRefreshableIconInfo(const OvQRefreshableIconInfo &other) = default;
  OvQRefreshableIconInfo &operator=(const OvQRefreshableIconInfo &other) = default;

  void setIconSet(const QString &fileName, const QString &relPathName, bool isOnState);

  bool hasIconSet() const;
  bool getIconHasOnState() const;
  QString getIconFileName() const;
  QString getIconRelPathName() const;

protected:
  bool myHasIconSet;
  bool myIconHasOnState;
  QString myIconFileName;
  QString myIconRelPathName;
};

#endif // OVQREFRESHABLEICONINFO_H
