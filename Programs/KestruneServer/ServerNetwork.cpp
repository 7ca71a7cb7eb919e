/*
 * Hosts a session and joins one client that lives in the same process, connected through a
 * loopback network, to check that the server's state reaches a client. The calls follow the life
 * of a run: PrepareListenHost logs in a host where one is needed, ConfirmListenSession checks the
 * session's map, JoinInProcessClient builds the client's game instance and world, and the Verify
 * and Track calls then compare both worlds. ServerWorld, ClientWorld and Network are shared by
 * these steps, and ClientReplicaOf pairs objects across them by net id. Shutdown takes the
 * client's side down again.
 */
#include "ServerNetwork.h"

#include "Core/Logging/Log.h"
#include "Engine/Engine/Engine.h"
#include "Engine/Engine/GameInstance.h"
#include "Engine/GameFramework/Character.h"
#include "Engine/GameFramework/GameModeBase.h"
#include "Engine/GameFramework/GameSession.h"
#include "Engine/GameFramework/GameStateBase.h"
#include "Engine/GameFramework/LocalPlayer.h"
#include "Engine/GameFramework/OnlineReplStructs.h"
#include "Engine/GameFramework/PlayerController.h"
#include "Engine/GameFramework/PlayerStart.h"
#include "Engine/GameFramework/PlayerState.h"
#include "Engine/GameFramework/URL.h"
#include "Engine/World/EngineUtils.h"
#include "Engine/World/World.h"
#include "KestruneGame/AISystem/NavigationSystem/Data/NavGenerationData.h"
#include "KestruneGame/AISystem/NavigationSystem/GX_WorldGridController.h"
#include "KestruneGame/AISystem/NavigationSystem/Navigation/KestruneNavigationComponent.h"
#include "KestruneGame/Character/GX_CharacterBase.h"
#include "KestruneGame/Character/Identity/GX_OrvelIdentityComponent.h"
#include "KestruneGame/Character/Identity/GX_OrvelIdentityRuntimeData.h"
#include "KestruneGame/Character/Identity/GX_OrvelIdentityTypes.h"
#include "KestruneGame/Game/Revel/GX_RevelMemberComponent.h"
#include "KestruneGame/Game/Revel/GX_RevelMemberDataObject.h"
#include "KestruneGame/Game/Revel/GX_RevelMemberListComponent.h"
#include "KestruneGame/Game/Revel/GX_RevelSubsystem.h"
#include "KestruneGame/Game/Revel/GX_RevelSubsystemActor.h"
#include "Net/Driver/NetConnection.h"
#include "Net/Driver/NetDriver.h"
#include "Net/LoopbackNetwork.h"
#include "Object/UObject/Package.h"
#include "Online/CommonGame/CommonGameInstance.h"
#include "Online/CommonGame/CommonLocalPlayer.h"
#include "Online/CommonSession/CommonSessionSubsystem.h"

DEFINE_LOG_CATEGORY_STATIC(LogKestruneServerNetwork, Log, All)

namespace KestruneServer
{
	namespace
	{
		// A player start at the origin of a world that has none, so that the host logs in on a start spot.
		void EnsurePlayerStart(UWorld* World)
		{
			if (TActorIterator<APlayerStart>(World))
			{
				return;
			}
			FActorSpawnParameters Params;
			Params.Name = FName(TEXT("PlayerStart"));
			World->SpawnActor<APlayerStart>(APlayerStart::StaticClass(), FTransform::Identity, Params);
		}

