#ifndef OVQARGDISPLAY_H
#define OVQARGDISPLAY_H

#include <QByteArray>
#include <QObject>
#include <QString>

#include <map>

/// The one place that turns a parameter's type and priority numbers
/// (OvConfigArg::getType(), getConfigPriority()) into the words the user
/// sees, and those words back into numbers. The argument table keeps the
/// words in its hidden Type and Priority columns and reads the numbers back
/// from them, so each direction is the exact inverse of the other:
///   int type = OvQArgDisplay::getIt()->getType(OvQArgDisplay::getIt()->getTypeText(2)); // 2
///
/// One instance for the program, made on first use and deleted when the
/// application object goes. The texts are translated once, when it is made;
/// a translator installed later does not change them. GUI thread only.
class OvQArgDisplay : public QObject
{
  Q_OBJECT

public:
  static OvQArgDisplay *getIt();
  ~OvQArgDisplay() override;

  /// The type number of a type text; 0 for an empty text or one that names
  /// no type.
  virtual int getType(const QString &text);
  /// The priority number of a priority text; 4 (Factory) for an empty text
  /// or one that names no priority.
  virtual int getPriority(const QString &text);
  /// The text of a type number; empty (not null) for a type without one
  /// (0, 5, 6, 7).
  virtual QString getTypeText(int type);
  /// The text of a priority number, 0 to 4; empty (not null) otherwise.
  virtual QString getPriorityText(int priority);

protected:
  OvQArgDisplay();

  /// Texts by number, kept in Latin-1 and compared as such.
  std::map<int, QByteArray> myTypeTexts;
  std::map<int, QByteArray> myPriorityTexts;

private:
  /// The application's post routine: deletes the instance.
  static void deleteInstance();
  /// The number of the first entry (by number) whose text is the text; the
  /// fallback when none is.
  static int findNumber(const std::map<int, QByteArray> &texts, const QString &text, int fallback);
  static QString findText(const std::map<int, QByteArray> &texts, int number);

  static OvQArgDisplay *ourInstance;
};

#endif // OVQARGDISPLAY_H
