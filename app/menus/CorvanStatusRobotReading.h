#ifndef CORVANSTATUSROBOTREADING_H
#define CORVANSTATUSROBOTREADING_H

#include "OvQHBox.h"
#include "OvQHasModifiableRobotId.h"

#include <QPointer>
#include <QString>

class OvQRobotData;
class QLabel;

/// One reading of a robot's data shown as a small picture of its level, with
/// the value beside it while the details are shown. A subclass says how the
/// robot data gives the level and the text (read()) and which picture a
/// level has (glyph kind); it calls setRobotId() at the end of its
/// constructor. GUI thread only.
class CorvanStatusRobotReading : public OvQHBox, public OvQHasModifiableRobotId
{
  Q_OBJECT

public:
  ~CorvanStatusRobotReading() override;

  int robotId() const override;
  /// The level shown (the glyph kind's levels).
  int level() const { return myLevel; }
  /// The value shown beside the picture; empty without details.
  QString detailsText() const;
  bool isShowingDetails() const { return myIsShowingDetails; }

public slots:
  void setRobotId(int robotId) override;
  /// Reads the robot data; changes the picture and the value only when they
  /// changed.
  virtual void refresh();
  /// Shows or hides the value beside the picture.
  virtual void setShowDetails(bool isShowing);

protected:
  /// glyphKind: the CorvanStatusGlyphs kind of the picture.
  CorvanStatusRobotReading(int glyphKind, QWidget *parent, bool isFollowingCurrentRobot, bool isShowingDetails);

  /// The level and the value text of the robot data (never null); leaves
  /// them unknown and empty when the data has no reading.
  virtual void read(OvQRobotData *data, int *level, QString *text) const = 0;
  /// The tool tip for a value text (empty when unknown).
  virtual QString toolTipFor(const QString &text) const = 0;

private:
  const int myGlyphKind;
  int myRobotId;
  bool myIsShowingDetails;
  QPointer<OvQRobotData> myRobotDataPtr;
  QLabel *myIconLabel;
  QLabel *myTextLabel;
  int myLevel;
  QString myText;
};

#endif // CORVANSTATUSROBOTREADING_H
