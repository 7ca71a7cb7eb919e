// The modular actors: receivers of the component manager from PreInitializeComponents to EndPlay.
#include "Engine/GameFramework/GameFrameworkComponent.h"
#include "Engine/GameFramework/GameFrameworkComponentManager.h"
#include "Engine/GameFramework/ModularCharacter.h"
#include "Engine/GameFramework/ModularGameMode.h"
#include "Engine/GameFramework/ModularGameState.h"
#include "Engine/GameFramework/ModularPlayerController.h"
#include "Engine/GameFramework/ModularPlayerState.h"

// These are only starting values; a subclass constructor runs afterwards and can replace them.
AModularGameModeBase::AModularGameModeBase()
{
	GameStateClass = AModularGameStateBase::StaticClass();
	PlayerControllerClass = AModularPlayerController::StaticClass();
	PlayerStateClass = AModularPlayerState::StaticClass();
	DefaultPawnClass = AModularPawn::StaticClass();
}

AModularGameMode::AModularGameMode()
{
	// The game state must be the AGameState variant here, because AModularGameStateBase has no
	// MatchState and no HandleMatchHasStarted to pass on to components.
	GameStateClass = AModularGameState::StaticClass();
	PlayerControllerClass = AModularPlayerController::StaticClass();
	PlayerStateClass = AModularPlayerState::StaticClass();
	DefaultPawnClass = AModularPawn::StaticClass();
}

// Defines the three lifecycle overrides for one class. The receivers have different parents, so
// Super in each expansion means that class's own parent. The order is part of the contract:
// registration follows the parent's PreInitializeComponents, the ready event goes out before the
// parent's BeginPlay, and removal comes before the parent's EndPlay, while the actor has not yet
// run its own teardown.
#define KESTRUNE_MODULAR_RECEIVER(ClassName)                                                            \
	void ClassName::PreInitializeComponents()                                                          \
	{                                                                                                  \
		Super::PreInitializeComponents();                                                              \
		UGameFrameworkComponentManager::AddGameFrameworkComponentReceiver(this);                       \
	}                                                                                                  \
	void ClassName::BeginPlay()                                                                        \
	{                                                                                                  \
		UGameFrameworkComponentManager::SendGameFrameworkComponentExtensionEvent(                      \
			this, UGameFrameworkComponentManager::NAME_GameActorReady);                                \
		Super::BeginPlay();                                                                            \
	}                                                                                                  \
	void ClassName::EndPlay(const EEndPlayReason::Type EndPlayReason)                                  \
	{                                                                                                  \
		UGameFrameworkComponentManager::RemoveGameFrameworkComponentReceiver(this);                    \
		Super::EndPlay(EndPlayReason);                                                                 \
	}

// Each class named here must declare all three overrides in its header. AModularCharacter needs
// its own entry because it derives from ACharacter, not from AModularPawn.
KESTRUNE_MODULAR_RECEIVER(AModularGameStateBase)
KESTRUNE_MODULAR_RECEIVER(AModularGameState)
KESTRUNE_MODULAR_RECEIVER(AModularPlayerState)
KESTRUNE_MODULAR_RECEIVER(AModularPlayerController)
KESTRUNE_MODULAR_RECEIVER(AModularPawn)
KESTRUNE_MODULAR_RECEIVER(AModularCharacter)

#undef KESTRUNE_MODULAR_RECEIVER

void AModularGameState::HandleMatchHasStarted()
{
	Super::HandleMatchHasStarted();
	// The components are gathered into a local array, so a handler that adds another component
	// does not change this loop, and the new one is not told by this call.
	TArray<UGameStateComponent*> Components;
	GetComponents(Components);
	for (UGameStateComponent* Component : Components)
	{
		Component->HandleMatchHasStarted();
	}
}

