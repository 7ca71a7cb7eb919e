/*
 * Stores the world seed and the map's identity, and saves or loads the players' data after the
 * base has done its part. Initialize subscribes to world changes, each usable new world is then
 * watched for begin-play, and OnVoxelWorldReady starts the load. The map id travels as text, so it
 * must be written before the base serialises.
 */
#include "KestruneGame/Save/GX_GameSaveLoadObject.h"

#include "Core/Logging/Log.h"
#include "Engine/GameFramework/Actor.h"
#include "Engine/GameFramework/URL.h"
#include "Engine/World/World.h"
#include "GXWorldSeed/GXWorldSeed.h"
#include "KestruneGame/Core/KestruneGameInstance.h"
#include "KestruneGame/System/KestruneLogChannels.h"

void UGX_GameSaveLoadObject::Initialize(const FString& InSaveName, UGX_SaveLoadObject* InParent, const FString& InFolderName)
{
	Super::Initialize(InSaveName, InParent, InFolderName);
	UWorld* World = GetWorld();
	UKestruneGameInstance* GameInstance = World ? Cast<UKestruneGameInstance>(World->GetGameInstance()) : nullptr;
	if (!GameInstance)
	{
		// With no world to ask, the chain of outers may still lead to the game instance.
		GameInstance = GetTypedOuter<UKestruneGameInstance>();
	}
	if (GameInstance)
	{
		GameInstance->OnWorldChangedEvent().AddUObject(this, &UGX_GameSaveLoadObject::OnWorldChanged);
	}
}

FPrimaryAssetId UGX_GameSaveLoadObject::MakeMapAssetId(const UWorld* World)
{
	if (!World)
	{
		return FPrimaryAssetId();
	}
	// The long package path the map was opened with; a world opened without one is named after itself.
	FString PackageName = FURL(World->GetMapURL()).Map;
	// A map opened as "/Game/Maps/Harbor?listen" gives "/Game/Maps/Harbor", since FURL splits off
	// the options.
	if (PackageName.IsEmpty())
	{
		PackageName = World->GetName();
	}
	return FPrimaryAssetId(FPrimaryAssetType(FName(TEXT("Map"))), FName(*PackageName));
}

void UGX_GameSaveLoadObject::SerializeSaveLoadObject()
{
	WorldSeed = GGX_WorldSeed;
	// Without a world, the id already held is written again.
	if (const UWorld* World = GetWorld())
	{
		MapAssetId = MakeMapAssetId(World);
	}
	MapAssetIdText = MapAssetId.IsValid() ? MapAssetId.ToString() : FString();
	Super::SerializeSaveLoadObject();
}

bool UGX_GameSaveLoadObject::DeserializeSaveLoadObject()
{
	if (!Super::DeserializeSaveLoadObject())
	{
		return false;
	}
	// Parsed only after a successful read, so a failed one does not replace the id here.
	MapAssetId = FPrimaryAssetId::FromString(MapAssetIdText);
	return true;
}

void UGX_GameSaveLoadObject::OnSave()
{
	Super::OnSave();
	SavePlayersData();
}

void UGX_GameSaveLoadObject::OnLoad()
{
	Super::OnLoad();
	LoadPlayersData();
}

void UGX_GameSaveLoadObject::OnWorldChanged(UWorld* /*OldWorld*/, UWorld* NewWorld)
{
	if (!IsValid(NewWorld) || NewWorld->bIsTearingDown)
	{
		return;
	}
	NewWorld->OnWorldBeginPlay.AddUObject(this, &UGX_GameSaveLoadObject::OnWorldBeginPlay);
}

void UGX_GameSaveLoadObject::OnWorldBeginPlay()
{
	// The world generation reports its voxel world through OnVoxelWorldReady once it is built.
	UE_LOG(LogKestrune, Verbose, TEXT("%s waits for the voxel world of the new world."), *GetSaveName());
}

void UGX_GameSaveLoadObject::OnVoxelWorldReady(AActor* VoxelWorld)
{
	if (!IsValid(VoxelWorld) || VoxelWorld->IsActorBeingDestroyed())
	{
		return;
	}
	Load();
}
