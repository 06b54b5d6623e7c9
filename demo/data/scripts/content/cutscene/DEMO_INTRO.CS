Yorvan Archive
ver 1
zCArchiverGeneric
ASCII
saveGame 0
END
; The opening scene of a new game, started on Aldo by STARTUP_DEMO_LEVEL; it waits for the cutscene
; trigger a few steps north of the hero's start point (DEMO_INTRO_TRIGGER) and has no distance.
; Then its camera path DEMO_CAMPATH (the integrated object of its first role, joined to the level
; when the scene starts) flies for eight seconds from south of the start point round the east of
; the field to the north of the hero, always looking at the place before him where Aldo walks up
; to him; there it holds both in view while Aldo turns to him and greets him with his line of
; ou.csl. A global cutscene that plays once in a game; any step may be cancelled.
[% zCCutscene 3 0]
	blockName=string:
	numOfBlocks=int:2
	subBlock0=float:0
	[% zCCSSyncBlock 0 1]
		blockName=string:
		numOfBlocks=int:2
		subBlock0=float:0
		[% zCCSAtomicBlock 0 2]
			[% zCCSCamera_EventMsg 6 3]
				subType=enum:1
				time=float:8
			[]
		[]
		subBlock1=float:0.125
		[% zCCSAtomicBlock 0 4]
			[% oCMsgMovement 0 5]
				subType=enum:2
				[targetVob null]
				targetVobName=string:_PLAYER
			[]
		[]
		numOfAss=int:2
		roleAss0=int:0
		roleAss1=int:1
	[]
	subBlock1=float:1
	[% zCCSSyncBlock 0 6]
		blockName=string:
		numOfBlocks=int:2
		subBlock0=float:0
		[% zCCSAtomicBlock 0 7]
			[% oCMsgMovement 0 8]
				subType=enum:6
				[targetVob null]
				targetVobName=string:_PLAYER
			[]
		[]
		subBlock1=float:1
		[% zCCSAtomicBlock 0 9]
			[% oCMsgConversation 0 10]
				subType=enum:0
				text=string:Good day, stranger. Mind the furrows.
				name=string:DIA_ALDO_HELLO_03_01.WAV
			[]
		[]
		numOfAss=int:2
		roleAss0=int:1
		roleAss1=int:1
	[]
	[% oCCSProps 1 11]
		globalCutscene=bool:1
		csLoop=bool:0
		hasToBeTriggerd=bool:1
		distance=float:-1
		range=float:2000
		numLockedBlocks=int:0
		runBehaviour=enum:1
		runBehaviourValue=int:1
		StageName=string:
		scriptFuncOnStop=string:
	[]
	numOfRoles=int:3
	[% zCCSRole 3 12]
		mustBeAlive=bool:0
		roleName=string:DEMO_CAMPATH
		roleType=enum:0
		[integratedVob zCCSCamera 8 13 0C07]
			{Internals}
				pack=int:0
				presetName=string:
				bbox3DWS=rawFloat:0 300 0 0 300 0
				trafoOSToWSRot=raw:0000803f0000000000000000000000000000803f0000000000000000000000000000803f
				trafoOSToWSPos=vec3:0 300 0
			{}
			{Vob}
				vobName=string:DEMO_CAMPATH
				visual=string:
				showVisual=bool:1
				visualCamAlign=enum:0
				visualAniMode=enum:0
				visualAniModeStrength=float:0
				vobFarClipZScale=float:1
				cdStatic=bool:0
				cdDyn=bool:0
				staticVob=bool:0
				dynShadow=enum:0
				zbias=int:1
				isAmbient=bool:0
			{}
			[visual null]
			[ai null]
			camTrjFOR=enum:0
			targetTrjFOR=enum:0
			loopMode=enum:0
			splLerpMode=enum:1
			ignoreFORVobRotCam=bool:0
			ignoreFORVobRotTarget=bool:0
			adaptToSurroundings=bool:0
			easeToFirstKey=bool:0
			easeFromLastKey=bool:0
			totalTime=float:8
			autoCamFocusVobName=string:
			autoCamPlayerMovable=bool:1
			autoCamUntriggerOnLastKey=bool:1
			autoCamUntriggerOnLastKeyDelay=float:1
			numPos=int:4
			numTargets=int:1
			[% zCCamTrj_KeyFrame 7 14 FC02]
				{Internals}
					pack=int:0
					presetName=string:
					bbox3DWS=rawFloat:0 250 -1400 0 250 -1400
					trafoOSToWSRot=raw:0000803f0000000000000000000000000000803f0000000000000000000000000000803f
					trafoOSToWSPos=vec3:0 250 -1400
				{}
				{Vob}
					vobName=string:
					visual=string:
					showVisual=bool:1
					visualCamAlign=enum:0
					visualAniMode=enum:0
					visualAniModeStrength=float:0
					vobFarClipZScale=float:1
					cdStatic=bool:0
					cdDyn=bool:0
					staticVob=bool:0
					dynShadow=enum:0
					zbias=int:1
					isAmbient=bool:0
				{}
				[visual null]
				[ai null]
				time=float:0
				angleRollDeg=float:0
				camFOVScale=float:1
				motionType=enum:4
				motionTypeFOV=enum:1
				motionTypeRoll=enum:1
				motionTypeTimeScale=enum:1
				{Details}
					tension=float:0
					bias=float:0
					continuity=float:0
					timeScale=float:1
					timeIsFixed=bool:0
				{}
				originalPose=raw:0000803f000000000000000000000000000000000000803f0000000000007a4300000000000000000000803f0000afc40000000000000000000000000000803f
			[]
			[% zCCamTrj_KeyFrame 7 15 FC02]
				{Internals}
					pack=int:0
					presetName=string:
					bbox3DWS=rawFloat:700 280 -1150 700 280 -1150
					trafoOSToWSRot=raw:0000803f0000000000000000000000000000803f0000000000000000000000000000803f
					trafoOSToWSPos=vec3:700 280 -1150
				{}
				{Vob}
					vobName=string:
					visual=string:
					showVisual=bool:1
					visualCamAlign=enum:0
					visualAniMode=enum:0
					visualAniModeStrength=float:0
					vobFarClipZScale=float:1
					cdStatic=bool:0
					cdDyn=bool:0
					staticVob=bool:0
					dynShadow=enum:0
					zbias=int:1
					isAmbient=bool:0
				{}
				[visual null]
				[ai null]
				time=float:2.66666675
				angleRollDeg=float:0
				camFOVScale=float:1
				motionType=enum:1
				motionTypeFOV=enum:1
				motionTypeRoll=enum:1
				motionTypeTimeScale=enum:1
				{Details}
					tension=float:0
					bias=float:0
					continuity=float:0
					timeScale=float:1
					timeIsFixed=bool:0
				{}
				originalPose=raw:0000803f000000000000000000002f44000000000000803f0000000000008c4300000000000000000000803f00c08fc40000000000000000000000000000803f
			[]
			[% zCCamTrj_KeyFrame 7 16 FC02]
				{Internals}
					pack=int:0
					presetName=string:
					bbox3DWS=rawFloat:750 220 -450 750 220 -450
					trafoOSToWSRot=raw:0000803f0000000000000000000000000000803f0000000000000000000000000000803f
					trafoOSToWSPos=vec3:750 220 -450
				{}
				{Vob}
					vobName=string:
					visual=string:
					showVisual=bool:1
					visualCamAlign=enum:0
					visualAniMode=enum:0
					visualAniModeStrength=float:0
					vobFarClipZScale=float:1
					cdStatic=bool:0
					cdDyn=bool:0
					staticVob=bool:0
					dynShadow=enum:0
					zbias=int:1
					isAmbient=bool:0
				{}
				[visual null]
				[ai null]
				time=float:5.33333349
				angleRollDeg=float:0
				camFOVScale=float:1
				motionType=enum:1
				motionTypeFOV=enum:1
				motionTypeRoll=enum:1
				motionTypeTimeScale=enum:1
				{Details}
					tension=float:0
					bias=float:0
					continuity=float:0
					timeScale=float:1
					timeIsFixed=bool:0
				{}
				originalPose=raw:0000803f000000000000000000803b44000000000000803f0000000000005c4300000000000000000000803f0000e1c30000000000000000000000000000803f
			[]
			[% zCCamTrj_KeyFrame 7 17 FC02]
				{Internals}
					pack=int:0
					presetName=string:
					bbox3DWS=rawFloat:-300 200 -380 -300 200 -380
					trafoOSToWSRot=raw:0000803f0000000000000000000000000000803f0000000000000000000000000000803f
					trafoOSToWSPos=vec3:-300 200 -380
				{}
				{Vob}
					vobName=string:
					visual=string:
					showVisual=bool:1
					visualCamAlign=enum:0
					visualAniMode=enum:0
					visualAniModeStrength=float:0
					vobFarClipZScale=float:1
					cdStatic=bool:0
					cdDyn=bool:0
					staticVob=bool:0
					dynShadow=enum:0
					zbias=int:1
					isAmbient=bool:0
				{}
				[visual null]
				[ai null]
				time=float:8
				angleRollDeg=float:0
				camFOVScale=float:1
				motionType=enum:4
				motionTypeFOV=enum:1
				motionTypeRoll=enum:1
				motionTypeTimeScale=enum:1
				{Details}
					tension=float:0
					bias=float:0
					continuity=float:0
					timeScale=float:1
					timeIsFixed=bool:0
				{}
				originalPose=raw:0000803f0000000000000000000096c3000000000000803f000000000000484300000000000000000000803f0000bec30000000000000000000000000000803f
			[]
			[% zCCamTrj_KeyFrame 7 18 FC02]
				{Internals}
					pack=int:0
					presetName=string:
					bbox3DWS=rawFloat:120 120 -700 120 120 -700
					trafoOSToWSRot=raw:0000803f0000000000000000000000000000803f0000000000000000000000000000803f
					trafoOSToWSPos=vec3:120 120 -700
				{}
				{Vob}
					vobName=string:
					visual=string:
					showVisual=bool:1
					visualCamAlign=enum:0
					visualAniMode=enum:0
					visualAniModeStrength=float:0
					vobFarClipZScale=float:1
					cdStatic=bool:0
					cdDyn=bool:0
					staticVob=bool:0
					dynShadow=enum:0
					zbias=int:1
					isAmbient=bool:0
				{}
				[visual null]
				[ai null]
				time=float:0
				angleRollDeg=float:0
				camFOVScale=float:1
				motionType=enum:1
				motionTypeFOV=enum:1
				motionTypeRoll=enum:1
				motionTypeTimeScale=enum:1
				{Details}
					tension=float:0
					bias=float:0
					continuity=float:0
					timeScale=float:1
					timeIsFixed=bool:0
				{}
				originalPose=raw:0000803f00000000000000000000f042000000000000803f000000000000f04200000000000000000000803f00002fc40000000000000000000000000000803f
			[]
		[]
	[]
	[% zCCSRole 3 19]
		mustBeAlive=bool:0
		roleName=string:_MAINROLE
		roleType=enum:0
		[integratedVob null]
	[]
	[% zCCSRole 3 20]
		mustBeAlive=bool:0
		roleName=string:_PLAYER
		roleType=enum:0
		[integratedVob null]
	[]
	numOfRoleVobs=int:0
	[mainRoleVob null]
[]
