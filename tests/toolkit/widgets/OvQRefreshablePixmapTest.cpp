// Names of icons kept by widgets, and the label, check box and popup menu
// that load their pictures again when the icon folder changes.
#include <gtest/gtest.h>

#include "OvQCheckBox.h"
#include "OvQLabel.h"
#include "OvQPopupMenu.h"
#include "OvQRefreshableIconInfo.h"

#include "TestIconFolders.h"

#include <QImage>
#include <QPixmap>

namespace {

using Folders = TestIconFolders;

/// Counts the reloads of a label.
class CountingLabel : public OvQLabel
{
public:
  // Rises with each virtual call, so a test can tell one reload per folder change from two.
  int refreshes = 0;
  void refreshPixmaps() override
  {
    ++refreshes;
    // The base class does the loading; without this call the count would rise while the label kept
    // its old picture.
    OvQLabel::refreshPixmaps();
  }
};

/// Counts the reloads of a check box.
class CountingCheckBox : public OvQCheckBox
{
public:
  int refreshes = 0;
  void refreshPixmaps() override
  {
    ++refreshes;
    OvQCheckBox::refreshPixmaps();
  }
};

// Makes a one-colour picture that comes from no file, so a widget given it has no name to load it
// by again.
QPixmap solidPixmap(const QColor &color)
{
  QImage image(Folders::ICON_SIZE, Folders::ICON_SIZE, QImage::Format_RGB32);
  image.fill(color);
  return QPixmap::fromImage(image);
}

class RefreshablePixmapTest : public ::testing::Test
{
protected:
  // Two icons under different relative paths let a test name one and then replace it with the
  // other.
  void SetUp() override
  {
    myFolders.addIcon("robot/", "go.png");
    myFolders.addIcon("map/", "stop.png");
    myFolders.use(Folders::FIRST);
  }

  Folders myFolders;
};

} // namespace

TEST(RefreshableInfoTest, RemembersPixmapAndIconSetSideBySide)
{
  OvQRefreshablePixmapInfo none;
  EXPECT_FALSE(none.hasPixmap());
  EXPECT_TRUE(none.getFileName().isNull());

  OvQRefreshableIconInfo info;
  EXPECT_FALSE(info.hasPixmap());
  EXPECT_FALSE(info.hasIconSet());
  // The two names are stored apart: naming an icon set afterwards must leave "go.png" and "robot/"
  // in place.
  info.setPixmap("go.png", "robot/");
  info.setIconSet("stop.png", "map/", true);
  EXPECT_TRUE(info.hasPixmap());
  EXPECT_TRUE(info.hasIconSet());
  EXPECT_EQ(info.getFileName(), QString("go.png"));
  EXPECT_EQ(info.getRelPathName(), QString("robot/"));
  EXPECT_EQ(info.getIconFileName(), QString("stop.png"));
  EXPECT_EQ(info.getIconRelPathName(), QString("map/"));
  EXPECT_TRUE(info.getIconHasOnState());

  OvQRefreshableIconInfo copy;
  // Assignment has to carry both halves, the pixmap part and the icon set part.
  copy = info;
  EXPECT_TRUE(copy.hasPixmap());
  EXPECT_EQ(copy.getIconFileName(), QString("stop.png"));

  // The icon set arguments come first and the pixmap arguments last; the three-argument form below
  // leaves the pixmap unset.
  OvQRefreshableIconInfo both("stop.png", "map/", false, "go.png", "robot/");
  EXPECT_TRUE(both.hasPixmap());
  EXPECT_TRUE(both.hasIconSet());
  EXPECT_FALSE(both.getIconHasOnState());
  OvQRefreshableIconInfo iconOnly("stop.png", "map/", false);
  EXPECT_FALSE(iconOnly.hasPixmap());
  EXPECT_TRUE(iconOnly.hasIconSet());
}

TEST_F(RefreshablePixmapTest, LabelShowsTheNamedPixmapOfTheNewFolderReloadedOnce)
{
  CountingLabel label;
  label.setPixmap("stop.png", "map/");
  // Naming a second pixmap replaces the first and must not register the label twice, or the count
  // after one folder change would be 2.
  label.setPixmap("go.png", "robot/");
  EXPECT_EQ(Folders::colorOf(label.pixmap()), Folders::color(Folders::FIRST));

  myFolders.use(Folders::SECOND);
  EXPECT_EQ(label.refreshes, 1);
  EXPECT_EQ(Folders::colorOf(label.pixmap()), Folders::color(Folders::SECOND));
}

TEST_F(RefreshablePixmapTest, LabelKeepsAPixmapGivenAsPicture)
{
  CountingLabel label;
  label.setPixmap(solidPixmap(Qt::yellow));
  myFolders.use(Folders::SECOND);
  // Without a name the label is not told of the folder change at all, so the count stays 0.
  EXPECT_EQ(label.refreshes, 0);
  EXPECT_EQ(Folders::colorOf(label.pixmap()), QColor(Qt::yellow));

  // A direct call must not clear the picture either, although there is no name to load from.
  label.refreshPixmaps();
  EXPECT_EQ(Folders::colorOf(label.pixmap()), QColor(Qt::yellow));
}

TEST_F(RefreshablePixmapTest, CheckBoxGoesBackToTheNamedPixmapReloadedOnce)
{
  CountingCheckBox box;
  EXPECT_EQ(box.sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
  EXPECT_EQ(box.sizePolicy().verticalPolicy(), QSizePolicy::Fixed);
  box.setPixmap("stop.png", "map/");
  box.setPixmap("go.png", "robot/");
  EXPECT_EQ(Folders::colorOf(box.icon()), Folders::color(Folders::FIRST));
  // The direct picture covers the named one only until the next folder change: "go.png" is still
  // remembered, and the reload brings it back over the yellow.
  box.setPixmap(solidPixmap(Qt::yellow));
  EXPECT_EQ(Folders::colorOf(box.icon()), QColor(Qt::yellow));

  myFolders.use(Folders::SECOND);
  EXPECT_EQ(box.refreshes, 1);
  EXPECT_EQ(Folders::colorOf(box.icon()), Folders::color(Folders::SECOND));
}

TEST_F(RefreshablePixmapTest, CheckBoxWithoutNamedPixmapIgnoresTheIconFolder)
{
  CountingCheckBox box;
  box.setPixmap(solidPixmap(Qt::yellow));
  myFolders.use(Folders::SECOND);
  EXPECT_EQ(box.refreshes, 0);
  // The reload is called by hand here because the folder change did not cause one.
  box.refreshPixmaps();
  EXPECT_EQ(Folders::colorOf(box.icon()), QColor(Qt::yellow));
}

TEST_F(RefreshablePixmapTest, PopupMenuRefreshChangesNothingAndKeepsItsObject)
{
  OvQPopupMenu menu(nullptr, "menu");
  EXPECT_EQ(menu.objectName(), QString("menu"));
  EXPECT_EQ(menu.getAssociatedObject(), nullptr);
  menu.addAction("one");
  menu.setTitle("title");
  // Title, actions and their number must come through the call unchanged.
  menu.refreshPixmaps();
  EXPECT_EQ(menu.actions().size(), 1);
  EXPECT_EQ(menu.title(), QString("title"));

  {
    // The owner dies at the end of this block while the menu lives on. The menu must then return
    // null and not the address of the destroyed object.
    QObject owner;
    menu.setAssociatedObject(&owner);
    EXPECT_EQ(menu.getAssociatedObject(), &owner);
  }
  EXPECT_EQ(menu.getAssociatedObject(), nullptr);
}
