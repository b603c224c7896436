#ifndef OVQMAPITEMUSERPREFS_H
#define OVQMAPITEMUSERPREFS_H

#include "OvQUserPrefs.h"

#include <QColor>
#include <QFont>
#include <QString>

/// How one kind of map item is drawn: three colours, brush and pen style, a
/// dimension and a font, kept in the kind's own group.
///
/// Fonts come in two kinds. A fixed font is sized in points (at most 48). A
/// scalable font is sized in units of which 300 make the 12 points of a
/// normal label, and its size is kept to a multiple of 100; where no smoothly
/// scalable font is installed, a scalable request becomes the fixed font of
/// the matching point size. Only the requested size and kind are stored, not
/// the family.
class OvQMapItemUserPrefs : public OvQUserPrefs
{
  Q_OBJECT

public:
  /// Index of the three colours.
  enum ColorId
  {
    COLOR = 0,
    SECONDARY_COLOR = 1,
    TERTIARY_COLOR = 2,
    COLOR_COUNT = 3
  };

  /// Black, white and black, dimension 0; with readNow the group is read at
  /// once and saved when the application quits.
  OvQMapItemUserPrefs(const QString &group, bool readNow, QObject *parent = nullptr,
                      const char *name = nullptr);
  /// The colour for all three. These constructors never read; with
  /// saveOnQuit the group is written when the application quits.
  OvQMapItemUserPrefs(const QString &group, const QColor &color, int dimension,
                      bool saveOnQuit, QObject *parent = nullptr, const char *name = nullptr);
  /// The colour, the secondary colour and the colour again.
  OvQMapItemUserPrefs(const QString &group, const QColor &color, const QColor &secondaryColor,
                      int dimension, bool saveOnQuit, QObject *parent = nullptr,
                      const char *name = nullptr);
  OvQMapItemUserPrefs(const QString &group, const QColor (&colors)[COLOR_COUNT], int dimension,
                      bool saveOnQuit, QObject *parent = nullptr, const char *name = nullptr);
  ~OvQMapItemUserPrefs() override;

  bool setPrefs(const OvQUserPrefs *other) override;
  OvQUserPrefs *clone() override;
  OvQUserPrefs *createDefault() override;
  QString getGroupName() const override;
  void doSaveState(QSettings *settings) override;
  void doReadState(QSettings *settings) override;

  virtual const QColor &getColor(ColorId id) const;
  virtual Qt::BrushStyle getBrushStyle() const;
  virtual Qt::PenStyle getPenStyle() const;
  virtual int getDimension() const;
  virtual QFont getFont() const;
  virtual bool isScalable() const;
  /// The font and kind last asked for, before the size was fitted to the
  /// fonts of this machine: what the settings keep.
  QFont getRequestedFont() const;
  bool isRequestedScalable() const;

  /// The font a new item starts with: the default map font's family at 300
  /// scalable units when that family is smoothly scalable and the font system
  /// provides the size, else the default map font. Decided on the first call.
  static QFont determineFont();
  /// Whether determineFont() found a scalable font.
  static bool isFontScalable();
  static QFont getDefaultFont();
  static void setDefaultFont(const QFont &font);

public slots:
  virtual void setColor(ColorId id, const QColor &color);
  virtual void setBrushStyle(Qt::BrushStyle style);
  virtual void setPenStyle(Qt::PenStyle style);
  /// Refuses 0 and below.
  virtual void setDimension(int dimension);
  /// Never signals.
  void setFont(const QFont &font, bool isScalable);
  void setFont(const QFont &font, bool isScalable, bool isNotify);

protected:
  /// The default map font, "Times" at 12 points until replaced.
  static QFont &defaultFont();
  static bool ourIsFontDetermined;
  static bool ourIsFontScalable;

private:
  void init(const QString &group);
  static bool isValidColorId(int id);

  QString myGroupName;
  QColor myColors[COLOR_COUNT];
  Qt::BrushStyle myBrushStyle;
  Qt::PenStyle myPenStyle;
  int myDimension;
  QFont myFont;
  bool myIsScalable;
  QFont myRequestedFont;
  bool myIsRequestedScalable;
};

#endif // OVQMAPITEMUSERPREFS_H
