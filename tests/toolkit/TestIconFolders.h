#ifndef TOLVANE_TESTS_TESTICONFOLDERS_H
#define TOLVANE_TESTS_TESTICONFOLDERS_H

#include "OvQEnv.h"

#include "TempDir.h"

#include <QColor>
#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QString>

/// Two icon folders, "first" and "second", holding the same icon names in
/// different colours, for widgets that follow the environment's icon folder.
/// Every icon is ICON_SIZE square and of one colour; its "active_",
/// "disabled_" and "on_" variants of an icon set get colours of their own.
/// The environment's icon folder is put back when the folders go.
class TestIconFolders
{
public:
  static constexpr int ICON_SIZE = 8;

  enum Folder
  {
    FIRST = 0,
    SECOND = 1
  };

  TestIconFolders() : myDir("icons"), myOldIconPath(OvQEnv::getIt()->getIconPath()) {}
  ~TestIconFolders() { OvQEnv::getIt()->setIconPath(myOldIconPath); }

  TestIconFolders(const TestIconFolders &) = delete;
  TestIconFolders &operator=(const TestIconFolders &) = delete;

  /// The colour of a plain icon in a folder.
  static QColor color(Folder folder)
  {
    return folder == FIRST ? QColor(10, 20, 200) : QColor(200, 30, 20);
  }
  /// The colour of an icon set's "active_" variant in a folder.
  static QColor activeColor(Folder folder)
  {
    return folder == FIRST ? QColor(10, 200, 20) : QColor(220, 220, 20);
  }

  /// Writes the icon (and its variants) into both folders; relPathName ends
  /// with "/".
  void addIcon(const QString &relPathName, const QString &fileName)
  {
    for (Folder folder : {FIRST, SECOND})
    {
      const QString base = path(folder) + relPathName;
      writeIcon(base + fileName, color(folder));
      writeIcon(base + "active/active_" + fileName, activeColor(folder));
      writeIcon(base + "disabled/disabled_" + fileName, QColor(90, 90, 90));
      writeIcon(base + "on/on_" + fileName, QColor(40, 120, 40));
    }
  }

  /// The folder with its trailing "/".
  QString path(Folder folder) const
  {
    return QString::fromStdString(myDir.path()) + (folder == FIRST ? "/first/" : "/second/");
  }

  /// Makes the folder the environment's icon folder (iconPathChanged()
  /// follows).
  void use(Folder folder) { OvQEnv::getIt()->setIconPath(path(folder)); }

  /// The colour in the middle of a picture; invalid for a null one.
  static QColor colorOf(const QPixmap &pixmap)
  {
    if (pixmap.isNull())
      return QColor();
    QImage image = pixmap.toImage();
    return image.pixelColor(image.width() / 2, image.height() / 2);
  }
  static QColor colorOf(const QIcon &icon, QIcon::Mode mode = QIcon::Normal)
  {
    return colorOf(icon.pixmap(QSize(ICON_SIZE, ICON_SIZE), mode, QIcon::Off));
  }

private:
  static void writeIcon(const QString &fileName, const QColor &color)
  {
    QDir().mkpath(QFileInfo(fileName).path());
    QImage image(ICON_SIZE, ICON_SIZE, QImage::Format_RGB32);
    image.fill(color);
    image.save(fileName, "PNG");
  }

  TempDir myDir;
  QString myOldIconPath;
};

#endif // TOLVANE_TESTS_TESTICONFOLDERS_H
