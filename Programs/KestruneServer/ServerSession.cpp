/*
 * Takes the engine from its start world to a playable hosted session, and saves that session on
 * request. ConfigureGameClasses fills gaps in the engine config, which must happen before the
 * engine creates its game instance. StartServerSession then asks the game instance to host, ticks
 * until its world changes, and prepares the new world in a fixed order: terrain, player start,
 * autosave, saved level. Each step relies on the one before it, and a failed step ends the
 * start-up with null. SaveServerSession works on the save object of the same game mode.
 */
#include "ServerSession.h"

#include "Core/Config/ConfigCache.h"
#include "Core/Logging/Log.h"
#include "Engine/Engine/Engine.h"
#include "Engine/Engine/EngineLoop.h"
#include "Engine/GameFramework/GameMode.h"
#include "Engine/World/EngineUtils.h"
#include "Engine/World/World.h"
#include "GXPlayerStart/GX_PlayerStartSubsystem.h"
#include "GXWorldSeed/GXWorldSeed.h"
#include "KestruneGame/Core/GX_MutatorSubsystem.h"
#include "KestruneGame/Core/KestruneGameInstance.h"
#include "KestruneGame/Core/KestruneGameMode.h"
#include "KestruneGame/Save/GX_GameSaveLoadObject.h"
#include "Physics/HitResult.h"
#include "ServerCommandLine.h"
#include "ServerWorld.h"
#include "Voxel/World/VoxelWorld.h"
#include "ZAZoraDoru/Save/GX_SaveSubsystem.h"

DEFINE_LOG_CATEGORY_STATIC(LogKestruneServerSession, Log, All)

namespace KestruneServer
{
	namespace
	{
		const TCHAR* const GameMapsSection = TEXT("/Script/EngineSettings.GameMapsSettings");
		// Frames the hosting may take before the server gives up (the session layer answers on
		// the next frame).
		constexpr int32 MaxHostingFrames = 300;

		// An entry of nothing but blanks counts as unset and is overwritten; other text is kept as
		// configured.
		void SetIfUnset(const TCHAR* Section, const TCHAR* Key, const TCHAR* Value)
		{
			FString Existing;
			if (!GConfig->GetString(Section, Key, Existing, GEngineIni) || Existing.TrimStartAndEnd().IsEmpty())
			{
				GConfig->SetString(Section, Key, Value, GEngineIni);
			}
		}

		// The terrain height under the origin, for the generated player start.
		FVector FindStartLocation(UWorld* World)
		{
			FHitResult Hit;
			// The trace runs straight down from 100000 above to 100000 below Z 0. Ground hit at Z
			// 250 gives a start at Z 350, which lifts the player clear of the surface; a miss
			// gives the world origin.
			const FVector Start(0.0, 0.0, 100000.0);
			const FVector End(0.0, 0.0, -100000.0);
			if (World->LineTraceSingleByChannel(Hit, Start, End, ECC_WorldStatic) && Hit.bBlockingHit)
			{
				return Hit.ImpactPoint + FVector(0.0, 0.0, 100.0);
			}
			return FVector::ZeroVector;
		}
	}

	void ConfigureGameClasses()
	{
		SetIfUnset(GameMapsSection, TEXT("GameInstanceClass"), TEXT("KestruneGameInstance"));
		SetIfUnset(GameMapsSection, TEXT("GlobalDefaultGameMode"), TEXT("KestruneGameMode"));
		TArray<FString> Aliases;
		GConfig->GetArray(GameMapsSection, TEXT("GameModeClassAliases"), Aliases, GEngineIni);
		// The list is filled as a whole or left alone: a config that already names one alias gets
		// neither of these two added.
		if (Aliases.IsEmpty())
		{
			Aliases.Add(TEXT("(Name=\"Lobby\",GameMode=\"KestruneGameMode\")"));
			Aliases.Add(TEXT("(Name=\"InGame\",GameMode=\"KestruneGameMode\")"));
			GConfig->SetArray(GameMapsSection, TEXT("GameModeClassAliases"), Aliases, GEngineIni);
		}
	}

