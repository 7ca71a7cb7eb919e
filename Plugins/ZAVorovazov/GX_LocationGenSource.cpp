/*
 * Answers where a source stands and which sources of a world count at the moment. GetActiveSources
 * walks the world's actors on each call instead of keeping a registry, so nothing has to be
 * updated as actors come and go. A listed source can still have no location, as when its
 * controller has no pawn.
 */
#include "ZAVorovazov/GX_LocationGenSource.h"

#include "Engine/GameFramework/Actor.h"
#include "Engine/GameFramework/Controller.h"
#include "Engine/GameFramework/Pawn.h"
#include "Engine/World/EngineUtils.h"
#include "Engine/World/World.h"

UGX_LocationGenSource::UGX_LocationGenSource()
{
	// The component only answers queries, so it needs no tick. It activates itself because
	// GetActiveSources skips inactive sources.
	PrimaryComponentTick.bCanEverTick = false;
	bAutoActivate = true;
}

bool UGX_LocationGenSource::GetSourceLocation(FVector& OutLocation) const
{
	const AActor* Owner = GetOwner();
	if (!IsValid(Owner))
	{
		return false;
	}
	if (const AController* Controller = Cast<AController>(Owner))
	{
		const APawn* Pawn = Controller->GetPawn();
		if (!IsValid(Pawn))
		{
			// OutLocation keeps its old value when the answer is false, so callers must test the
			// result first.
			return false;
		}
		OutLocation = Pawn->GetActorLocation();
		return true;
	}
	OutLocation = Owner->GetActorLocation();
	return true;
}

TArray<UGX_LocationGenSource*> UGX_LocationGenSource::GetActiveSources(const UWorld* World)
{
	TArray<UGX_LocationGenSource*> Sources;
	if (World == nullptr)
	{
		return Sources;
	}
	for (TActorIterator<AActor> It(World); It; ++It)
	{
		AActor* Actor = *It;
		if (!IsValid(Actor) || Actor->IsActorBeingDestroyed() || !Actor->HasActorBegunPlay())
		{
			continue;
		}
		TArray<UGX_LocationGenSource*> Owned;
		Actor->GetComponents(Owned);
		for (UGX_LocationGenSource* Source : Owned)
		{
			if (IsValid(Source) && Source->IsActive() && Source->IsRegistered())
			{
				Sources.Add(Source);
			}
		}
	}
	return Sources;
}
