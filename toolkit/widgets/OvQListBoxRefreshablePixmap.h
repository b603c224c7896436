#ifndef OVQLISTBOXREFRESHABLEPIXMAP_H
#define OVQLISTBOXREFRESHABLEPIXMAP_H

#include "OvQListBoxPixmap.h"

/// A pixmap item that remembers the names its pixmap was loaded by (file
/// name, and folder below the icon folder), so that its list box can load
/// it again when the icon folder changes.
class OvQListBoxRefreshablePixmap : public OvQListBoxPixmap
{
public:
  /// The pixmap is the one already loaded by these names.
  OvQListBoxRefreshablePixmap(const QPixmap &pixmap, const QString &fileName,
                              const QString &relPathName);
  OvQListBoxRefreshablePixmap(const QPixmap &pixmap, const QString &fileName,
                              const QString &relPathName, const QString &text);

  virtual QString getFileName() const;
  virtual QString getRelPathName() const;

private:
  QString myFileName;
  QString myRelPathName;
};

#endif // OVQLISTBOXREFRESHABLEPIXMAP_H