		// The host's local player: of the configured class, except that a common game instance, whose
		// players get their UI from its UI manager, needs a common local player.
		ULocalPlayer* CreateHostPlayer(UGameInstance* GameInstance, UWorld* World, FString& OutError)
		{
			// A common game instance gets its player without a controller first, so that the class
			// can still be changed before anything is spawned for it; any other instance spawns
			// the play actor in the same call.
			if (!GameInstance->IsA<UCommonGameInstance>())
			{
				return GameInstance->CreateLocalPlayer(0, OutError, true);
			}
			ULocalPlayer* Player = GameInstance->CreateLocalPlayer(0, OutError, false);
			if (Player && !Player->IsA<UCommonLocalPlayer>())
			{
				GameInstance->RemoveLocalPlayer(Player);
				Player->MarkAsGarbage();
				Player = NewObject<UCommonLocalPlayer>(GameInstance);
				GameInstance->AddLocalPlayer(Player, 0);
			}
			// A player that could not log in is removed again; left in place, GetFirstGamePlayer
			// would find it on the next try. OutError holds the reason from SpawnPlayActor.
			if (Player && !Player->SpawnPlayActor(FString(), OutError, World))
			{
				GameInstance->RemoveLocalPlayer(Player);
				return nullptr;
			}
			return Player;
		}

		// The host: the game instance's first local player, logged into World (which gets a game mode
		// when it has none, so that the player can log in).
		APlayerController* EnsureHostingPlayer(UGameInstance* GameInstance, UWorld* World, FString& OutError)
		{
			if (APlayerController* Existing = GameInstance->GetFirstLocalPlayerController(World))
			{
				return Existing;
			}
			// The start spot and the game mode have to exist before the login below, which uses
			// both. For a world named Start without a game mode the URL is
			// Start?game=GameModeBase; a world that has one keeps it.
			EnsurePlayerStart(World);
			// The platform's plain game mode: the start world only lets the host in, it plays no game.
			if (!World->GetAuthGameMode() && !World->SetGameMode(FURL(*FString::Printf(TEXT("%s?game=GameModeBase"), *World->GetName()))))
			{
				OutError = FString::Printf(TEXT("the world %s has no game mode for the host to log in"), *World->GetName());
				return nullptr;
			}
			// A local player may exist without a controller in this world; it only needs its play
			// actor here, not a second player.
			if (ULocalPlayer* Player = GameInstance->GetFirstGamePlayer())
			{
				if (!Player->SpawnPlayActor(FString(), OutError, World))
				{
					return nullptr;
				}
			}
			else if (!CreateHostPlayer(GameInstance, World, OutError))
			{
				return nullptr;
			}
			APlayerController* Host = GameInstance->GetFirstLocalPlayerController(World);
			if (!Host)
			{
				OutError = TEXT("the host's local player has no controller");
			}
			return Host;
		}

		FString DescribePlayers(const TArray<APlayerState*>& PlayerStates)
		{
			FString Names;
			for (const APlayerState* State : PlayerStates)
			{
				if (!Names.IsEmpty())
				{
					Names += TEXT(", ");
				}
				Names += State ? State->GetPlayerName() : FString(TEXT("?"));
			}
			return Names;
		}
	}

	FServerNetwork::FServerNetwork() = default;

	FServerNetwork::~FServerNetwork()
	{
		Shutdown();
	}

	bool FServerNetwork::PrepareListenHost(UEngine* Engine)
	{
		UGameInstance* GameInstance = Engine ? Engine->GetGameInstance() : nullptr;
		UWorld* StartWorld = GameInstance ? GameInstance->GetWorld() : nullptr;
		if (!IsValid(StartWorld) || !StartWorld->HasBegunPlay())
		{
			UE_LOG(LogKestruneServerNetwork, Error, TEXT("PrepareListenHost: the game instance has no playing world to host from."));
			return false;
		}
		if (StartWorld->IsNetMode(NM_DedicatedServer))
		{
			return true;
		}
		FString Error;
		if (!EnsureHostingPlayer(GameInstance, StartWorld, Error))
		{
			UE_LOG(LogKestruneServerNetwork, Error, TEXT("PrepareListenHost: no hosting player: %s."), *Error);
			return false;
		}
		return true;
	}

