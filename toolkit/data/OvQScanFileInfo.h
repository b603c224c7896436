#ifndef OVQSCANFILEINFO_H
#define OVQSCANFILEINFO_H

#include <QDateTime>

#include <string>

/// Record of the scan file a map was made from; the map producer reads and
/// writes it as the map's "Scan" meta information line.
class OvQScanFileInfo
{
public:
  OvQScanFileInfo();
  OvQScanFileInfo(const OvQScanFileInfo &other);
  OvQScanFileInfo &operator=(const OvQScanFileInfo &other);
  ~OvQScanFileInfo();

  std::string myFileName;
  QDateTime myLastModified;
  unsigned int mySize;
  QDateTime myProcessedTime;
  int myProcessDuration;
  std::string myMode;
};

#endif // OVQSCANFILEINFO_H
