/*
 * Presents three sets of item preferences as if they were one. Colours, styles and dimension are
 * forwarded to the set that the current state selects, so switching the state changes what the
 * getters return without copying anything. The sets are child objects held through QPointer, and
 * each forwarding method copes with a set that has been deleted. Copies and defaults are both
 * built from the normal state's set.
 */
#include "OvQMapItemEditorUserPrefs.h"

#include "OvQAssert.h"

OvQMapItemEditorUserPrefs::OvQMapItemEditorUserPrefs(OvQMapItemUserPrefs *normalPrefs,
                                                     bool readNow, QObject *parent,
                                                     const char *name)
  : OvQMapItemUserPrefs(normalPrefs != nullptr ? normalPrefs->getGroupName() : QString(), readNow,
                        parent, name),
    myCurrentState(NORMAL_STATE)
{
  OVQ_ASSERT(normalPrefs != NULL);
  // Inside this body getGroupName() is already the override below and returns an empty name;
  // setPrefs() then gives each set the group name of normalPrefs along with its values. The sets
  // are made with readNow false, so they neither read nor save on quit. Without normalPrefs they
  // keep the built-in black, white and black.
  for (QPointer<OvQMapItemUserPrefs> &prefs : myItemPrefsArray)
  {
    prefs = new OvQMapItemUserPrefs(getGroupName(), false, this);
    if (normalPrefs != nullptr)
      prefs->setPrefs(normalPrefs);
  }
}

OvQMapItemEditorUserPrefs::~OvQMapItemEditorUserPrefs() = default;

OvQMapItemUserPrefs *OvQMapItemEditorUserPrefs::currentPrefs() const
{
  // The index needs no check, since only the constructor and setCurrentState() write it. The
  // pointer does: it turns null if the set is deleted elsewhere.
  OvQMapItemUserPrefs *prefs = myItemPrefsArray[myCurrentState];
  if (!OVQ_ASSERT(myItemPrefsArray[myCurrentState] != NULL))
    return nullptr;
  return prefs;
}

bool OvQMapItemEditorUserPrefs::setPrefs(const OvQUserPrefs *other)
{
  const OvQMapItemEditorUserPrefs *editor = qobject_cast<const OvQMapItemEditorUserPrefs *>(other);
  if (editor == nullptr)
    return false;
  for (int state = 0; state < STATE_COUNT; ++state)
  {
    // If the other editor has lost this set, null is passed, the inner setPrefs() refuses it and
    // this state keeps its values.
    if (myItemPrefsArray[state] != nullptr)
      myItemPrefsArray[state]->setPrefs(editor->myItemPrefsArray[state]);
  }
  emit prefsChanged();
  return true;
}

OvQUserPrefs *OvQMapItemEditorUserPrefs::createEditor(bool isCopy)
{
  OvQMapItemUserPrefs *normalPrefs = myItemPrefsArray[NORMAL_STATE];
  if (!OVQ_ASSERT(normalPrefs != NULL))
    return nullptr;
  // All three states of the new editor start from the normal set. With state 1 red and the normal
  // state black, createDefault() gives black in state 1, while clone() goes on to copy the red.
  // There is no parent, so the caller owns the result.
  OvQMapItemEditorUserPrefs *editor = new OvQMapItemEditorUserPrefs(normalPrefs, false);
  if (isCopy)
    editor->setPrefs(this);
  return editor;
}

OvQUserPrefs *OvQMapItemEditorUserPrefs::clone()
{
  return createEditor(true);
}

OvQUserPrefs *OvQMapItemEditorUserPrefs::createDefault()
{
  return createEditor(false);
}

QString OvQMapItemEditorUserPrefs::getGroupName() const
{
  return QString();
}

void OvQMapItemEditorUserPrefs::doSaveState(QSettings *)
{
}

void OvQMapItemEditorUserPrefs::doReadState(QSettings *)
{
}

const QColor &OvQMapItemEditorUserPrefs::getColor(ColorId id) const
{
  // Static because the function returns a reference, which must outlive the call.
  static const QColor black(Qt::black);
  const OvQMapItemUserPrefs *prefs = currentPrefs();
  if (prefs == nullptr)
    return black;
  return prefs->getColor(id);
}

Qt::BrushStyle OvQMapItemEditorUserPrefs::getBrushStyle() const
{
  const OvQMapItemUserPrefs *prefs = currentPrefs();
  return prefs != nullptr ? prefs->getBrushStyle() : Qt::SolidPattern;
}

Qt::PenStyle OvQMapItemEditorUserPrefs::getPenStyle() const
{
  const OvQMapItemUserPrefs *prefs = currentPrefs();
  return prefs != nullptr ? prefs->getPenStyle() : Qt::SolidLine;
}

int OvQMapItemEditorUserPrefs::getDimension() const
{
  const OvQMapItemUserPrefs *prefs = currentPrefs();
  return prefs != nullptr ? prefs->getDimension() : 0;
}

int OvQMapItemEditorUserPrefs::getCurrentState() const
{
  return myCurrentState;
}

void OvQMapItemEditorUserPrefs::setCurrentState(int state)
{
  // The state indexes the state preferences: one outside them is refused.
  if (!OVQ_ASSERT(state >= 0 && state < STATE_COUNT))
    return;
  // Signalled even for an unchanged state.
  myCurrentState = state;
  emit prefsChanged();
}

OvQMapItemUserPrefs *OvQMapItemEditorUserPrefs::getItemPrefs(int state)
{
  if (!OVQ_ASSERT(state >= 0 && state < STATE_COUNT))
    return nullptr;
  return myItemPrefsArray[state];
}

void OvQMapItemEditorUserPrefs::setColor(ColorId id, const QColor &color)
{
  // The set itself filters unchanged values and emits prefsChanged(), so the signal for an edit
  // comes from the state's object. The setters below forward in the same way.
  OvQMapItemUserPrefs *prefs = currentPrefs();
  if (prefs != nullptr)
    prefs->setColor(id, color);
}

void OvQMapItemEditorUserPrefs::setBrushStyle(Qt::BrushStyle style)
{
  OvQMapItemUserPrefs *prefs = currentPrefs();
  if (prefs != nullptr)
    prefs->setBrushStyle(style);
}

void OvQMapItemEditorUserPrefs::setPenStyle(Qt::PenStyle style)
{
  OvQMapItemUserPrefs *prefs = currentPrefs();
  if (prefs != nullptr)
    prefs->setPenStyle(style);
}

void OvQMapItemEditorUserPrefs::setDimension(int dimension)
{
  OvQMapItemUserPrefs *prefs = currentPrefs();
  if (prefs != nullptr)
    prefs->setDimension(dimension);
}
