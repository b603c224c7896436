// Settings objects and icons of the environment. The test main sends every
// settings store into a folder of the run: user settings under
// $XDG_CONFIG_HOME, system-wide ones in the "system" folder beside it.
#include <gtest/gtest.h>

#include "OvQEnv.h"

#include "LogCapture.h"
#include "QtMessageCapture.h"
#include "TempDir.h"

#include <QApplication>
#include <QColor>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QSettings>
#include <QStyle>

#include <memory>
#include <string>

namespace {

// Checks where the environment stores its settings and where it finds its icons, working on real
// files in the folders of the run. The fixture notes values of the shared environment, gives it an
// application name of this process and puts the noted values back afterwards. Icon tests use small
// one-colour images, so that a single pixel tells which variant was drawn. The environment keeps
// the icon folder once it has found it, so a test that changes an entry or the default has to make
// it forget the folder before asking again.
const QColor NORMAL_COLOR(10, 20, 30);
// The four colours must differ from each other, as the tests tell the variants apart by colour
// alone.
const QColor ACTIVE_COLOR(200, 40, 40);
const QColor DISABLED_COLOR(90, 90, 90);
const QColor ON_COLOR(40, 200, 40);
// Side of the image files in pixels. It must stay below the style's large icon size, or the
// enlarging in IconSetHoldsItsVariants would not be tested.
const int ICON_SIZE = 8;

QString userRoot()
{
  return QString::fromLocal8Bit(qgetenv("XDG_CONFIG_HOME"));
}

QString systemRoot()
{
  // Replaces the last part of the user folder, so "/run/config" gives "/run/system". This needs a
  // variable without a slash at its end.
  return QFileInfo(userRoot()).path() + "/system";
}

/// Counts the icon folder changes it is told about.
class IconReceiver : public QObject
{
  Q_OBJECT
public:
  int calls = 0;

public slots:
  // Connected by name through SLOT(), so renaming it still compiles but the call no longer
  // arrives. The strings in the tests must be changed along with it.
  void rebuildIcons() { ++calls; }
};

/// Puts every setting of the environment back as the test found it.
class EnvSettingsTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    myEnv = OvQEnv::getIt();
    myDomain = myEnv->getDomain();
    myAppName = myEnv->getAppName();
    myFormat = myEnv->getSettingsFormat();
    myScope = myEnv->getSettingsScope();
    mySearchPath = myEnv->getSettingsSearchPath();
    myIconPath = myEnv->getIconPath();
    // The process id keeps runs side by side out of each other's files: process 4711 uses
    // "EnvSettingsTest4711".
    myEnv->setAppName(QString("EnvSettingsTest%1").arg(QCoreApplication::applicationPid()));
  }

  void TearDown() override
  {
    // Comes first, while domain, application name and format still lead to the stores the test
    // wrote to. After the lines below, settings() would open other ones.
    clearIconEntries();
    myEnv->setDomain(myDomain);
    myEnv->setAppName(myAppName);
    myEnv->setSettingsFormat(myFormat);
    myEnv->setSettingsScope(myScope);
    myEnv->setSettingsSearchPath(mySearchPath);
    myEnv->setDefaultIconPath(QString());
    myEnv->setIconPath(myIconPath);
  }

  /// The user's and the system-wide settings of the program.
  std::unique_ptr<QSettings> settings(QSettings::Scope scope)
  {
    // Reads format, domain and application name from the environment at each call, so it opens the
    // store that the environment itself would use at that moment.
    return std::make_unique<QSettings>(myEnv->getSettingsFormat(), scope, myEnv->getDomain(),
                                       myEnv->getAppName());
  }

  void setIconEntry(QSettings::Scope scope, const QString &path)
  {
    // The settings object lives for this statement only, and its destructor writes the value out,
    // so the environment finds it when it reads the entry.
    settings(scope)->setValue("Paths/icons", path);
  }

  bool hasIconEntry(QSettings::Scope scope)
  {
    std::unique_ptr<QSettings> store = settings(scope);
    // Without this the user's store would also answer with system-wide entries, and a test with
    // only a global entry would seem to have a user entry.
    store->setFallbacksEnabled(false);
    return store->contains("Paths/icons");
  }

  void clearIconEntries()
  {
    settings(QSettings::UserScope)->remove("Paths/icons");
    settings(QSettings::SystemScope)->remove("Paths/icons");
  }

  /// Forgets the icon folder in use, so that it is looked up again.
  void forgetIconPath() { myEnv->setIconPath(QString()); }

  OvQEnv *myEnv = nullptr;

