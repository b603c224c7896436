#ifndef OVQLOGFILENAMES_H
#define OVQLOGFILENAMES_H

#include <QDateTime>
#include <QString>

/// Names of dated log files and their clean-up, apart from the environment
/// so that they can be driven with a fixed clock.
namespace OvQLogFileNames
{
/// Text put into a log file name for its start time.
extern const char *const DATE_TIME_FORMAT;
/// Matches any text of DATE_TIME_FORMAT in a file name filter.
extern const char *const DATE_TIME_WILDCARD;

/// The directory part of a file name, up to and including its last "/";
/// empty when it has none.
QString directoryPart(const QString &fileName);
/// The file name with the text inserted before the last extension of its
/// last component (appended when that has no extension):
/// robot.log gives robot<text>.log, a.b.log a.b<text>.log, robot robot<text>.
QString insertBeforeExtension(const QString &fileName, const QString &text);
/// The file name dated with the time: robot.log at 14:05:09 on 2 March 2009
/// gives robot_20090302_140509.log.
QString datedFileName(const QString &fileName, const QDateTime &when);
/// Deletes the dated files of the log file name that were last modified more
/// than days days before now; a day count below 1 keeps them all. Each file
/// is logged before it goes, and each failure after.
void deleteOldFiles(const QString &fileName, int days, const QDateTime &now);
}

#endif // OVQLOGFILENAMES_H
