/*
 * Adds the fog of war image to the save object's own saving and loading. Each hook runs the base
 * first, then has the world's subsystem write or read the image at a path derived from the save
 * object. Without a world, subsystem or path, the image step is skipped.
 */
#include "KestruneGame/Save/GX_GameLocalPlayerSaveLoadObject.h"

#include "Core/Logging/Log.h"
#include "Engine/World/World.h"
#include "GXFogOfWar/GX_FogOfWarSubsystem.h"
#include "KestruneGame/System/KestruneLogChannels.h"

namespace
{
	const TCHAR* const FogOfWarFileName = TEXT("FogOfWar.png");
}

FString UGX_GameLocalPlayerSaveLoadObject::GetFogOfWarPath() const
{
	FString Path;
	// The empty string marks a failed lookup; both callers test for it before using the path.
	return GetSideFilePath(FogOfWarFileName, Path) ? Path : FString();
}

void UGX_GameLocalPlayerSaveLoadObject::OnSave()
{
	Super::OnSave();
	SaveFogOfWar();
}

void UGX_GameLocalPlayerSaveLoadObject::OnLoad()
{
	Super::OnLoad();
	LoadFogOfWar();
}

void UGX_GameLocalPlayerSaveLoadObject::SaveFogOfWar() const
{
	UWorld* World = GetWorld();
	UGX_FogOfWarSubsystem* FogOfWar = World ? World->GetSubsystem<UGX_FogOfWarSubsystem>() : nullptr;
	const FString Path = GetFogOfWarPath();
	if (!FogOfWar || Path.IsEmpty())
	{
		UE_LOG(LogKestrune, Warning, TEXT("%s: no fog of war to save."), *GetSaveName());
		return;
	}
	FogOfWar->SaveFogOfWarTextureToDisk(Path);
}

void UGX_GameLocalPlayerSaveLoadObject::LoadFogOfWar()
{
	UWorld* World = GetWorld();
	UGX_FogOfWarSubsystem* FogOfWar = World ? World->GetSubsystem<UGX_FogOfWarSubsystem>() : nullptr;
	const FString Path = GetFogOfWarPath();
	if (!FogOfWar || Path.IsEmpty())
	{
		return;
	}
	FogOfWar->LoadFogOfWarTextureFromDisk(Path);
}
