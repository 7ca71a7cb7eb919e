// The server's network steps: the listen server's host player, the check that the hosted session runs
// as a listen server, one client that runs in this process and joins through the loopback network,
// and the check, on that client's own world, that the game state and the player states arrived.
//
//     FServerNetwork Network;
//     Network.PrepareListenHost(Engine);                   // before the session is hosted
//     ... host the session, build the world's content ...
//     Network.ConfirmListenSession(World);
//     Network.JoinInProcessClient(World);
//     ... run ...
//     Network.Shutdown();                                  // before the engine exits
//
// Game thread only.
#pragma once

#include "Core/Containers/Array.h"
#include "Core/CoreTypes.h"
#include "Core/Math/Vector.h"
#include "Core/String/String.h"
#include "Core/Templates/UniquePtr.h"
#include "Object/UObject/StrongObjectPtr.h"
#include "Object/UObject/WeakObjectPtr.h"

class FLoopbackNetwork;
class UEngine;
class UGameInstance;
class UWorld;

namespace KestruneServer
{
	// The unique id and name the in-process client logs in with.
	inline constexpr const TCHAR* InProcessClientId = TEXT("InProcessClient");
	inline constexpr const TCHAR* InProcessClientName = TEXT("Client");

	class FServerNetwork
	{
	public:
		FServerNetwork();
		~FServerNetwork();
		FServerNetwork(const FServerNetwork&) = delete;
		FServerNetwork& operator=(const FServerNetwork&) = delete;

		// The host of a listen server: the game instance's first local player (made when there is none),
		// logged into the start world (with the platform's plain game mode and a player start when
		// it has none), so that it can host the session. False, with an error in the log, when it
		// cannot log in. Answers true at once on a dedicated server, which hosts without a player.
		bool PrepareListenHost(UEngine* Engine);

		// Checks that World is the hosted session's map on a listen server, with the session's player
		// limit enforced by its game session, and logs the session (mode, player limit). False, with
		// an error in the log, otherwise.
		bool ConfirmListenSession(UWorld* World);

		// Joins a client of its own (game instance, local player, world of the session's map as a
		// network client) to ServerWorld through the loopback network, logs it in on the server, moves
		// the first traffic and checks what arrived (VerifyReplication). False, with an error in the
		// log, when the client could not join or did not receive the game state and player states.
		bool JoinInProcessClient(UWorld* ServerWorld);

		// Checks on the client's world that the server's game state and each of its player states have
		// a replica there (by net id, with the same class, player name and id); logs the result.
		bool VerifyReplication();

		// After a frame: how far the client's copy of each of the server's characters stands from the
		// character (those the client has a copy of). ReportClientCopies logs what the run saw: the
		// largest gap, against the navigation grid's tile size; a warning for each character whose copy
		// was ever more than a tile away. False when one was.
		void TrackClientCopies();
		bool ReportClientCopies() const;

		// Checks on the client's world that every character of the server arrived with the identity the
		// server gave it (the client's own runtime object of it, display name and all) and that the
		// client's revel lists the server's members under their ids; logs each identity and the revel ids.
		// False, with an error in the log, for anything missing or different.
		bool VerifyIdentitiesAndRevel();

		// Disconnects the client and destroys its world and game instance. Safe to call twice.
		void Shutdown();

		UWorld* GetServerWorld() const { return ServerWorld.Get(); }
		UWorld* GetClientWorld() const;

		// The client's replica of a server object (by its net id), null when it has none.
		UObject* ClientReplicaOf(const UObject* ServerObject) const;

	private:

		struct FCopyGap
		{
			FString Name;
			double Largest = 0.0;
			double LargestAtSeconds = 0.0;
			int64 FramesBeyondTile = 0;
			// Where the server's character stood at the last check, and how far it went since the first.
			FVector LastLocation = FVector::ZeroVector;
			double Travelled = 0.0;
		};
		TWeakObjectPtr<UWorld> ServerWorld;
		TArray<FCopyGap> CopyGaps;
		int64 TrackedFrames = 0;
		int32 TileSize = 0;
		TUniquePtr<FLoopbackNetwork> Network;
		TStrongObjectPtr<UGameInstance> ClientGameInstance;
		TStrongObjectPtr<UWorld> ClientWorld;
	};
}
