#ifndef OVQHASTOOLBUTTONS_H
#define OVQHASTOOLBUTTONS_H

#include <QPixmap>
#include <QString>

/// An owner of tool-bar entries that the user may hide: the tool bars of
/// the main window and the mini tool bars. The customise dialog of the tool
/// bars lists every entry whose customise flag is set, with its name and
/// pixmap, and calls updateSeparators() and saveState() once the user has
/// chosen. Entries are identified by their index.
class OvQHasToolButtons
{
public:
  virtual ~OvQHasToolButtons() = default;

  virtual int getButtonCount() = 0;
  virtual QPixmap getButtonPixmap(int index) = 0;
  virtual QString getButtonName(int index) = 0;
  /// Whether the entry is listed in the customise dialog.
  virtual bool isButtonCustomizable(int index) = 0;
  virtual bool isButtonVisible(int index) = 0;
  virtual bool isButtonHiddenByUser(int index) = 0;
  virtual bool isButtonHiddenByApp(int index) = 0;
  virtual void setButtonVisible(int index, bool isVisible) = 0;
  virtual void setButtonHiddenByUser(int index, bool isHidden) = 0;
  virtual void setButtonHiddenByApp(int index, bool isHidden) = 0;
  virtual void setButtonCustomizable(int index, bool isCustomizable) = 0;
  virtual void updateSeparators() = 0;
  virtual void readState() = 0;
  virtual void saveState() = 0;
};

#endif // OVQHASTOOLBUTTONS_H
