// The small framework classes: spectator pawn, HUD, world settings, player start, cheat manager.
#include "Core/Config/ConfigCache.h"
#include "Engine/Collision/ShapeComponent.h"
#include "Engine/GameFramework/CheatManager.h"
#include "Engine/GameFramework/HUD.h"
#include "Engine/GameFramework/Pawn.h"
#include "Engine/GameFramework/PlayerController.h"
#include "Engine/GameFramework/PlayerStart.h"
#include "Engine/GameFramework/SpectatorPawn.h"
#include "Engine/GameFramework/WorldSettings.h"
#include "Engine/World/World.h"

ASpectatorPawn::ASpectatorPawn()
{
	bReplicates = false;
	GetCollisionComponent()->SetCollisionProfileName(FName(TEXT("Spectator")), false);
}

AHUD::AHUD()
{
	PrimaryActorTick.bCanEverTick = true;
	PrimaryActorTick.bTickEvenWhenPaused = true;
}

APawn* AHUD::GetOwningPawn() const
{
	return PlayerOwner ? PlayerOwner->GetPawn() : nullptr;
}

void AHUD::PostInitializeComponents()
{
	Super::PostInitializeComponents();
	// The owner is read once, here, so it must be set before components are initialised. With an
	// owner that is not a player controller PlayerOwner stays null, and GetOwningPawn returns
	// null.
	PlayerOwner = Cast<APlayerController>(GetOwner());
}

void AHUD::AddDebugText(const FString& DebugText, AActor* SrcActor, float Duration, FVector Offset, FVector DesiredOffset, FColor TextColor,
	bool bSkipOverwriteCheck, bool bAbsoluteLocation, bool bKeepAttachedToActor, UObject* InFont, float FontScale, bool bDrawShadow)
{
	if (SrcActor == nullptr)
	{
		return;
	}
	// Pruning comes before the search because removing entries later could move the one Info
	// points to.
	PruneDebugText();
	FDebugTextInfo* Info = nullptr;
	// By default an actor has one text, overwritten in place; bSkipOverwriteCheck stacks another
	// entry instead.
	if (!bSkipOverwriteCheck)
	{
		for (FDebugTextInfo& Existing : DebugTextList)
		{
			if (Existing.SrcActor.Get() == SrcActor)
			{
				Info = &Existing;
				break;
			}
		}
	}
	if (Info == nullptr)
	{
		Info = &DebugTextList.AddDefaulted_GetRef();
	}
	Info->SrcActor = SrcActor;
	Info->SrcActorOffset = Offset;
	Info->SrcActorDesiredOffset = DesiredOffset;
	Info->DebugText = DebugText;
	Info->Duration = Duration;
	Info->TextColor = TextColor;
	Info->bAbsoluteLocation = bAbsoluteLocation;
	Info->bKeepAttachedToActor = bKeepAttachedToActor;
	Info->bDrawShadow = bDrawShadow;
	Info->FontScale = FontScale;
	Info->OrigActorLocation = SrcActor->GetActorLocation();
	const UWorld* World = GetWorld();
	Info->AddedTime = World ? World->GetTimeSeconds() : 0.0;
}

void AHUD::RemoveDebugText(AActor* SrcActor, bool bLeaveDurationText)
{
	DebugTextList.RemoveAll([SrcActor, bLeaveDurationText](const FDebugTextInfo& Info) {
		// With bLeaveDurationText set, timed texts (Duration above 0) stay and only the untimed
		// ones go.
		return Info.SrcActor.Get() == SrcActor && !(bLeaveDurationText && Info.Duration > 0.f);
	});
}

void AHUD::RemoveAllDebugStrings()
{
	DebugTextList.Reset();
}

const TArray<FDebugTextInfo>& AHUD::GetDebugTextList() const
{
	// Expiry is applied on reading, so callers don't get stale entries even if nothing was added
	// lately.
	PruneDebugText();
	return DebugTextList;
}

FVector AHUD::GetDebugTextLocation(const FDebugTextInfo& Info)
{
	const AActor* Actor = Info.SrcActor.Get();
	const FVector ActorLocation = Actor ? Actor->GetActorLocation() : Info.OrigActorLocation;
	if (Info.bAbsoluteLocation)
	{
		// An attached absolute text shifts by the actor's travel since it was added: offset (100,
		// 0, 0) with an actor gone from x 10 to 15 gives x 105.
		return Info.bKeepAttachedToActor ? Info.SrcActorOffset + (ActorLocation - Info.OrigActorLocation) : Info.SrcActorOffset;
	}
	return (Info.bKeepAttachedToActor ? ActorLocation : Info.OrigActorLocation) + Info.SrcActorOffset;
}

void AHUD::PruneDebugText() const
{
	const UWorld* World = GetWorld();
	const double Now = World ? World->GetTimeSeconds() : 0.0;
	DebugTextList.RemoveAll([Now](const FDebugTextInfo& Info) {
		if (!Info.SrcActor.IsValid())
		{
			return true;
		}
		// A text with Duration 2 added at 10 goes once the time reaches 12. One with Duration 0
		// lasts only while the world time equals its AddedTime, so it survives while that clock
		// stands still.
		return Info.Duration > 0.f ? Now - Info.AddedTime >= double(Info.Duration) : Now != Info.AddedTime;
	});
}

AWorldSettings::AWorldSettings() = default;

float AWorldSettings::GetGravityZ() const
{
	// The world's own value wins over the project setting, even when it is 0, because the flag
	// decides and not the number.
	if (bGlobalGravitySet)
	{
		return GlobalGravityZ;
	}
	// Returned as it stands when there is no config.
	float DefaultGravityZ = -980.f;
	if (GConfig)
	{
		GConfig->GetFloat(TEXT("/Script/Engine.PhysicsSettings"), TEXT("DefaultGravityZ"), DefaultGravityZ, GEngineIni);
	}
	return DefaultGravityZ;
}

APlayerStart::APlayerStart()
{
	CapsuleComponent = CreateDefaultSubobject<UCapsuleComponent>(FName(TEXT("CollisionCapsule")));
	// Radius 40 and half height 92, so the capsule is 184 tall; its profile keeps it from blocking
	// anything.
	CapsuleComponent->SetCapsuleSize(40.f, 92.f, false);
	CapsuleComponent->SetCollisionProfileName(FName(TEXT("NoCollision")), false);
	SetRootComponent(CapsuleComponent);
}

void UCheatManager::InitCheatManager()
{
	ReceiveInitCheatManager();
}

APlayerController* UCheatManager::GetOuterAPlayerController() const
{
	// Null when the outer is something other than a player controller, so callers must check the
	// result as GetWorld does.
	return Cast<APlayerController>(GetOuter());
}

UWorld* UCheatManager::GetWorld() const
{
	// A cheat manager without a player (a dedicated server's console owns one) lives in its outer's world.
	const APlayerController* PC = GetOuterAPlayerController();
	if (PC)
	{
		return PC->GetWorld();
	}
	const UObject* Outer = GetOuter();
	return Outer ? Outer->GetWorld() : nullptr;
}
