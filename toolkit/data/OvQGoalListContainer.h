#ifndef OVQGOALLISTCONTAINER_H
#define OVQGOALLISTCONTAINER_H

#include <QList>
#include <QString>

class OvQCoordDataSubject;
class OvQGoalData;
class QObject;

/// Implemented by anything that holds goals in order: the map data and
/// every route. A goal list box fills itself from goals(), finds goals by
/// name, and keeps the container's order for a route while it sorts the
/// map's goals by name.
class OvQGoalListContainer
{
public:
  virtual ~OvQGoalListContainer() = default;

  virtual bool isInitialized() = 0;
  /// As the data subject's: connects initSlot to initialized() while the
  /// container is not initialized, destroyedSlot to destroyed() in any
  /// case, and returns whether it was initialized already.
  virtual bool connectInitialized(QObject *receiver, const char *initSlot,
                                  const char *destroyedSlot) = 0;
  virtual int goalCount() = 0;
  /// The goals (each an OvQGoalData) in the container's order; the list
  /// owns nothing.
  virtual QList<OvQCoordDataSubject *> goals() = 0;
  /// The goal of that name; null when there is none.
  virtual OvQGoalData *findGoal(const QString &goalName) = 0;
  /// True for a route, false for the map data.
  virtual bool isRoute() = 0;
};

#endif // OVQGOALLISTCONTAINER_H
