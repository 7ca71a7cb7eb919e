// UKestruneAISubsystem: loads, once per game instance, the two classes the AI settings name (the
// game-mode navigation component and the default path follower). The loads are asynchronous: the
// getters answer null until they have finished, and null for good when a setting is empty, does not
// load or names a class of the wrong type.
//
// Game thread.
#pragma once

#include "Core/Containers/Array.h"
#include "Core/Templates/SharedPointer.h"
#include "Engine/Subsystems/GameInstanceSubsystem.h"
#include "Object/UObject/SubclassOf.h"

class FStreamableHandle;
class UKestruneSkarnNavigation;
class UKestrunePathFollower;

class UKestruneAISubsystem : public UGameInstanceSubsystem
{
	KCLASS(UKestruneAISubsystem, UGameInstanceSubsystem)

public:
	UKestruneAISubsystem() = default;

	void Initialize(FSubsystemCollectionBase& Collection) override;

	TSubclassOf<UKestrunePathFollower> GetDefaultedPathFollower() const { return PathFollowerClass; }
	TSubclassOf<UKestruneSkarnNavigation> GetSkarnNavigation() const { return SkarnNavigationClass; }

private:
	void LoadPathFollowerClass();
	void LoadSkarnNavigation();
	void OnPathFollowerLoaded();
	void OnSkarnNavigationLoaded();

	TSubclassOf<UKestruneSkarnNavigation> SkarnNavigationClass;
	TSubclassOf<UKestrunePathFollower> PathFollowerClass;
	// One per load request, kept so that the loads stay alive.
	TArray<TSharedPtr<FStreamableHandle>> StreamableHandles;
};
