// The engine player controller's client calls (ClientSetHUD, ClientRestart,
// ClientUpdateLevelStreamingStatus) as reliable remote calls, and the character's unreliable server call
// ServerMoveInput (through FCharacterServerCalls). The engine sits below the net layer and
// sends them through FPlayerControllerClientCalls; the first net driver to start routes that table here.
// The owning machine runs the _Implementation: the remote player's client, or this machine for a local
// player. A dedicated server's controller that no connection owns has no machine to run them on.
#pragma once

namespace Kestrune::Net
{
	// Registers the calls and fills the engine's table; once per process, from any net driver's start.
	void RouteEngineRemoteCalls();
}
