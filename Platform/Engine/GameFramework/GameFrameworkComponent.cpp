/*
 * Resolves a framework component's surroundings from its owner on each call and caches nothing.
 * World-level lookups go through GetWorld, while the others cast GetOwner to the expected actor
 * class and ask it for its pawn, controller or player state. A missing world or an owner of
 * another class gives null, which the templated getters in the header pass on through Cast.
 */
#include "Engine/GameFramework/GameFrameworkComponent.h"

#include "Engine/Engine/GameInstance.h"
#include "Engine/GameFramework/Controller.h"
#include "Engine/GameFramework/GameModeBase.h"
#include "Engine/GameFramework/GameStateBase.h"
#include "Engine/GameFramework/Pawn.h"
#include "Engine/GameFramework/PlayerState.h"
#include "Engine/World/World.h"

UGameFrameworkComponent::UGameFrameworkComponent()
{
	SetIsReplicated(true);
}

UGameInstance* UGameFrameworkComponent::GetGameInstance() const
{
	const UWorld* World = GetWorld();
	return World ? World->GetGameInstance() : nullptr;
}

bool UGameFrameworkComponent::HasAuthority() const
{
	const AActor* Owner = GetOwner();
	return Owner && Owner->HasAuthority();
}

FTimerManager& UGameFrameworkComponent::GetWorldTimerManager() const
{
	// Returns a reference, so it has no null fallback like the getters around it: call it only
	// while the component has an owner.
	return GetOwner()->GetWorldTimerManager();
}

AGameModeBase* UGameStateComponent::GetAuthGameModeBase() const
{
	const UWorld* World = GetWorld();
	return World ? World->GetAuthGameMode() : nullptr;
}

APawn* UPlayerStateComponent::GetPawnBase() const
{
	const APlayerState* State = Cast<APlayerState>(GetOwner());
	return State ? State->GetPawn() : nullptr;
}

AController* UPawnComponent::GetControllerBase() const
{
	const APawn* Pawn = Cast<APawn>(GetOwner());
	return Pawn ? Pawn->GetController() : nullptr;
}

APlayerState* UPawnComponent::GetPlayerStateBase() const
{
	const APawn* Pawn = Cast<APawn>(GetOwner());
	return Pawn ? Pawn->GetPlayerState() : nullptr;
}

APawn* UControllerComponent::GetPawnBase() const
{
	const AController* Controller = Cast<AController>(GetOwner());
	return Controller ? Controller->GetPawn() : nullptr;
}

bool UControllerComponent::IsLocalController() const
{
	const AController* Controller = Cast<AController>(GetOwner());
	return Controller && Controller->IsLocalController();
}
