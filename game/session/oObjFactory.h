#pragma once
// The game session library's makers for the game's object factory (game/shell/oObjectFactory.h): the
// game world, characters and items from a script instance. The program installs them at its
// start-up, before the game manager installs the factory. Main thread only.

// Installs every maker the built game libraries have; running it again changes nothing.
void oInstallObjectFactoryMakers();
