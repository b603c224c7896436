#ifndef OVQHELPIMAGES_H
#define OVQHELPIMAGES_H

#include <QImage>
#include <QString>

/// Pictures that help texts name by a bare file name, as in
/// <img src="camera_point_cursor.png">. Rich text is drawn through
/// QTextDocument, which asks the process-wide default resource provider for
/// a name before it looks on disk; the first registration installs that
/// provider. It answers the registered names and leaves every other name to
/// the document, so pictures given by path keep working.
///
///   OvQHelpImages::registerImage("camera_point_cursor.png", iconPath + "cursors/");
///   widget->setWhatsThis("<img src=\"camera_point_cursor.png\"> ...");
///
/// A name stays registered for the life of the process; registering it again
/// replaces its picture. Any thread may register and look up.
class OvQHelpImages
{
public:
  /// Reads folder + name and registers the picture under name. False, with
  /// nothing registered, when the file does not read as a picture.
  static bool registerImage(const QString &name, const QString &folder);
  /// The picture registered under name; a null image when there is none.
  static QImage image(const QString &name);
};

#endif // OVQHELPIMAGES_H
