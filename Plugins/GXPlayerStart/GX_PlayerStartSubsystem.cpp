/*
 * Finds player starts by walking the world's actors on each request. Nothing is cached, so a start
 * spawned by GeneratePlayerStart or destroyed since is reflected in the next call, and each query
 * costs a full walk.
 */
#include "GXPlayerStart/GX_PlayerStartSubsystem.h"

#include "Core/Math/MathUtility.h"
#include "Engine/GameFramework/PlayerStart.h"
#include "Engine/World/EngineUtils.h"
#include "Engine/World/World.h"

UGX_PlayerStartSubsystem* UGX_PlayerStartSubsystem::Get(const UObject* WorldContextObject)
{
	UWorld* World = WorldContextObject ? WorldContextObject->GetWorld() : nullptr;
	return World ? World->GetSubsystem<UGX_PlayerStartSubsystem>() : nullptr;
}

bool UGX_PlayerStartSubsystem::HasAnyPlayerStarts() const
{
	return !GetPlayerStarts().IsEmpty();
}

TArray<APlayerStart*> UGX_PlayerStartSubsystem::GetPlayerStarts() const
{
	TArray<APlayerStart*> Starts;
	if (UWorld* World = GetWorld())
	{
		for (TActorIterator<APlayerStart> It(World); It; ++It)
		{
			if (!It->IsActorBeingDestroyed())
			{
				Starts.Add(*It);
			}
		}
	}
	return Starts;
}

APlayerStart* UGX_PlayerStartSubsystem::GetRandomPlayerStart() const
{
	const TArray<APlayerStart*> Starts = GetPlayerStarts();
	// RandRange includes both ends, hence Num() - 1: three starts draw an index from 0 to 2. The
	// empty test must come first, as the range would otherwise be 0 to -1.
	return Starts.IsEmpty() ? nullptr : Starts[FMath::RandRange(0, Starts.Num() - 1)];
}

APlayerStart* UGX_PlayerStartSubsystem::GeneratePlayerStart(const FTransform& Transform)
{
	UWorld* World = GetWorld();
	return World ? World->SpawnActor<APlayerStart>(APlayerStart::StaticClass(), Transform) : nullptr;
}