	bool FServerNetwork::ConfirmListenSession(UWorld* World)
	{
		UGameInstance* GameInstance = IsValid(World) ? World->GetGameInstance() : nullptr;
		const UCommonSessionSubsystem* Sessions = GameInstance ? GameInstance->GetSubsystem<UCommonSessionSubsystem>() : nullptr;
		AGameModeBase* GameMode = IsValid(World) ? World->GetAuthGameMode() : nullptr;
		// The game mode is tested before the net mode: a null World gives a null GameMode, so the
		// chain stops before World is dereferenced. A standalone world, or one without an active
		// session, is refused.
		if (!Sessions || !Sessions->GetActiveSession().bIsActive || !GameMode || !World->IsNetMode(NM_ListenServer))
		{
			UE_LOG(LogKestruneServerNetwork, Error, TEXT("ConfirmListenSession: %s is not a hosted session's map on a listen server."),
				IsValid(World) ? *World->GetName() : TEXT("the world"));
			return false;
		}
		const FCommonSessionInfo& Session = Sessions->GetActiveSession();
		const int32 EnforcedLimit = GameMode->GameSession ? GameMode->GameSession->MaxPlayers : 0;
		// The session's limit is what players are told, the game session's is what applies to
		// logins, so they have to agree. With 4 in the session and 16 in the game session this
		// fails; a missing game session counts as 0.
		if (EnforcedLimit != Session.MaxPlayers)
		{
			UE_LOG(LogKestruneServerNetwork, Error, TEXT("ConfirmListenSession: the session allows %d players but its game session enforces %d."),
				Session.MaxPlayers, EnforcedLimit);
			return false;
		}
		ServerWorld = World;
		UE_LOG(LogKestruneServerNetwork, Log, TEXT("Session hosted: mode %s, at most %d players, listen server on map %s (%d player logged in)."),
			*Session.ModeName, Session.MaxPlayers, *World->GetName(), World->GetNumPlayerControllers());
		return true;
	}

