#ifndef OVQTRIANGLEBUTTONINFO_H
#define OVQTRIANGLEBUTTONINFO_H

#include <QObject>
#include <QString>

/// What the owner of a triangle button box gives for one of its buttons:
/// the icon (file name and folder below the icon folder; no icon when the
/// file name is empty), the tool tip (none when empty), and the receiver with
/// the members (SLOT() texts) that the button's pressed() and released()
/// call. The receiver may be null; it is not owned.
struct OvQTriangleButtonInfo
{
  QString myIconFileName;
  QString myIconRelPathName;
  QString myToolTip;
  QObject *myReceiver = nullptr;
  QString myPressedMember;
  QString myReleasedMember;

  /// A button whose pressed() calls pressSlot of receiver, and whose
  /// released() calls releaseSlot when one is given.
  static OvQTriangleButtonInfo make(const QString &iconFile, const QString &iconFolder, const QString &toolTip,
                                    QObject *receiver, const char *pressSlot, const char *releaseSlot = nullptr)
  {
    OvQTriangleButtonInfo info;
    info.myIconFileName = iconFile;
    info.myIconRelPathName = iconFolder;
    info.myToolTip = toolTip;
    info.myReceiver = receiver;
    info.myPressedMember = QString::fromLatin1(pressSlot);
    if (releaseSlot != nullptr)
      info.myReleasedMember = QString::fromLatin1(releaseSlot);
    return info;
  }
};

#endif // OVQTRIANGLEBUTTONINFO_H
