// UKestruneSkarnNavigation: the game-mode component that runs the grid navigation of a world. When play
// begins it creates the world's grid system controller and makes sure a game world on the server has
// its navigation world subsystem (UKestruneSkarnNavigationSubsystem::CreateForWorld); every frame it
// ticks the controller and then the subsystem, which hands finished workers back. Its debug page shows
// the worker counts and the grid counts of every navigation asset, and its buttons set the
// SkarnNavigationDebug switches.
//
// Game thread only.
#pragma once

#include "Core/Containers/Array.h"
#include "Core/CoreTypes.h"
#include "Engine/Components/ActorComponent.h"
#include "KestruneGame/DebugSystem/KestruneDebugMenu.h"
#include "Object/UObject/WeakObjectPtr.h"

class UKestruneNavGridSystemController;
class UKestruneNavigationComponent;
class UKestruneSkarnNavigationSubsystem;

class UKestruneSkarnNavigation : public UActorComponent, public IKestruneDebugMenu
{
	KCLASS(UKestruneSkarnNavigation, UActorComponent, KCLASS_META("BlueprintSpawnableComponent", ""), KCLASS_META("ClassGroupNames", "Custom"))

public:
	UKestruneSkarnNavigation();
	~UKestruneSkarnNavigation() override;

	void BeginPlay() override;
	void EndPlay(const EEndPlayReason::Type EndPlayReason) override;
	void TickComponent(float DeltaTime, ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction) override;

	// Null before BeginPlay and after EndPlay.
	UKestruneNavGridSystemController* GetNavGridSystemController() const { return NavGridSystemController; }
	UKestruneSkarnNavigationSubsystem* GetNavigationSubsystem() const;
	void UpdateNavGridSystemController(float DeltaTime) const;

	// IKestruneDebugMenu.
	FDebugData GetDebugData() override;
	void OnDebugMenuButtonPressed(FDebugButtonData& Button) override;

	// The navigation components of the characters registered with the world grid controllers, as the
	// "Force All Movement As Blocked" and "Teleport" buttons visit them: each valid controller's valid
	// characters that carry one (a character registered with two controllers is visited once).
	TArray<UKestruneNavigationComponent*> GetRegisteredNavigationComponents() const;

private:
	UKestruneNavGridSystemController* NavGridSystemController = nullptr;
	TWeakObjectPtr<UKestruneSkarnNavigationSubsystem> NavigationSubsystem;
};
