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
};

#endif // OVQTRIANGLEBUTTONINFO_H