	bool FServerNetwork::JoinInProcessClient(UWorld* InServerWorld)
	{
		const bool bIsServer = IsValid(InServerWorld) && (InServerWorld->IsNetMode(NM_ListenServer) || InServerWorld->IsNetMode(NM_DedicatedServer));
		if (!bIsServer || !InServerWorld->GetAuthGameMode())
		{
			UE_LOG(LogKestruneServerNetwork, Error, TEXT("JoinInProcessClient: the world is not a hosting server."));
			return false;
		}
		// Network stays set from a join until Shutdown, so it marks a joined client. After
		// Shutdown a new join is possible.
		if (Network)
		{
			UE_LOG(LogKestruneServerNetwork, Error, TEXT("JoinInProcessClient: the in-process client has already joined."));
			return false;
		}
		ServerWorld = InServerWorld;
		Network = MakeUnique<FLoopbackNetwork>(InServerWorld, InServerWorld->GetNetMode());
		// Only the network exists at this point, so resetting it is enough; the failures further
		// down call Shutdown, which also takes apart the client's instance and world.
		if (!Network->GetServerDriver())
		{
			UE_LOG(LogKestruneServerNetwork, Error, TEXT("JoinInProcessClient: the server world could not listen."));
			Network.Reset();
			return false;
		}

		// The client: a game instance of its own with one local player, in the session's map as a client.
		UGameInstance* ClientInstance = NewObject<UGameInstance>(GetTransientPackage(), UGameInstance::StaticClass(), FName(TEXT("ClientGameInstance")));
		ClientGameInstance.Reset(ClientInstance);
		ClientInstance->Init();
		FString Error;
		// No play actor is spawned locally. The client's controller comes from the server's login
		// further down, as for a client on another machine.
		ULocalPlayer* ClientPlayer = ClientInstance->CreateLocalPlayer(0, Error, false);
		if (!ClientPlayer)
		{
			UE_LOG(LogKestruneServerNetwork, Error, TEXT("JoinInProcessClient: the client's local player: %s."), *Error);
			Shutdown();
			return false;
		}
		ClientPlayer->SetCachedUniqueNetId(FUniqueNetIdRepl(FString(InProcessClientId)));
		// The client's copy of the map. Its world takes a name of its own: the server's world of the same
		// map lives in the same process.
		const FString MapName = InServerWorld->GetName();
		// For a server map named Arena the client's world object is Arena_Client, while SetMapURL
		// below still gets Arena, the map both play.
		UWorld* NewClientWorld = UWorld::CreateWorld(EWorldType::Game, GEngine != nullptr, FName(*(MapName + TEXT("_Client"))), ClientInstance,
			NM_Client);
		if (!NewClientWorld)
		{
			UE_LOG(LogKestruneServerNetwork, Error, TEXT("JoinInProcessClient: the client could not open %s."), *MapName);
			Shutdown();
			return false;
		}
		// From here on Shutdown destroys the world. World and instance are linked in both
		// directions before play begins, so that code run by BeginPlay can reach one from the
		// other.
		ClientWorld.Reset(NewClientWorld);
		NewClientWorld->SetMapURL(MapName);
		NewClientWorld->SetGameInstance(ClientInstance);
		ClientInstance->SetWorld(NewClientWorld);
		NewClientWorld->InitializeActorsForPlay();
		NewClientWorld->BeginPlay();

		UNetConnection* Connection = Network->AddClient(NewClientWorld);
		if (!Connection)
		{
			UE_LOG(LogKestruneServerNetwork, Error, TEXT("JoinInProcessClient: the client could not connect."));
			Shutdown();
			return false;
		}
		FURL LoginURL(MapName);
		LoginURL.AddOption(*FString::Printf(TEXT("Name=%s"), InProcessClientName));
		// The login is a direct call on the server's world with the connection as the player, not
		// a message from the client. The autonomous role lets the remote side control what it
		// owns. A refused login comes back as null with the reason in Error.
		APlayerController* Controller = InServerWorld->SpawnPlayActor(Connection, ROLE_AutonomousProxy, LoginURL,
			ClientPlayer->GetPreferredUniqueNetId(), Error);
		if (!Controller)
		{
			UE_LOG(LogKestruneServerNetwork, Error, TEXT("JoinInProcessClient: the server refused the client's login: %s."), *Error);
			Shutdown();
			return false;
		}
		const AGameModeBase* GameMode = InServerWorld->GetAuthGameMode();
		UE_LOG(LogKestruneServerNetwork, Log, TEXT("In-process client joined %s as %s (%d of at most %d players)."), *MapName,
			Controller->GetPlayerState() ? *Controller->GetPlayerState()->GetPlayerName() : InProcessClientName,
			InServerWorld->GetNumPlayerControllers(), GameMode->GameSession ? GameMode->GameSession->MaxPlayers : 0);

		// The first packets: everything relevant to the new client, then its answer.
		Network->Pump();
		if (!VerifyReplication())
		{
			Shutdown();
			return false;
		}
		return true;
	}

