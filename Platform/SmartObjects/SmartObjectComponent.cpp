#include "SmartObjects/SmartObjectComponent.h"

#include "Engine/World/World.h"
#include "SmartObjects/SmartObjectDefinition.h"
#include "SmartObjects/SmartObjectSubsystem.h"

void USmartObjectComponent::SetDefinition(USmartObjectDefinition* Definition)
{
	DefinitionAsset = Definition;
	if (IsRegistered() && !RegisteredHandle.IsValid())
	{
		RegisterToSubsystem();
	}
}

void USmartObjectComponent::OnRegister()
{
	Super::OnRegister();
	RegisterToSubsystem();
}

void USmartObjectComponent::OnUnregister()
{
	UnregisterFromSubsystem();
	Super::OnUnregister();
}

void USmartObjectComponent::EndPlay(const EEndPlayReason::Type EndPlayReason)
{
	// Out of play the object offers nothing: the slots' users are told now, before a subclass's end of
	// play takes down what it made for them.
	UnregisterFromSubsystem();
	Super::EndPlay(EndPlayReason);
}

void USmartObjectComponent::RegisterToSubsystem()
{
	UWorld* World = GetWorld();
	if (RegisteredHandle.IsValid() || !DefinitionAsset || !World || !World->IsGameWorld())
	{
		return;
	}
	if (USmartObjectSubsystem* Subsystem = USmartObjectSubsystem::GetCurrent(World))
	{
		Subsystem->RegisterSmartObject(this);
	}
}

void USmartObjectComponent::UnregisterFromSubsystem()
{
	if (!RegisteredHandle.IsValid())
	{
		return;
	}
	if (USmartObjectSubsystem* Subsystem = USmartObjectSubsystem::GetCurrent(GetWorld()))
	{
		Subsystem->UnregisterSmartObject(this);
	}
	RegisteredHandle.Invalidate();
}
