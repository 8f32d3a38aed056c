// The result report of a story event, paged in the message window over a dimmed stage.
#include "game/scenario/talk/TalkScene.h"

void CTalkScene::StartMonthReport() {}

bool CTalkScene::StepReport() { return m_State.reportActive != 0; }