	// Compares the game state and its player states and stops at the first difference. It reads
	// what has arrived so far and sends nothing itself, so the packets have to be pumped before
	// the call.
	bool FServerNetwork::VerifyReplication()
	{
		UWorld* Server = ServerWorld.Get();
		UWorld* Client = ClientWorld.Get();
		UNetDriver* ServerDriver = Network ? Network->GetServerDriver() : nullptr;
		UNetDriver* ClientDriver = Network && Client ? Network->GetClientDriver(Client) : nullptr;
		if (!IsValid(Server) || !IsValid(Client) || !ServerDriver || !ClientDriver)
		{
			UE_LOG(LogKestruneServerNetwork, Error, TEXT("VerifyReplication: there is no connected in-process client."));
			return false;
		}
		const AGameStateBase* ServerGameState = Server->GetGameState();
		if (!ServerGameState)
		{
			UE_LOG(LogKestruneServerNetwork, Error, TEXT("VerifyReplication: the server world has no game state."));
			return false;
		}

		auto ReplicaOf = [this](const UObject* ServerObject) { return ClientReplicaOf(ServerObject); };

		const AGameStateBase* ClientGameState = Client->GetGameState();
		// Having a game state is not enough: it has to be the object behind the server's net id,
		// without authority. That rules out one the client's world made for itself, which could
		// look the same.
		if (!ClientGameState || ClientGameState != ReplicaOf(ServerGameState) || ClientGameState->HasAuthority()
			|| ClientGameState->GetClass() != ServerGameState->GetClass())
		{
			UE_LOG(LogKestruneServerNetwork, Error, TEXT("VerifyReplication: the client has no replica of the game state %s."),
				*ServerGameState->GetName());
			return false;
		}
		for (const APlayerState* ServerState : ServerGameState->PlayerArray)
		{
			const APlayerState* ClientState = Cast<APlayerState>(ReplicaOf(ServerState));
			if (!ClientState || !ClientGameState->PlayerArray.Contains(const_cast<APlayerState*>(ClientState))
				|| ClientState->GetPlayerName() != ServerState->GetPlayerName() || ClientState->GetPlayerId() != ServerState->GetPlayerId())
			{
				UE_LOG(LogKestruneServerNetwork, Error, TEXT("VerifyReplication: the player state of %s did not reach the client."),
					ServerState ? *ServerState->GetPlayerName() : TEXT("a player"));
				return false;
			}
		}
		// The loop proves that each server player is known to the client; the count finds extra
		// ones, such as three on the client for two on the server.
		if (ClientGameState->PlayerArray.Num() != ServerGameState->PlayerArray.Num())
		{
			UE_LOG(LogKestruneServerNetwork, Error, TEXT("VerifyReplication: the client lists %d player states, the server %d."),
				ClientGameState->PlayerArray.Num(), ServerGameState->PlayerArray.Num());
			return false;
		}
		UE_LOG(LogKestruneServerNetwork, Log, TEXT("Replicated to the client: game state %s and %d player states (%s)."),
			*ClientGameState->GetClass()->GetName(), ClientGameState->PlayerArray.Num(), *DescribePlayers(ClientGameState->PlayerArray));
		return true;
	}

	UObject* FServerNetwork::ClientReplicaOf(const UObject* ServerObject) const
	{
		// The object the client's driver knows under the server's net id for it.
		UWorld* Client = ClientWorld.Get();
		UNetDriver* ServerDriver = Network ? Network->GetServerDriver() : nullptr;
		UNetDriver* ClientDriver = Network && Client ? Network->GetClientDriver(Client) : nullptr;
		if (!ServerDriver || !ClientDriver || !ServerObject)
		{
			return nullptr;
		}
		// The server's id names the same object in both drivers, which pairs server objects with
		// their copies without comparing names. An id of 0 stands for none, so the lookup is
		// skipped.
		const uint32 NetId = ServerDriver->GetNetIdForObject(ServerObject);
		return NetId != 0 ? ClientDriver->GetObjectForNetId(NetId) : nullptr;
	}

