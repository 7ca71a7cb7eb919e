/*
 * Ties HUD creation to the possessed pawn and its player state, which can arrive in either order.
 * BeginPlay binds to the controller and replays the current pawn through the possession handler;
 * that handler either goes straight to OnPlayerStateChanged or binds it to the character. At most
 * one character is awaited at a time, held in CharacterAwaitingPlayerState.
 */
#include "KestruneGame/UI/HUD/KestruneHUD.h"

#include "Engine/Application/SlateApplication.h"
#include "Engine/GameFramework/Pawn.h"
#include "Engine/GameFramework/PlayerController.h"
#include "Engine/GameFramework/PlayerState.h"
#include "KestruneGame/Character/GX_CharacterBase.h"

void AKestruneHUD::BeginPlay()
{
	Super::BeginPlay();
	TSharedRef<FNavigationConfig> NavigationConfig = MakeShared<FNavigationConfig>();
	NavigationConfig->bTabNavigation = false;
	NavigationConfig->bKeyNavigation = true;
	NavigationConfig->bAnalogNavigation = true;
	FSlateApplication::Get().SetNavigationConfig(NavigationConfig);
	TryInitializeHUD();
}

void AKestruneHUD::EndPlay(const EEndPlayReason::Type EndPlayReason)
{
	if (APlayerController* Controller = GetOwningPlayerController(); IsValid(Controller))
	{
		Controller->OnPossessedPawnChanged.RemoveDynamic(this, &AKestruneHUD::OnPossessedPawnChanged);
	}
	StopWaitingForPlayerState();
	Super::EndPlay(EndPlayReason);
}

void AKestruneHUD::TryInitializeHUD()
{
	APlayerController* Controller = GetOwningPlayerController();
	if (!IsValid(Controller))
	{
		return;
	}
	Controller->OnPossessedPawnChanged.AddUniqueDynamic(this, &AKestruneHUD::OnPossessedPawnChanged);
	// A pawn possessed before the binding was made would otherwise go unnoticed, so it is passed
	// through the handler with a null old pawn.
	OnPossessedPawnChanged(nullptr, Controller->GetPawn());
}

void AKestruneHUD::OnPossessedPawnChanged(APawn* OldPawn, APawn* NewPawn)
{
	// Broadcast ahead of the validity check, so listeners also hear when the pawn becomes null.
	OnNewPlayerPawnSet.Broadcast(NewPawn, OldPawn);
	// A pawn this HUD no longer follows must not initialise it when its player state turns up later.
	StopWaitingForPlayerState();
	if (!IsValid(NewPawn))
	{
		return;
	}
	if (APlayerState* State = NewPawn->GetPlayerState(); IsValid(State))
	{
		OnPlayerStateChanged(NewPawn, State);
	}
	else if (AGX_CharacterBase* Character = Cast<AGX_CharacterBase>(NewPawn))
	{
		// Only an AGX_CharacterBase offers this event; another kind of pawn without a player state
		// is not waited for.
		Character->OnPlayerStateChange.AddUniqueDynamic(this, &AKestruneHUD::OnPlayerStateChanged);
		CharacterAwaitingPlayerState = Character;
	}
}

void AKestruneHUD::OnPlayerStateChanged(APawn* Pawn, APlayerState* NewPlayerState)
{
	if (!IsValid(Pawn) || !IsValid(NewPlayerState))
	{
		return;
	}
	InitializeHUD();
	if (AGX_CharacterBase* Character = Cast<AGX_CharacterBase>(Pawn))
	{
		// Unbinding makes this a one-shot: a later player state change on the same pawn does not
		// build the HUD again. On the direct call there may be no binding to remove.
		Character->OnPlayerStateChange.RemoveDynamic(this, &AKestruneHUD::OnPlayerStateChanged);
		if (CharacterAwaitingPlayerState.Get() == Character)
		{
			CharacterAwaitingPlayerState.Reset();
		}
	}
}

void AKestruneHUD::StopWaitingForPlayerState()
{
	if (AGX_CharacterBase* Character = CharacterAwaitingPlayerState.Get())
	{
		Character->OnPlayerStateChange.RemoveDynamic(this, &AKestruneHUD::OnPlayerStateChanged);
	}
	CharacterAwaitingPlayerState.Reset();
}