private:
  QString myDomain;
  QString myAppName;
  QSettings::Format myFormat = QSettings::NativeFormat;
  QSettings::Scope myScope = QSettings::UserScope;
  QString mySearchPath;
  QString myIconPath;
};

/// Icon folders with one icon and its variants, each of its own colour.
class IconFolders
{
public:
  // Writes the same four images into each of three folders, twelve files in all. The colour
  // therefore tells the variant, but not which of the folders it came from.
  IconFolders() : myDir("icons")
  {
    for (const char *folder : {"user", "global", "default"})
    {
      QString base = path(folder) + "robot/";
      writeIcon(base + "go.png", NORMAL_COLOR);
      // A variant lies in a sub-folder of its own and repeats that folder's name as a prefix;
      // getIconSet() finds it by this pattern from "go.png".
      writeIcon(base + "active/active_go.png", ACTIVE_COLOR);
      writeIcon(base + "disabled/disabled_go.png", DISABLED_COLOR);
      writeIcon(base + "on/on_go.png", ON_COLOR);
    }
  }

  /// The folder with its trailing "/".
  QString path(const char *folder) const
  {
    return QString::fromStdString(myDir.path()) + "/" + folder + "/";
  }
  // A folder that is not created here. It ends with "/" like the others, so it can be compared
  // directly with what getIconPath() returns.
  QString missing() const { return QString::fromStdString(myDir.path()) + "/missing/"; }

private:
  static void writeIcon(const QString &fileName, const QColor &color)
  {
    // Saving an image does not create folders, so the whole path is made first.
    QDir().mkpath(QFileInfo(fileName).path());
    QImage image(ICON_SIZE, ICON_SIZE, QImage::Format_RGB32);
    image.fill(color);
    // A failure marks the test as failed but leaves only this function; the constructor goes on
    // with the next image.
    ASSERT_TRUE(image.save(fileName, "PNG"));
  }

  TempDir myDir;
};

QColor iconColor(const QIcon &icon, QIcon::Mode mode, QIcon::State state)
{
  // Asks for the size of the files, so nothing needs scaling, and one corner pixel is enough
  // because each image has a single colour.
  return icon.pixmap(QSize(ICON_SIZE, ICON_SIZE), mode, state).toImage().pixelColor(0, 0);
}

} // namespace

// Ties the format, scope, domain and application name to the exact file, and writes a value to
// show that the file is really created there.
TEST_F(EnvSettingsTest, SettingsLandUnderDomainAndApplication)
{
  struct Case
  {
    QSettings::Format format;
    QSettings::Scope scope;
    QString root;
    const char *ending;
  };
  const Case cases[] = {
      {QSettings::NativeFormat, QSettings::UserScope, userRoot(), ".conf"},
      {QSettings::IniFormat, QSettings::UserScope, userRoot(), ".ini"},
      {QSettings::NativeFormat, QSettings::SystemScope, systemRoot(), ".conf"},
  };
  myEnv->setDomain("example.org");
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.ending);
    myEnv->setSettingsFormat(c.format);
    myEnv->setSettingsScope(c.scope);
    // The caller owns the object that createSettings() returns.
    std::unique_ptr<QSettings> settings(myEnv->createSettings());
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(settings->format(), c.format);
    EXPECT_EQ(settings->scope(), c.scope);
    EXPECT_EQ(settings->organizationName(), QString("example.org"));
    EXPECT_EQ(settings->applicationName(), myEnv->getAppName());
    // For the first case and process 4711 this is "/example.org/EnvSettingsTest4711.conf" below
    // the user's folder.
    QString expected = c.root + "/example.org/" + myEnv->getAppName() + c.ending;
    EXPECT_EQ(settings->fileName(), expected);
    settings->setValue("Test/key", 7);
    // Writes the value to disk now; until then it may be held in memory only and the file need not
    // exist.
    settings->sync();
    EXPECT_TRUE(QFileInfo::exists(expected));
  }
}

