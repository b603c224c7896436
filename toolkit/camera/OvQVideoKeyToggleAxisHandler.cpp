/*
 * Flips the centre axes of a video window on one configured key and modifier combination; other
 * presses have no effect.
 */
#include "OvQVideoKeyToggleAxisHandler.h"

#include "OvQVideoWindow.h"

OvQVideoKeyToggleAxisHandler::OvQVideoKeyToggleAxisHandler(QObject *videoWindow, int key, int state,
                                                           int modifierMask)
  : QObject(videoWindow), myVideoWindowPtr(qobject_cast<OvQVideoWindow *>(videoWindow)),
    myModifierMask(modifierMask), myKey(key), myState(state)
{
}

OvQVideoKeyToggleAxisHandler::~OvQVideoKeyToggleAxisHandler() = default;

void OvQVideoKeyToggleAxisHandler::handleKeyPressed(const QString &, int state, int key)
{
  OvQVideoWindow *videoWindow = myVideoWindowPtr;
  if (videoWindow == nullptr)
    return;
  // Modifier bits outside the mask are ignored, while those inside it must equal the wanted state
  // exactly.
  if (key != myKey || (state & myModifierMask) != myState)
    return;
  videoWindow->setAxesShown(!videoWindow->isAxesShown());
}
