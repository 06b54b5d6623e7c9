#pragma once
// What the program installs before its game manager starts: the engine hooks and links of the
// subsystems built so far, and the game link's part they answer. Main thread, once per run
// (again is harmless).

// The hooks of the engine start-up (model import and scripts, light presets, particle presets,
// decal meshes, lens flares, the session's camera AI, the menus' shut-down, the sound module),
// the camera link, the sky's and the models' sound links and the program's game link; adds
// "-zwindow" to the command line unless it asks for a window already.
void oProgram_InstallHooks();
