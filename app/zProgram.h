#pragma once
// The program's start-up as MainProg runs it: the installation's directory table checked, the
// hooks and links by which the subsystems reach each other installed, then the game manager
// started. docs/architecture.md keeps the table of hooks and who fills each. Main thread only.

class CGameManager;

// Whether the directory table of the installation in the current directory lists every
// directory the program reads or writes (what is wrong goes to standard error); the system
// directory is created.
bool zProgram_CheckInstallation();

// Installs every hook and link of the built subsystems; running it again changes nothing.
void zProgram_InstallHooks();

// The installation check, the hooks, then the game manager's Init (engine, game layer, menus).
// Null when the installation is unusable; else the manager, which the caller owns.
CGameManager* zProgram_StartUp();

// The end of the run: what the importers keep goes, then the manager's Done (the fast exit,
// unless "ZNOFASTEXIT") and the manager.
void zProgram_ShutDown(CGameManager* manager);