	UWorld* StartServerSession(FEngineLoop& EngineLoop, const FServerOptions& Options)
	{
		UEngine* Engine = EngineLoop.GetEngine();
		UKestruneGameInstance* GameInstance = Engine ? Cast<UKestruneGameInstance>(Engine->GetGameInstance()) : nullptr;
		if (!GameInstance)
		{
			UE_LOG(LogKestruneServerSession, Error, TEXT("The game instance is not a KestruneGameInstance; no session is hosted."));
			return nullptr;
		}
		// Remembered before hosting, because the game instance's world differing from this one is
		// the sign that the map has changed.
		UWorld* const StartWorld = GameInstance->GetWorld();
		if (!Options.Map.empty())
		{
			GameInstance->SetLobbyMap(FPrimaryAssetId(FString(TEXT("Map:")) + FString(Options.Map.c_str())));
		}
		if (!Options.LoadSave.empty())
		{
			const FString Slot(Options.LoadSave.c_str());
			UE_LOG(LogKestruneServerSession, Log, TEXT("Hosting the saved game %s."), *Slot);
			if (!GameInstance->HostGameFromSave(GameInstance->GetFirstLocalPlayerController(), Slot))
			{
				return nullptr;
			}
		}
		else
		{
			// A mutator seed of -1 means none was chosen. With 7 configured, a mutator seed of 42
			// hosts with 42, and one of -1 hosts with 7. A saved game takes the other branch,
			// where no seed is passed.
			int32 Seed = GetConfiguredWorldSeed();
			const UGX_MutatorSubsystem* Mutators = GameInstance->GetSubsystem<UGX_MutatorSubsystem>();
			if (Mutators && Mutators->GetMutators().Seed != -1)
			{
				Seed = Mutators->GetMutators().Seed;
			}
			UE_LOG(LogKestruneServerSession, Log, TEXT("Hosting a new game on %s with seed %d."), *GameInstance->GetLobbyMap().ToString(), Seed);
			if (!GameInstance->HostGameNoLobby(GameInstance->GetFirstLocalPlayerController(), GameInstance->GetLobbyMap(), Seed))
			{
				return nullptr;
			}
		}

		// Hosting completes during engine frames, so the wait has to tick. A world that becomes
		// null also ends the loop, which is why the check below tests for null as well as for the
		// start world.
		for (int32 Frame = 0; Frame < MaxHostingFrames && GameInstance->GetWorld() == StartWorld; ++Frame)
		{
			EngineLoop.Tick();
		}
		UWorld* World = GameInstance->GetWorld();
		if (World == StartWorld || !World || !World->HasBegunPlay())
		{
			UE_LOG(LogKestruneServerSession, Error, TEXT("The hosted session's map did not load."));
			return nullptr;
		}
		UE_LOG(LogKestruneServerSession, Log, TEXT("Session hosted: map %s, seed %d."), *GameInstance->GetCurrentMap().ToString(),
			GameInstance->GetCurrentSeed());

		// Read back from the game instance instead of reusing the local seed, since the saved-game
		// branch has none. The global is set before the terrain is built from the same value.
		GGX_WorldSeed = GameInstance->GetCurrentSeed();
		if (!BuildVoxelWorld(World, GGX_WorldSeed))
		{
			return nullptr;
		}
		UGX_PlayerStartSubsystem* PlayerStarts = World->GetSubsystem<UGX_PlayerStartSubsystem>();
		// Comes after the voxel world, because the start height is traced against the terrain;
		// without it the trace would have no ground to find.
		if (!PlayerStarts || !PlayerStarts->GeneratePlayerStart(FTransform(FindStartLocation(World))))
		{
			UE_LOG(LogKestruneServerSession, Error, TEXT("No player start could be generated."));
			return nullptr;
		}

		AKestruneGameMode* GameMode = Cast<AKestruneGameMode>(World->GetAuthGameMode());
		if (!GameMode)
		{
			UE_LOG(LogKestruneServerSession, Error, TEXT("The session's game mode is not a KestruneGameMode."));
			return nullptr;
		}
		GameMode->StartAutoSave();
		// A game hosted from a save loads its level once the terrain stands.
		for (TActorIterator<AVoxelWorld> It(World); It; ++It)
		{
			// A new game whose save file does not exist yet has no level to restore and skips
			// this. The break after it means that just the first voxel world found is handed over.
			if (UGX_GameSaveLoadObject* SaveObject = GameMode->GetAutoSaveSaveLoadObject(); SaveObject && SaveObject->DoesSaveFileExistOnDisk())
			{
				SaveObject->OnVoxelWorldReady(*It);
			}
			break;
		}
		return World;
	}

	bool SaveServerSession(UWorld* World)
	{
		AKestruneGameMode* GameMode = World ? Cast<AKestruneGameMode>(World->GetAuthGameMode()) : nullptr;
		UGX_GameSaveLoadObject* SaveObject = GameMode ? GameMode->GetAutoSaveSaveLoadObject() : nullptr;
		// Also reached with a null world or with a game mode of another class, as both leave the
		// save object null.
		if (!IsValid(SaveObject))
		{
			return true;
		}
		if (SaveObject->Save(true))
		{
			UE_LOG(LogKestruneServerSession, Log, TEXT("Saved the game as %s."), *SaveObject->GetSaveName());
			return true;
		}
		UE_LOG(LogKestruneServerSession, Error, TEXT("The game could not be saved as %s: %s"), *SaveObject->GetSaveName(), *SaveObject->GetLastError());
		return false;
	}
}
