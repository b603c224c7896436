#ifndef OVQREFRESHABLEPIXMAPINFO_H
#define OVQREFRESHABLEPIXMAPINFO_H

#include <QString>

/// The names of a pixmap below the icon folder (file name, and sub-folder
/// ending in "/"), kept so that a widget can load the pixmap again from the
/// same names when the icon folder changes. A plain value: copy and assign
/// freely.
class OvQRefreshablePixmapInfo
{
public:
  OvQRefreshablePixmapInfo();
  OvQRefreshablePixmapInfo(const QString &fileName, const QString &relPathName);
  virtual ~OvQRefreshablePixmapInfo();

  OvQRefreshablePixmapInfo(const OvQRefreshablePixmapInfo &other) = default;
  OvQRefreshablePixmapInfo &operator=(const OvQRefreshablePixmapInfo &other) = default;

  void setPixmap(const QString &fileName, const QString &relPathName);

  bool hasPixmap() const;
  QString getFileName() const;
  QString getRelPathName() const;

protected:
  bool myHasPixmap;
  QString myFileName;
  QString myRelPathName;
};

#endif // OVQREFRESHABLEPIXMAPINFO_H
