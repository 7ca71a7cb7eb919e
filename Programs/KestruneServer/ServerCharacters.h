// The server's watch on its characters: every spawn and despawn that a server world's character
// subsystem announces is logged with the registry's count of that exact class.
// Game thread only.
#pragma once

namespace KestruneServer
{
	// From now on, every world that initialises logs its characters' spawn and despawn notices (client
	// worlds stay quiet). Idempotent.
	void WatchCharacterNotices();
}