TEST_F(EnvSettingsTest, WithoutApplicationNameTheDefaultIsUsed)
{
  myEnv->setAppName(QString());
  // The getter does not fill in the default. Only createSettings() does, and it logs that it had
  // to.
  EXPECT_EQ(myEnv->getAppName(), QString(""));
  LogCapture log(OvLog::Normal);
  std::unique_ptr<QSettings> settings(myEnv->createSettings());
  EXPECT_EQ(settings->applicationName(), QString(OvQEnv::DEFAULT_APP_NAME));
  // Pins the text as well as the constant: the name is part of the settings file's path, so
  // another text would make programs look in another file.
  EXPECT_EQ(settings->applicationName(), QString("OrvoQt"));
  EXPECT_TRUE(log.contains("OvQEnv::createSettings setAppName not called; using default"));
}

TEST_F(EnvSettingsTest, DomainStartsAsTheMakersDomain)
{
  EXPECT_EQ(QString(OvQEnv::DEFAULT_DOMAIN), QString("orvo.com"));
  myEnv->setDomain(QString());
  EXPECT_EQ(myEnv->getDomain(), QString(""));
  myEnv->setAppVersion("2.5");
  EXPECT_EQ(myEnv->getAppVersion(), QString("2.5"));
}

TEST_F(EnvSettingsTest, SearchPathHoldsForThatObjectOnly)
{
  // A search path names a folder inside the user's own settings folder,
  // never one at the root of the file system.
  QString searchPath = QStringLiteral("/maker/App");
  // QSettings keeps its folders separately for each format, so both have to be redirected and put
  // back.
  for (QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat})
  {
    SCOPED_TRACE(format);
    myEnv->setSettingsFormat(format);
    myEnv->setSettingsSearchPath(searchPath);
    EXPECT_EQ(myEnv->getSettingsSearchPath(), searchPath);
    std::unique_ptr<QSettings> inSearch(myEnv->createSettings());
    // The search path goes between the user's folder and the domain: user folder, "/maker/App/",
    // then the domain.
    EXPECT_TRUE(inSearch->fileName().startsWith(userRoot() + searchPath + "/" + myEnv->getDomain() + "/"))
        << inSearch->fileName().toStdString();
    inSearch->setValue("Test/key", 1);
    inSearch->sync();
    EXPECT_TRUE(QFileInfo::exists(inSearch->fileName()));

    // Objects made afterwards, by the factory or not, use the usual folder.
    myEnv->setSettingsSearchPath(QString());
    std::unique_ptr<QSettings> usual(myEnv->createSettings());
    EXPECT_TRUE(usual->fileName().startsWith(userRoot() + "/")) << usual->fileName().toStdString();
    QSettings plain(format, QSettings::UserScope, "other", "app");
    EXPECT_TRUE(plain.fileName().startsWith(userRoot() + "/")) << plain.fileName().toStdString();
  }
}

