#ifndef OVQIMAGEUSERPREFS_H
#define OVQIMAGEUSERPREFS_H

#include "OvQUserPrefs.h"

/// How the main window writes a map screenshot as a JPEG file (group
/// "/Images"): resolution in map millimetres per image pixel, quality,
/// padding and whether the scale goes into the file name. The landscape flag
/// is held in memory only.
class OvQImageUserPrefs : public OvQUserPrefs
{
  Q_OBJECT

public:
  explicit OvQImageUserPrefs(bool readNow, QObject *parent = nullptr, const char *name = nullptr);
  ~OvQImageUserPrefs() override;

  bool setPrefs(const OvQUserPrefs *other) override;
  OvQUserPrefs *clone() override;
  OvQUserPrefs *createDefault() override;
  QString getGroupName() const override;
  void doSaveState(QSettings *settings) override;
  void doReadState(QSettings *settings) override;

  virtual bool isLandscape() const;
  virtual int getJpegResolution() const;
  virtual int getJpegQuality() const;
  virtual int getJpegPadding() const;
  virtual bool isIncludeScaleInName() const;

public slots:
  virtual void setLandscape(bool isLandscape);
  virtual void setJpegResolution(int resolution);
  virtual void setJpegQuality(int quality);
  virtual void setJpegPadding(int padding);
  virtual void setIncludeScaleInName(bool isInclude);

private:
  bool myIsLandscape;
  int myJpegResolution;
  int myJpegQuality;
  int myJpegPadding;
  bool myIsIncludeScaleInName;
};

#endif // OVQIMAGEUSERPREFS_H
