#ifndef OVQCONFIGFILEWRITERTHREAD_H
#define OVQCONFIGFILEWRITERTHREAD_H

#include "OvQConfigFileHelperThread.h"

/// Writes the user copy of a configuration data to a file: every section,
/// or only the requested ones in the configuration's own order. A write
/// that cannot open its file fails with an empty text. Results carry the id
/// SAVE_TO_FILE_COMPLETE_ID.
class OvQConfigFileWriterThread : public OvQConfigFileHelperThread
{
  Q_OBJECT

public:
  static constexpr int SAVE_TO_FILE_COMPLETE_ID = 78459;

  /// configData is not owned; the thread is named "OvQConfigFileWriterThread".
  explicit OvQConfigFileWriterThread(OvQConfigData *configData);
  ~OvQConfigFileWriterThread() override;

protected:
  bool doFileAction() override;
};

#endif // OVQCONFIGFILEWRITERTHREAD_H
