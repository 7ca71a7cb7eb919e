// Components of the modular game framework: UGameFrameworkComponent (the base), and the bases of
// components that live on a game state, a player state, a pawn or a controller, with typed access
// to their owner.
#pragma once

#include "Engine/Components/ActorComponent.h"

class AGameModeBase;
class AGameStateBase;
class AController;
class FTimerManager;
class UGameInstance;
class APawn;
class APlayerState;

class UGameFrameworkComponent : public UActorComponent
{
	KCLASS(UGameFrameworkComponent, UActorComponent)

public:
	UGameFrameworkComponent();

	UGameInstance* GetGameInstance() const;
	template <class T>
	T* GetGameInstance() const
	{
		return Cast<T>(GetGameInstance());
	}
	bool HasAuthority() const;
	FTimerManager& GetWorldTimerManager() const;
};

class UGameStateComponent : public UGameFrameworkComponent
{
	KCLASS(UGameStateComponent, UGameFrameworkComponent)

public:
	UGameStateComponent() = default;

	template <class T = AGameStateBase>
	T* GetGameState() const
	{
		return Cast<T>(GetOwner());
	}
	template <class T = AGameStateBase>
	T* GetGameStateChecked() const
	{
		return CastChecked<T>(GetOwner());
	}
	// The world's game mode (server only; null on clients).
	template <class T = AGameModeBase>
	T* GetGameMode() const
	{
		return Cast<T>(GetAuthGameModeBase());
	}
	// The game mode of the world told this component that the match started.
	virtual void HandleMatchHasStarted() {}

private:
	AGameModeBase* GetAuthGameModeBase() const;
};

class UPlayerStateComponent : public UGameFrameworkComponent
{
	KCLASS(UPlayerStateComponent, UGameFrameworkComponent)

public:
	UPlayerStateComponent() = default;

	template <class T = APlayerState>
	T* GetPlayerState() const
	{
		return Cast<T>(GetOwner());
	}
	template <class T = APawn>
	T* GetPawn() const
	{
		return Cast<T>(GetPawnBase());
	}
	// Copies what travels with the player (seamless travel, reconnection).
	virtual void CopyProperties(UPlayerStateComponent* TargetPlayerStateComponent) {}

private:
	APawn* GetPawnBase() const;
};

class UPawnComponent : public UGameFrameworkComponent
{
	KCLASS(UPawnComponent, UGameFrameworkComponent)

public:
	UPawnComponent() = default;

	template <class T = APawn>
	T* GetPawn() const
	{
		return Cast<T>(GetOwner());
	}
	template <class T = AController>
	T* GetController() const
	{
		return Cast<T>(GetControllerBase());
	}
	template <class T = APlayerState>
	T* GetPlayerState() const
	{
		return Cast<T>(GetPlayerStateBase());
	}

private:
	AController* GetControllerBase() const;
	APlayerState* GetPlayerStateBase() const;
};

class UControllerComponent : public UGameFrameworkComponent
{
	KCLASS(UControllerComponent, UGameFrameworkComponent)

public:
	UControllerComponent() = default;

	template <class T = AController>
	T* GetController() const
	{
		return Cast<T>(GetOwner());
	}
	template <class T = APawn>
	T* GetPawn() const
	{
		return Cast<T>(GetPawnBase());
	}
	bool IsLocalController() const;

private:
	APawn* GetPawnBase() const;
};
