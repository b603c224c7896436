#ifndef OVQCONFIGFILEREADERTHREAD_H
#define OVQCONFIGFILEREADERTHREAD_H

#include "OvQConfigFileHelperThread.h"

/// Loads a file into the user copy of a configuration data. Only sections
/// that the data says are editable are read, whether the request names
/// sections or asks for the whole file. A file that does not read fails
/// (with the reader's error text) and leaves the user copy exactly as it
/// was. A file that reads is loaded and marks the user copy modified; when
/// it holds sections that were asked for but are not editable, the load
/// still reports a failure, with a text that names those sections. Results
/// carry the id LOAD_FROM_FILE_COMPLETE_ID.
class OvQConfigFileReaderThread : public OvQConfigFileHelperThread
{
  Q_OBJECT

public:
  static constexpr int LOAD_FROM_FILE_COMPLETE_ID = 78460;

  /// configData is not owned; the thread is named "OvQConfigFileReaderThread".
  explicit OvQConfigFileReaderThread(OvQConfigData *configData);
  ~OvQConfigFileReaderThread() override;

protected:
  bool doFileAction() override;
};

#endif // OVQCONFIGFILEREADERTHREAD_H
