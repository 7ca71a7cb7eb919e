// UWalkComponentDataAsset: the walk settings of a character kind: the move action the walk component
// binds, and the stamina settings it keeps for other systems.
#pragma once

#include "GameplayTags/Tags/GameplayTagContainer.h"
#include "KestruneGame/Character/CharacterComponentDataAsset.h"
#include "Object/UObject/SubclassOf.h"

class UGameplayEffect;
class UInputAction;

class UWalkComponentDataAsset : public UCharacterComponentDataAsset
{
	KCLASS_DECLARE(UWalkComponentDataAsset, UCharacterComponentDataAsset)

public:
	UWalkComponentDataAsset() = default;

	UInputAction* InputActionMove = nullptr;
	TSubclassOf<UGameplayEffect> LowStaminaGE;
	float RunSpeedPercentageAt0Stamina = 0.15f;
	FGameplayTag MoveSpeedTag;
};
