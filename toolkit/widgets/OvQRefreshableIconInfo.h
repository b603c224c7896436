#ifndef OVQREFRESHABLEICONINFO_H
#define OVQREFRESHABLEICONINFO_H

#include "OvQRefreshablePixmapInfo.h"

#include <QIcon>
#include <QPixmap>
#include <QString>

#include <memory>

class QObject;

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

  /// For a widget that names its pictures and keeps the names in info:
  /// remembers the names (making info on first use) and returns the picture.
  /// The call that makes info connects widget's refreshPixmaps() slot to the
  /// icon folder's changes, so that it is connected once.
  static QPixmap rememberPixmap(std::unique_ptr<OvQRefreshableIconInfo> &info, QObject *widget,
                                const QString &fileName, const QString &relPathName);
  static QIcon rememberIconSet(std::unique_ptr<OvQRefreshableIconInfo> &info, QObject *widget,
                               const QString &fileName, const QString &relPathName,
                               bool hasOnState);
  /// Names again to widget what info remembers, icon set first, through its
  /// setIconSet and setPixmap by names.
  template <class Widget>
  static void refresh(Widget *widget, const std::unique_ptr<OvQRefreshableIconInfo> &info)
  {
    if (info == nullptr)
      return;
    // A copy: the calls below store into the info.
    const OvQRefreshableIconInfo names = *info;
    if (names.hasIconSet())
      widget->setIconSet(names.getIconFileName(), names.getIconRelPathName(),
                         names.getIconHasOnState());
    if (names.hasPixmap())
      widget->setPixmap(names.getFileName(), names.getRelPathName());
  }

protected:
  bool myHasIconSet;
  bool myIconHasOnState;
  QString myIconFileName;
  QString myIconRelPathName;
};

#endif // OVQREFRESHABLEICONINFO_H