// The folder is looked up in the order user entry, global entry, default. The table makes one step
// after the other fail and names the log line that tells which way was taken.
TEST_F(EnvSettingsTest, IconPathComesFromUserGlobalOrDefaultFolder)
{
  IconFolders folders;
  struct Case
  {
    const char *name;
    QString userEntry;    // null: no entry
    QString globalEntry;  // null: no entry
    QString defaultPath;
    QString expected;
    const char *logLine;  // expected in the log, or null
    // False also where there was no entry to begin with. For the missing user folder it means that
    // the lookup has removed the entry that led nowhere.
    bool isUserEntryKept;
  };
  // With a missing global folder and no user entry, for example, the lookup logs the global path
  // and ends at the default. The last row shows that a missing default is returned all the same,
  // with a warning in the log.
  const Case cases[] = {
      {"user folder", folders.path("user"), folders.path("global"), folders.path("default"),
       folders.path("user"), nullptr, true},
      {"missing user folder", folders.missing(), folders.path("global"), folders.path("default"),
       folders.path("global"), "from user settings does not exist", false},
      {"global folder", QString(), folders.path("global"), folders.path("default"),
       folders.path("global"), "OvQEnv::iconPath() read global entry = ", false},
      {"missing global folder", QString(), folders.missing(), folders.path("default"),
       folders.path("default"), "OvQEnv::iconPath() global path (", false},
      {"default folder", QString(), QString(), folders.path("default"), folders.path("default"),
       "OvQEnv::getIconPath defaulting to ", false},
      {"missing default folder", QString(), QString(), folders.missing(), folders.missing(),
       "does not exist. we won't have any program icons!", false},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.name);
    clearIconEntries();
    if (!c.userEntry.isNull())
      setIconEntry(QSettings::UserScope, c.userEntry);
    if (!c.globalEntry.isNull())
      setIconEntry(QSettings::SystemScope, c.globalEntry);
    myEnv->setDefaultIconPath(c.defaultPath);
    // Drops the folder found in the previous case; otherwise getIconPath() would return that one
    // and not look at the new entries.
    forgetIconPath();

    LogCapture log(OvLog::Normal);
    EXPECT_EQ(myEnv->getIconPath(), c.expected);
    if (c.logLine != nullptr)
    {
      EXPECT_TRUE(log.contains(c.logLine)) << log.text();
    }
    // Has to be asked before the entries are cleared below.
    EXPECT_EQ(hasIconEntry(QSettings::UserScope), c.isUserEntryKept);
    // The folder is kept: the settings are not read again.
    clearIconEntries();
    // With the entries gone, a second lookup in the first case would end at the default folder, so
    // the user folder here shows that the result was kept.
    EXPECT_EQ(myEnv->getIconPath(), c.expected);
  }
}

TEST_F(EnvSettingsTest, IconPathSetByTheProgramEndsWithASeparator)
{
  // Sub-folders such as "corvan/" are appended to it directly.
  for (const QString &given : {QStringLiteral("pics"), QStringLiteral("pics/")})
  {
    myEnv->setIconPath(given);
    EXPECT_EQ(myEnv->getIconPath(), "pics/") << given.toStdString();
  }
}

TEST_F(EnvSettingsTest, DefaultIconPathEndsWithASeparator)
{
  struct Case
  {
    QString given;
    QString stored;
  };
  // A slash or a backslash at the end counts as a separator and is left as it is; "pics" gets a
  // "/".
  const Case cases[] = {
      {"pics/", "pics/"},
      {"pics\\", "pics\\"},
      {"pics", "pics/"},
      {"", "../icons/"},
  };
  // A user or global entry would win over the default, so there must be none.
  clearIconEntries();
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.given.toStdString());
    myEnv->setDefaultIconPath(c.given);
    forgetIconPath();
    EXPECT_EQ(myEnv->getIconPath(), c.stored);
  }
}

TEST_F(EnvSettingsTest, PixmapsComeFromTheIconFolder)
{
  IconFolders folders;
  myEnv->setIconPath(folders.path("user"));

  // The file name comes first and the sub-folder second. Together with the icon folder they give
  // "user/robot/go.png", which is why the sub-folder needs its own "/".
  QPixmap pixmap = myEnv->getPixmap("go.png", "robot/");
  ASSERT_FALSE(pixmap.isNull());
  EXPECT_EQ(pixmap.toImage().pixelColor(0, 0), NORMAL_COLOR);
  EXPECT_TRUE(myEnv->getPixmap("nothing.png", "robot/").isNull());

  // Starts after the missing file above, so it holds only the messages about empty arguments.
  // These are reported as assertions, and the call still returns a null pixmap.
  QtMessageCapture qt;
  EXPECT_TRUE(myEnv->getPixmap("go.png", "").isNull());
  EXPECT_TRUE(qt.contains("ASSERT: \"! relPathName.isNull() && !relPathName.isEmpty()\""));
  EXPECT_TRUE(myEnv->getPixmap("", "robot/").isNull());
  EXPECT_TRUE(qt.contains("ASSERT: \"! fileName.isNull() && !fileName.isEmpty()\""));
  EXPECT_FALSE(qt.contains("iconPath()"));
}

