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
	PlayerOwner = Cast<APlayerController>(GetOwner());
}

AWorldSettings::AWorldSettings() = default;

float AWorldSettings::GetGravityZ() const
{
	if (bGlobalGravitySet)
	{
		return GlobalGravityZ;
	}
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
	return Cast<APlayerController>(GetOuter());
}

UWorld* UCheatManager::GetWorld() const
{
	const APlayerController* PC = GetOuterAPlayerController();
	return PC ? PC->GetWorld() : nullptr;
}
