// The reflected classes of the navigation grid's machinery (navigation subsystem, controllers,
// partitions, the game-mode component and the server's navigation host), built up front so that the
// class registry knows them by name. Called from the module's start-up.
#pragma once

namespace KestruneNavigationMachineryTypes
{
	// Idempotent.
	void RegisterTypes();
}