// Copies from this player state into the one passed in. Components are paired between the two
// actors, and a component without a counterpart is skipped; none is created on the target.
void AModularPlayerState::CopyProperties(APlayerState* PlayerState)
{
	Super::CopyProperties(PlayerState);
	// The parent call above runs even for null; this check guards only the component copy, which
	// reads from the target.
	if (!PlayerState)
	{
		return;
	}
	TArray<UPlayerStateComponent*> Source;
	GetComponents(Source);
	TArray<UPlayerStateComponent*> Target;
	PlayerState->GetComponents(Target);
	for (UPlayerStateComponent* SourceComponent : Source)
	{
		for (UPlayerStateComponent* TargetComponent : Target)
		{
			// Class and name must both match. The name tells apart two components of the same
			// class, and the exact class test means a subclass instance does not pair with its
			// parent class, even under the same name.
			if (TargetComponent->GetClass() == SourceComponent->GetClass() && TargetComponent->GetFName() == SourceComponent->GetFName())
			{
				SourceComponent->CopyProperties(TargetComponent);
				// The first match ends the search, so a source component writes to at most one
				// target.
				break;
			}
		}
	}
}

#include "Engine/GameFramework/CheatManager.h"
#include "Engine/GameFramework/GameFrameworkClasses.h"
#include "Engine/GameFramework/GameSession.h"
#include "Engine/GameFramework/GameUserSettings.h"
#include "Engine/GameFramework/GameViewportClient.h"
#include "Engine/GameFramework/HUD.h"
#include "Engine/GameFramework/LocalPlayer.h"
#include "Engine/Camera/CameraComponent.h"
#include "Engine/Camera/PlayerCameraManager.h"
#include "Engine/GameFramework/CameraActor.h"
#include "Engine/GameFramework/PlayerStart.h"
#include "Engine/GameFramework/SpectatorPawn.h"
#include "Engine/GameFramework/WorldSettings.h"
#include "Engine/GameFramework/DefaultPawn.h"
#include "Engine/GameFramework/FloatingPawnMovement.h"
#include "Engine/GameFramework/Volume.h"
#include "Engine/Components/BrushComponent.h"

void RegisterGameFrameworkClasses()
{
	// The static local runs the lambda on the first call only; later calls find it initialised and
	// do nothing. The language also makes this initialisation happen once if several threads
	// arrive together.
	static const bool bRegistered = []()
	{
		// The returned classes are discarded, as the calls are made for their effect alone. A
		// class left out of this list is not touched by this function.
		AGameModeBase::StaticClass();
		AGameMode::StaticClass();
		AModularGameModeBase::StaticClass();
		AModularGameMode::StaticClass();
		AGameStateBase::StaticClass();
		AGameState::StaticClass();
		AModularGameStateBase::StaticClass();
		AModularGameState::StaticClass();
		APlayerController::StaticClass();
		AModularPlayerController::StaticClass();
		APlayerState::StaticClass();
		AModularPlayerState::StaticClass();
		APawn::StaticClass();
		AModularPawn::StaticClass();
		ACharacter::StaticClass();
		AModularCharacter::StaticClass();
		ADefaultPawn::StaticClass();
		UFloatingPawnMovement::StaticClass();
		ASpectatorPawn::StaticClass();
		AHUD::StaticClass();
		APlayerCameraManager::StaticClass();
		ACameraActor::StaticClass();
		UCameraComponent::StaticClass();
		AWorldSettings::StaticClass();
		AGameSession::StaticClass();
		APlayerStart::StaticClass();
		ABrush::StaticClass();
		AVolume::StaticClass();
		UBrushComponent::StaticClass();
		UCheatManager::StaticClass();
		ULocalPlayer::StaticClass();
		UGameFrameworkComponent::StaticClass();
		UGameStateComponent::StaticClass();
		UPlayerStateComponent::StaticClass();
		UPawnComponent::StaticClass();
		UControllerComponent::StaticClass();
		UGameFrameworkComponentManager::StaticClass();
		UCharacterMovementComponent::StaticClass();
		UGameUserSettings::StaticClass();
		UGameViewportClient::StaticClass();
		// The value carries no result; it only gives the static something to be initialised with.
		return true;
	}();
	(void)bRegistered;
}
