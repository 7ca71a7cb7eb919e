/*
 * Keeps two maps: one from a generation asset to the world grid controller built for it, the other
 * from a character to the asset it navigates with. Controllers are made on demand by
 * GetOrCreateWorldGridController, then ticked, listed and reported by walking the first map.
 * Registering a character fills only the second map and creates no controller. Deinitialize must
 * run before this object is discarded, since it shuts down the controllers held here.
 */
#include "KestruneGame/AISystem/NavigationSystem/KestruneNavGridSystemController.h"

#include "Core/Misc/AssertionMacros.h"
#include "Core/Profiling/CpuProfiler.h"
#include "Core/String/Text.h"
#include "KestruneGame/AISystem/NavigationSystem/Data/NavGenerationDataAsset.h"
#include "KestruneGame/AISystem/NavigationSystem/GX_WorldGridController.h"
#include "KestruneGame/AISystem/NavigationSystem/Namespaces/NavGrid/NavGridDebugWorld.h"
#include "KestruneGame/DebugSystem/DebugData.h"
#include "KestruneGame/DebugSystem/KestruneDebugMenuFunctionLibrary.h"
#include "Engine/GameFramework/Character.h"

UKestruneNavGridSystemController::UKestruneNavGridSystemController() = default;
UKestruneNavGridSystemController::~UKestruneNavGridSystemController() = default;

void UKestruneNavGridSystemController::Initialize()
{
	// DebugWorld is one shared value, so the last controller initialised decides which world is
	// used.
	NavGridDebug::DebugWorld = GetWorld();
}

void UKestruneNavGridSystemController::Tick(float DeltaTime)
{
	TRACE_CPUPROFILER_EVENT_SCOPE_STR("SkarnNavGridSystemController::Tick");
	// The map must not gain or lose entries during this walk, so a controller's Tick must not lead
	// to a GetOrCreateWorldGridController call for a new asset.
	for (const auto& Pair : WorldGridControllers)
	{
		if (IsValid(Pair.Value))
		{
			Pair.Value->Tick(DeltaTime);
		}
	}
}

UGX_WorldGridController* UKestruneNavGridSystemController::GetOrCreateWorldGridController(UNavGenerationDataAsset& NavGenerationDataAsset)
{
	if (UGX_WorldGridController** Existing = WorldGridControllers.Find(&NavGenerationDataAsset))
	{
		return *Existing;
	}
	UGX_WorldGridController* Controller = NewObject<UGX_WorldGridController>(this);
	check(Controller != nullptr);
	// The entry is stored before Initialize runs, so a request for the same asset made during
	// initialisation finds this controller and does not build a second one.
	WorldGridControllers.Add(&NavGenerationDataAsset, Controller);
	Controller->Initialize(NavGenerationDataAsset.NavGenerationData);
	return Controller;
}

void UKestruneNavGridSystemController::RegisterToNavigationSystem(ACharacter& Character, UNavGenerationDataAsset* NavGenerationDataAsset)
{
	// Registering a character again replaces its earlier asset.
	CharacterToNavGenerationDataAsset.Add(&Character, NavGenerationDataAsset);
}

void UKestruneNavGridSystemController::UnregisterFromNavigationSystem(const ACharacter* Character)
{
	// The cast only matches the map's key type; the character is not changed through it.
	CharacterToNavGenerationDataAsset.Remove(const_cast<ACharacter*>(Character));
}

UNavGenerationDataAsset* UKestruneNavGridSystemController::GetNavGenerationByCharacter(const ACharacter* Character) const
{
	// An unknown character gives null, and so does one registered with a null asset; callers
	// cannot tell the two apart.
	return CharacterToNavGenerationDataAsset.FindRef(const_cast<ACharacter*>(Character));
}

void UKestruneNavGridSystemController::GetInstancedWorldGridControllers(TMap<UGX_WorldGridController*, FName>& OutControllers) const
{
	OutControllers.Reserve(OutControllers.Num() + WorldGridControllers.Num());
	for (const auto& Pair : WorldGridControllers)
	{
		if (IsValid(Pair.Key) && IsValid(Pair.Value))
		{
			// The controller is the key, so two assets that share a collision profile still give
			// two entries.
			OutControllers.Add(Pair.Value, Pair.Key->NavGenerationData.CollisionProfile);
		}
	}
}

void UKestruneNavGridSystemController::GetDebugData(FDebugData& DebugData) const
{
	for (const auto& Pair : WorldGridControllers)
	{
		if (Pair.Key == nullptr || Pair.Value == nullptr)
		{
			continue;
		}
		FTitleWithParagraph Block = UKestruneDebugMenuFunctionLibrary::GetTitleWithParagraph(
			FText::FromName(Pair.Key->NavGenerationData.CollisionProfile));
		Block.Paragraphs.Add(FText::FromString(FString(TEXT("Active Grids: ")) + FString::FromInt(Pair.Value->GetNumActiveGrids())));
		Block.Paragraphs.Add(FText::FromString(FString(TEXT("Queued Grids: ")) + FString::FromInt(Pair.Value->GetNumQueuedGridsToAnalyze())));
		UKestruneDebugMenuFunctionLibrary::AddTitleWithParagraph(DebugData, Block);
	}
}

void UKestruneNavGridSystemController::Deinitialize()
{
	for (const auto& Pair : WorldGridControllers)
	{
		if (IsValid(Pair.Value))
		{
			// The controller shuts down while it is still a live object. It must not be rooted
			// when it is marked, because a rooted object is meant to survive garbage collection.
			Pair.Value->Deinitialize();
			check(!Pair.Value->IsRooted());
			Pair.Value->MarkAsGarbage();
		}
	}
	if (!WorldGridControllers.IsEmpty())
	{
		// Emptying the map drops the pointers to the objects just marked, and makes a second
		// Deinitialize find nothing to do.
		WorldGridControllers.Empty();
	}
}
