// ULocalPlayer: a player on this machine, owned by the game instance. It logs into each world the
// instance plays in (SpawnPlayActor) and is told of its controller (ReceivedPlayerController). Its
// local-player subsystems are created when it is added to the game instance (PlayerAdded) and go
// when it is removed (PlayerRemoved).
// Game thread only.
#pragma once

#include "Core/CoreTypes.h"
#include "Core/String/String.h"
#include "Engine/GameFramework/OnlineReplStructs.h"
#include "Engine/GameFramework/Player.h"
#include "Engine/Subsystems/LocalPlayerSubsystem.h"
#include "Engine/Subsystems/SubsystemCollection.h"

class UGameInstance;
class UWorld;

class ULocalPlayer : public UPlayer
{
	KCLASS(ULocalPlayer, UPlayer)

public:
	ULocalPlayer() = default;

	UGameInstance* GetGameInstance() const;
	UWorld* GetWorld() const override;

	int32 GetControllerId() const { return ControllerId; }
	void SetControllerId(int32 NewControllerId) { ControllerId = NewControllerId; }
	// A stable id for login ("Local_<controller id>" unless set).
	FUniqueNetIdRepl GetPreferredUniqueNetId() const;
	void SetCachedUniqueNetId(const FUniqueNetIdRepl& NewId) { CachedUniqueNetId = NewId; }
	FString GetNickname() const;

	// Called by the game instance once the player is added / before it is removed.
	virtual void PlayerAdded(int32 InControllerId);
	virtual void PlayerRemoved();

	template <class T>
	T* GetSubsystem() const
	{
		return SubsystemCollection.GetSubsystem<T>();
	}
	USubsystem* GetSubsystemBase(UClass* SubsystemClass) const { return SubsystemCollection.GetSubsystemInternal(SubsystemClass); }

	// Logs the player into InWorld through its game mode; false with OutError filled when refused.
	virtual bool SpawnPlayActor(const FString& URL, FString& OutError, UWorld* InWorld);
	// The controller now owns this player.
	virtual void ReceivedPlayerController(APlayerController* NewController) {}

private:
	int32 ControllerId = 0;
	FUniqueNetIdRepl CachedUniqueNetId;
	FSubsystemCollection<ULocalPlayerSubsystem> SubsystemCollection;
};
