// Class registration list of the game's framework classes (session, game mode and state, players,
// asset manager, save objects), walked by the module's start-up.
#pragma once

namespace KestruneCoreFrameworkTypes
{
	void RegisterTypes();
}