TEST_F(EnvSettingsTest, IconSetHoldsItsVariants)
{
  IconFolders folders;
  myEnv->setIconPath(folders.path("user"));

  // The third argument asks for the "on" variant as well; left out below, the icon has no picture
  // of that colour for the On state.
  QIcon withOn = myEnv->getIconSet("go.png", "robot/", true);
  EXPECT_EQ(iconColor(withOn, QIcon::Normal, QIcon::Off), NORMAL_COLOR);
  EXPECT_EQ(iconColor(withOn, QIcon::Active, QIcon::Off), ACTIVE_COLOR);
  EXPECT_EQ(iconColor(withOn, QIcon::Disabled, QIcon::Off), DISABLED_COLOR);
  EXPECT_EQ(iconColor(withOn, QIcon::Normal, QIcon::On), ON_COLOR);

  QIcon withoutOn = myEnv->getIconSet("go.png", "robot/");
  EXPECT_EQ(iconColor(withoutOn, QIcon::Active, QIcon::Off), ACTIVE_COLOR);
  EXPECT_NE(iconColor(withoutOn, QIcon::Normal, QIcon::On), ON_COLOR);

  // Large icons draw each variant at the large size, not the file's own.
  const int largeSide = QApplication::style()->pixelMetric(QStyle::PM_LargeIconSize);
  ASSERT_GT(largeSide, ICON_SIZE);
  for (QIcon::Mode mode : {QIcon::Normal, QIcon::Active, QIcon::Disabled})
  {
    const QPixmap large = withOn.pixmap(QSize(largeSide, largeSide), mode, QIcon::Off);
    // An icon does not enlarge its pixmaps when asked for a bigger size. Getting the full size
    // from files of 8 pixels means that the set holds an enlarged picture for each variant.
    EXPECT_EQ(large.size(), QSize(largeSide, largeSide)) << mode;
  }
  const QImage largeOn = withOn.pixmap(QSize(largeSide, largeSide), QIcon::Normal, QIcon::On).toImage();
  EXPECT_EQ(largeOn.size(), QSize(largeSide, largeSide));
  // Looks at the middle, which for a side of 32 is pixel (16, 16), beyond what an 8-pixel picture
  // in the top left corner would cover.
  EXPECT_EQ(largeOn.pixelColor(largeSide / 2, largeSide / 2), ON_COLOR);
  // The enlarged pictures must not push out the small one.
  EXPECT_EQ(withOn.pixmap(QSize(ICON_SIZE, ICON_SIZE)).size(), QSize(ICON_SIZE, ICON_SIZE));
}

TEST_F(EnvSettingsTest, NewIconFolderReachesTheIconReceivers)
{
  IconFolders folders;
  // Set before the receivers register, so that this change is not among the calls they count.
  myEnv->setIconPath(folders.path("user"));
  IconReceiver pixmapUser;
  IconReceiver iconUser;
  // Receivers ask again each time they rebuild: still one call per change.
  myEnv->getPixmap("go.png", "robot/", &pixmapUser, SLOT(rebuildIcons()));
  myEnv->getPixmap("go.png", "robot/", &pixmapUser, SLOT(rebuildIcons()));
  myEnv->getIconSet("go.png", "robot/", false, &iconUser, SLOT(rebuildIcons()));

  // The user's entry names the folder used so far. The folder set by the program on the next line
  // must win over it.
  setIconEntry(QSettings::UserScope, folders.path("user"));
  myEnv->setIconPath(folders.path("global"));
  EXPECT_EQ(myEnv->getIconPath(), folders.path("global"));
  // One call although this receiver registered twice: a second registration of the same slot must
  // not add a second call.
  EXPECT_EQ(pixmapUser.calls, 1);
  EXPECT_EQ(iconUser.calls, 1);
}

#include "OvQEnvSettingsTest.moc"
