#pragma once
// What the character AI's files share beyond the character's class. Main thread only.

// 1 while a quiet-sound perception is being sent: StopRunningOU leaves spoken lines alone then.
extern int g_bDontKillOUSound;
