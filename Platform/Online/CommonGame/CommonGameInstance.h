// UCommonGameInstance: a game instance whose local players get their UI from the UI manager and
// whose system messages (UCommonUserSubsystem) reach HandleSystemMessage.
#pragma once

#include "Core/String/Text.h"
#include "Engine/Engine/GameInstance.h"
#include "GameplayTags/Tags/GameplayTagContainer.h"

class UCommonGameInstance : public UGameInstance
{
	KCLASS(UCommonGameInstance, UGameInstance)

public:
	UCommonGameInstance() = default;

	void Init() override;
	int32 AddLocalPlayer(ULocalPlayer* NewPlayer, int32 ControllerId) override;
	bool RemoveLocalPlayer(ULocalPlayer* ExistingPlayer) override;

	// A message for the player: logged here (headless); games show it.
	virtual void HandleSystemMessage(FGameplayTag MessageType, FText Title, FText Message);
};
