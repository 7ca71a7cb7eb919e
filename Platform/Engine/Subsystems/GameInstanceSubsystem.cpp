/*
 * Finds a subsystem's game instance through its outer chain and reaches the world through that
 * instance, or null without one.
 */
#include "Engine/Subsystems/GameInstanceSubsystem.h"

#include "Engine/Engine/GameInstance.h"

UGameInstance* UGameInstanceSubsystem::GetGameInstance() const
{
	return GetTypedOuter<UGameInstance>();
}

UWorld* UGameInstanceSubsystem::GetWorld() const
{
	const UGameInstance* GameInstance = GetGameInstance();
	return GameInstance ? GameInstance->GetWorld() : nullptr;
}
