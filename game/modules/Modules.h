#pragma once
// Every module of the game, engine and game alike, registered with the template loader.

namespace game {

// Registers the component classes and records of every module, so that any template or data
// asset under assets/Resources can be loaded. The game program and the tools call it first
// thing in main(); calling it again does nothing.
void RegisterModules();

}  // namespace game