	// Meant to be called once per frame while both worlds live: each call adds one to
	// TrackedFrames and takes one sample per followed character. It returns without counting when
	// there is no client.
	void FServerNetwork::TrackClientCopies()
	{
		UWorld* Server = ServerWorld.Get();
		if (!IsValid(Server) || !IsValid(ClientWorld.Get()))
		{
			return;
		}
		++TrackedFrames;
		for (TActorIterator<ACharacter> It(Server); It; ++It)
		{
			ACharacter* Character = *It;
			// The tile size is learned once, from the first character whose navigation has a grid,
			// and kept. Until then the default of FNavGenerationData serves as the limit.
			if (TileSize == 0)
			{
				const UKestruneNavigationComponent* Navigation = Character->FindComponentByClass<UKestruneNavigationComponent>();
				const UGX_WorldGridController* Grid = Navigation ? Navigation->GetNavController() : nullptr;
				if (Grid && Grid->GetTileSize() > 0)
				{
					TileSize = Grid->GetTileSize();
				}
			}
			// Only the client's own copy counts (a character it has not received yet is not followed).
			const AActor* Copy = Cast<AActor>(ClientReplicaOf(Character));
			// A copy with authority, or one in another world, is not something the client
			// received, and its distance would say nothing about replication.
			if (!IsValid(Copy) || Copy->HasAuthority() || Copy->GetWorld() != ClientWorld.Get())
			{
				continue;
			}
			const FString Name = Character->GetName();
			// Records are found by name, not by pointer, so they outlive the characters and can be
			// reported after these are destroyed. The pointer to a record is looked up again for
			// each character because adding one may move the array.
			FCopyGap* Gap = CopyGaps.FindByPredicate([&Name](const FCopyGap& Known) { return Known.Name == Name; });
			if (!Gap)
			{
				Gap = &CopyGaps.Add_GetRef(FCopyGap{Name});
				// Without this the first step would be measured from the record's initial location
				// and add a distance nobody walked.
				Gap->LastLocation = Character->GetActorLocation();
			}
			Gap->Travelled += FVector::Dist(Gap->LastLocation, Character->GetActorLocation());
			Gap->LastLocation = Character->GetActorLocation();
			const double Distance = FVector::Dist(Copy->GetActorLocation(), Character->GetActorLocation());
			if (Distance > Gap->Largest)
			{
				Gap->Largest = Distance;
				Gap->LargestAtSeconds = Server->GetTimeSeconds();
			}
			const int32 Tile = TileSize > 0 ? TileSize : FNavGenerationData().TileSize;
			// A gap of exactly one tile still passes: with a tile of 100 units, 100.0 is not
			// counted and 100.5 is.
			Gap->FramesBeyondTile += Distance > double(Tile) ? 1 : 0;
		}
	}

	// True when no followed character had a frame beyond the tile, which includes the case of no
	// characters at all, logged with a largest gap of 0.0 and the name none.
	bool FServerNetwork::ReportClientCopies() const
	{
		const int32 Tile = TileSize > 0 ? TileSize : FNavGenerationData().TileSize;
		const FCopyGap* Largest = nullptr;
		bool bAllWithinTile = true;
		double Travelled = 0.0;
		for (const FCopyGap& Gap : CopyGaps)
		{
			Travelled += Gap.Travelled;
			if (!Largest || Gap.Largest > Largest->Largest)
			{
				Largest = &Gap;
			}
			// One frame is enough for a warning. The frame total is that of the whole tracking, so
			// a character that appeared halfway through 200 frames is still shown against 200.
			if (Gap.FramesBeyondTile > 0)
			{
				bAllWithinTile = false;
				UE_LOG(LogKestruneServerNetwork, Warning,
					TEXT("Client copies: the copy of %s was more than a tile (%d units) from it in %lld of %lld frames, at most %.1f units at %.2f s."),
					*Gap.Name, Tile, static_cast<long long>(Gap.FramesBeyondTile), static_cast<long long>(TrackedFrames), Gap.Largest,
					Gap.LargestAtSeconds);
			}
		}
		UE_LOG(LogKestruneServerNetwork, Log,
			TEXT("Client copies: %d characters followed over %lld frames (%.0f units travelled on the server), %s a tile (%d units); largest gap %.1f units (%s)."),
			CopyGaps.Num(), static_cast<long long>(TrackedFrames), Travelled, bAllWithinTile ? TEXT("all within") : TEXT("not all within"), Tile,
			Largest ? Largest->Largest : 0.0, Largest ? *Largest->Name : TEXT("none"));
		return bAllWithinTile;
	}

