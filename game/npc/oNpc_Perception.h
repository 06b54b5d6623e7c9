#pragma once
// What the perceptions (oNpc_Perception.cpp) share with the character's other files. Main thread
// only.

// 1 while a quiet-sound perception is being sent: StopRunningOU leaves spoken lines alone then.
extern int g_bDontKillOUSound;
