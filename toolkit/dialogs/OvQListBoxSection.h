#ifndef OVQLISTBOXSECTION_H
#define OVQLISTBOXSECTION_H

#include "OvQListBoxPixmap.h"

#include <QPixmap>
#include <QString>

class QListWidget;
class QPainter;
class QRect;

/// The list item of one configuration section in the configuration box: its
/// display text (the section's name, or the box's text for the unnamed
/// section), the section's name and comment, and the lowest and highest
/// priority numbers of its parameters. The box sorts its items into groups of
/// equal lowest priority; the first item of a group shows the group's
/// priority icon and, below the first group, a gray line above it. Every item
/// keeps its text where the icon would stand, so that the names line up.
///
/// The texts come from a robot server and are drawn as plain text.
class OvQListBoxSection : public OvQListBoxPixmap
{
public:
  /// Appended to the list box (which then owns it) when one is given.
  OvQListBoxSection(QListWidget *listBox, const QPixmap &pixmap, const QString &displayText,
                    const QString &sectionName, const QString &description, int minPriority,
                    int maxPriority);
  OvQListBoxSection(const QPixmap &pixmap, const QString &displayText, const QString &sectionName,
                    const QString &description, int minPriority, int maxPriority);
  ~OvQListBoxSection() override;

  QString getSectionName() const { return mySectionName; }
  QString getDescription() const { return myDescription; }
  int getMinPriority() const { return myMinPriority; }
  int getMaxPriority() const { return myMaxPriority; }

  virtual bool isGroupStart() const;
  virtual void setGroupStart(bool isGroupStart);

  void paint(QPainter *painter, const QRect &rect, const QListWidget *listBox) const override;

protected:
  QString mySectionName;
  QString myDescription;
  int myMinPriority;
  int myMaxPriority;
  bool myIsGroupStart;
};

#endif // OVQLISTBOXSECTION_H
