// The demo's head: a head box with teeth and the four standard face animations.
// Made with make_demo_humans.py beside it.
morphMesh ("HUM_HEAD_BALD")
{
	morphRef ("HUM_HEAD_BALD.ASC")
	morphAni ("S_HOSTILE" 1 0.2 -1 0.2 "" "HUM_HEAD_BALD.ASC" 1 3)
	morphAni ("S_ANGRY" 1 0.2 -1 0.2 "" "HUM_HEAD_BALD.ASC" 4 6)
	morphAni ("S_NEUTRAL" 1 0.2 -1 0.2 "" "HUM_HEAD_BALD.ASC" 7 9)
	morphAni ("S_FRIENDLY" 1 0.2 -1 0.2 "" "HUM_HEAD_BALD.ASC" 10 12)
	morphAni ("R_EYESBLINK" 2 0.05 0 0.05 "" "HUM_HEAD_BALD.ASC" 4 6)
}