	// Unlike VerifyReplication this goes on after a mismatch, so that one run can log several; bOk
	// keeps the failure. Missing worlds or a missing revel end it at once, as nothing is left to
	// compare.
	bool FServerNetwork::VerifyIdentitiesAndRevel()
	{
		UWorld* Server = ServerWorld.Get();
		UWorld* Client = ClientWorld.Get();
		UNetDriver* ServerDriver = Network ? Network->GetServerDriver() : nullptr;
		UNetDriver* ClientDriver = Network && Client ? Network->GetClientDriver(Client) : nullptr;
		if (!IsValid(Server) || !IsValid(Client) || !ServerDriver || !ClientDriver)
		{
			UE_LOG(LogKestruneServerNetwork, Error, TEXT("VerifyIdentitiesAndRevel: there is no connected in-process client."));
			return false;
		}
		auto ReplicaOf = [this](const UObject* ServerObject) { return ClientReplicaOf(ServerObject); };

		bool bOk = true;
		int32 Identities = 0;
		for (TActorIterator<AGX_CharacterBase> It(Server); It; ++It)
		{
			const UGX_OrvelIdentityComponent* ServerIdentity = It->FindComponentByClass<UGX_OrvelIdentityComponent>();
			const AGX_CharacterBase* Replica = Cast<AGX_CharacterBase>(ReplicaOf(*It));
			// A character being destroyed is passed over, since its copy may already be gone from
			// the client.
			if (!ServerIdentity || It->IsActorBeingDestroyed())
			{
				continue;
			}
			UGX_OrvelIdentityComponent* ClientIdentity = Replica ? Replica->FindComponentByClass<UGX_OrvelIdentityComponent>() : nullptr;
			if (!ClientIdentity)
			{
				UE_LOG(LogKestruneServerNetwork, Error, TEXT("VerifyIdentitiesAndRevel: %s did not reach the client with its identity."), *It->GetName());
				bOk = false;
				continue;
			}
			const FGX_OrvelIdentityDescription& Sent = ServerIdentity->GetIdentityDescription();
			const FGX_OrvelIdentityDescription& Received = ClientIdentity->GetIdentityDescription();
			const UGX_OrvelIdentityRuntimeData* ServerData = ServerIdentity->CharacterIdentityData;
			// Both worlds live in one process, so the client could hold the server's own object
			// and the names would agree. The check therefore demands a different object with the
			// same display name.
			const UGX_OrvelIdentityRuntimeData* ClientData = ClientIdentity->GetIdentityRuntimeData();
			// The client's own runtime object of the same identity, or none on both sides.
			const bool bDataMatches = ServerData == nullptr
				? ClientData == nullptr
				: ClientData != nullptr && ClientData != ServerData && ClientData->OrvelDisplayName.ToString() == ServerData->OrvelDisplayName.ToString();
			if (!(Received == Sent) || !bDataMatches)
			{
				UE_LOG(LogKestruneServerNetwork, Error, TEXT("VerifyIdentitiesAndRevel: %s is %s %s on the server but %s %s on the client."), *It->GetName(),
					KestruneIdentityTypes::LexToString(Sent.IdentityType), *Sent.IdentityName.ToString(),
					KestruneIdentityTypes::LexToString(Received.IdentityType), *Received.IdentityName.ToString());
				bOk = false;
				continue;
			}
			if (Received.HasIdentity())
			{
				++Identities;
				UE_LOG(LogKestruneServerNetwork, Log, TEXT("Identity on the client: %s is %s %s (\"%s\")."), *Replica->GetName(),
					KestruneIdentityTypes::LexToString(Received.IdentityType), *Received.IdentityName.ToString(),
					ClientData ? *ClientData->OrvelDisplayName.ToString() : TEXT(""));
			}
		}

		const UGX_RevelSubsystem* ServerRevel = Server->GetSubsystem<UGX_RevelSubsystem>();
		const UGX_RevelSubsystem* ClientRevel = Client->GetSubsystem<UGX_RevelSubsystem>();
		const AGX_RevelSubsystemActor* ServerActor = ServerRevel ? ServerRevel->GetActor<AGX_RevelSubsystemActor>() : nullptr;
		const AGX_RevelSubsystemActor* ClientActor = ClientRevel ? ClientRevel->GetActor<AGX_RevelSubsystemActor>() : nullptr;
		if (!ServerActor || !ClientActor || ClientActor != ReplicaOf(ServerActor))
		{
			UE_LOG(LogKestruneServerNetwork, Error, TEXT("VerifyIdentitiesAndRevel: the client has no replica of the server's revel."));
			return false;
		}
		const UGX_RevelMemberListComponent* ServerList = ServerActor->GetRevelMemberListComponent();
		const UGX_RevelMemberListComponent* ClientList = ClientActor->GetRevelMemberListComponent();
		TArray<FString> Ids;
		for (const UGX_RevelMemberDataObject* Member : ServerList->GetRevelMemberDataObjects())
		{
			const FRevelId Id = Member->GetRevelId();
			const UGX_RevelMemberDataObject* Known = ClientList->GetRevelMemberDataObjectByRevelId(Id);
			const UGX_RevelMemberComponent* Component = Member->GetRevelMemberComponent();
			const UGX_RevelMemberComponent* ClientComponent = Cast<UGX_RevelMemberComponent>(ReplicaOf(Component));
			// A member's component that has no copy on the client is accepted, since the list
			// entry alone makes the member known; a copy that is there has to carry the same id.
			if (!Known || Known != ReplicaOf(Member) || (ClientComponent && !(ClientComponent->GetRevelId() == Id)))
			{
				UE_LOG(LogKestruneServerNetwork, Error, TEXT("VerifyIdentitiesAndRevel: the client does not know revel member %d (%s)."), Id.Id,
					Component && Component->GetOwner() ? *Component->GetOwner()->GetName() : TEXT("no owner"));
				bOk = false;
				continue;
			}
			Ids.Add(FString::Printf(TEXT("%d"), Id.Id));
		}
		// Catches members the client still lists but the server does not, which the loop over the
		// server's list cannot see.
		if (ClientList->GetCount() != ServerList->GetCount())
		{
			UE_LOG(LogKestruneServerNetwork, Error, TEXT("VerifyIdentitiesAndRevel: the client knows %d revel members, the server %d."),
				ClientList->GetCount(), ServerList->GetCount());
			bOk = false;
		}
		UE_LOG(LogKestruneServerNetwork, Log, TEXT("Replicated to the client: %d identities and %d revel members (ids %s)."), Identities,
			ClientList->GetCount(), *FString::Join(Ids, TEXT(", ")));
		return bOk;
	}

	UWorld* FServerNetwork::GetClientWorld() const
	{
		return ClientWorld.Get();
	}

	// Each part is checked before it is taken down, so this works after a join that failed halfway
	// and when called twice, as the destructor may do. The server's world is left alone.
	void FServerNetwork::Shutdown()
	{
		if (Network)
		{
			if (UWorld* Client = ClientWorld.Get())
			{
				// The client has to leave the network while its world still exists, since the
				// world is what it is looked up by.
				Network->RemoveClient(Client);
			}
			Network.Reset();
		}
		if (UWorld* Client = ClientWorld.Get())
		{
			if (IsValid(Client))
			{
				Client->DestroyWorld(GEngine != nullptr);
			}
			ClientWorld.Reset();
		}
		if (UGameInstance* Instance = ClientGameInstance.Get())
		{
			// The world is gone by now, so the instance must not point to it while it shuts down.
			Instance->SetWorld(nullptr);
			Instance->Shutdown();
			Instance->MarkAsGarbage();
			ClientGameInstance.Reset();
		}
	}
}
