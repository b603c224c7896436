#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#ifdef __has_feature
#if __has_feature(address_sanitizer)
#define TOLVANE_TEST_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) && !defined(TOLVANE_TEST_ASAN)
#define TOLVANE_TEST_ASAN 1
#endif

namespace
{
// The sanitizer build's leak check at exit, in a program whose main thread
// reached the thread-local storage of a library opened at run time, with the
// library's block 16 bytes past a page boundary: the place where the
// runtime's notes of such blocks went wrong (cmake/SanitizerDefaults.cpp).
TEST(SanitizerDefaultsTest, LeakCheckAtExitPassesOverAThreadLocalBlockOfALibraryOpenedAtRunTime)
{
#ifndef TOLVANE_TEST_ASAN
  GTEST_SKIP() << "the leak check runs in the sanitizer build only";
#endif
  QProcess probe;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  const QString options = environment.value(QStringLiteral("ASAN_OPTIONS"));
  environment.insert(QStringLiteral("ASAN_OPTIONS"),
                     options + (options.isEmpty() ? "" : ":") + QStringLiteral("quarantine_size_mb=0:thread_local_quarantine_size_kb=0:detect_leaks=1"));
  probe.setProcessEnvironment(environment);
  probe.setProcessChannelMode(QProcess::MergedChannels);
  probe.start(QStringLiteral(TOLVANE_TLS_PROBE_PATH), {QStringLiteral(TOLVANE_TLS_PROBE_MODULE_PATH)});
  ASSERT_TRUE(probe.waitForFinished(60000)) << "the probe did not end";
  const QString output = QString::fromLocal8Bit(probe.readAll());
  EXPECT_EQ(probe.exitStatus(), QProcess::NormalExit) << output.toStdString();
  EXPECT_EQ(probe.exitCode(), 0) << output.toStdString();
  EXPECT_FALSE(output.contains(QStringLiteral("LeakSanitizer"))) << output.toStdString();
}
} // namespace
