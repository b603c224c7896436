// The About box: the version line shows the text the start-up gave the
// environment exactly, the notice carries the copyright sign and is the one
// the splash shows, OK hides it.

#include "CorvanHelpAboutDialog.h"
#include "CorvanSplashDialog.h"
#include "OvQEnv.h"
#include "OvQLabel.h"
#include "OvQPushButton.h"

#include <gtest/gtest.h>

#include <QChar>
#include <QTest>

namespace
{

/// Puts the environment's version back after the test.
class AboutDialogTest : public ::testing::Test
{
protected:
  AboutDialogTest() : myPreviousVersion(OvQEnv::getIt()->getAppVersion()) {}
  ~AboutDialogTest() override { OvQEnv::getIt()->setAppVersion(myPreviousVersion); }

  static OvQLabel *label(CorvanHelpAboutDialog &dialog, const char *name)
  {
    return dialog.findChild<OvQLabel *>(QString::fromLatin1(name));
  }

private:
  QString myPreviousVersion;
};

} // namespace

TEST_F(AboutDialogTest, VersionLineShowsTheStartUpVersionVerbatim)
{
  // Markers and markup in the version text stay as they are.
  const QString versions[] = {QStringLiteral("4.2.0"), QStringLiteral("5.0 <beta> %1 & 100%")};
  for (const QString &version : versions)
  {
    SCOPED_TRACE(version.toStdString());
    OvQEnv::getIt()->setAppVersion(version);
    CorvanHelpAboutDialog dialog(QStringLiteral("About Tolvane"));
    OvQLabel *versionLabel = label(dialog, "version");
    ASSERT_NE(versionLabel, nullptr);
    EXPECT_EQ(versionLabel->text(), QStringLiteral("Version ") + version);
    EXPECT_EQ(versionLabel->textFormat(), Qt::PlainText);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("About Tolvane"));
  }
}

TEST_F(AboutDialogTest, IsModalWithCentredNoticeAndOkHidesIt)
{
  CorvanHelpAboutDialog dialog(QStringLiteral("About"));
  EXPECT_TRUE(dialog.isModal());

  OvQLabel *notice = label(dialog, "notice");
  ASSERT_NE(notice, nullptr);
  EXPECT_EQ(notice->text().count(QChar(169)), 2);
  EXPECT_FALSE(notice->text().contains(QLatin1Char('%')));
  EXPECT_TRUE(notice->alignment() & Qt::AlignHCenter);
  EXPECT_TRUE(label(dialog, "version")->alignment() & Qt::AlignHCenter);

  auto *ok = dialog.findChild<OvQPushButton *>(QStringLiteral("ok"));
  ASSERT_NE(ok, nullptr);
  EXPECT_EQ(ok->text(), QStringLiteral("&OK"));
  EXPECT_TRUE(ok->isDefault());

  // Shown twice, as the Help menu does with its one instance.
  for (int round = 0; round < 2; ++round)
  {
    dialog.show();
    EXPECT_TRUE(dialog.isVisible());
    QTest::mouseClick(ok, Qt::LeftButton);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
  }
}

TEST_F(AboutDialogTest, TheNoticeIsTheOneTheSplashShowsUnderItsVersion)
{
  OvQEnv::getIt()->setAppVersion(QStringLiteral("2.2.4"));
  CorvanHelpAboutDialog dialog(QStringLiteral("About"));
  CorvanSplashDialog splash(nullptr, nullptr);

  const QString splashPrefix = QStringLiteral("Version 2.2.4   ");
  ASSERT_TRUE(splash.versionText().startsWith(splashPrefix)) << splash.versionText().toStdString();
  const QString splashNotice = splash.versionText().mid(splashPrefix.size());
  EXPECT_EQ(label(dialog, "notice")->text().toStdString(), (splashNotice + "\nAll rights reserved.").toStdString());
}
