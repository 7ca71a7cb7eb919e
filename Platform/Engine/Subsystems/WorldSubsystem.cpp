/*
 * Ties world subsystems to the world in their outer chain and decides which world types get them.
 * The tickable variant opens a gate in Initialize and closes it in Deinitialize, and IsTickable
 * combines that gate with the object's validity and the world's teardown flag. An override of
 * Initialize must therefore call Super, or the subsystem does not tick.
 */
#include "Engine/Subsystems/WorldSubsystem.h"

#include "Core/Misc/AssertionMacros.h"
#include "Engine/Subsystems/SubsystemCollection.h"
#include "Engine/World/World.h"

UWorld* UWorldSubsystem::GetWorld() const
{
	return GetTypedOuter<UWorld>();
}

UWorld& UWorldSubsystem::GetWorldRef() const
{
	UWorld* World = GetWorld();
	check(World);
	return *World;
}

bool UWorldSubsystem::ShouldCreateSubsystem(UObject* Outer) const
{
	const UWorld* World = Cast<UWorld>(Outer);
	return World && DoesSupportWorldType(World->WorldType);
}

bool UWorldSubsystem::DoesSupportWorldType(const EWorldType::Type WorldType) const
{
	return WorldType == EWorldType::Game || WorldType == EWorldType::Editor || WorldType == EWorldType::PIE;
}

void UTickableWorldSubsystem::Initialize(FSubsystemCollectionBase& Collection)
{
	Super::Initialize(Collection);
	bTickableInitialized = true;
}

void UTickableWorldSubsystem::Deinitialize()
{
	bTickableInitialized = false;
	Super::Deinitialize();
}

ETickableTickType UTickableWorldSubsystem::GetTickableTickType() const
{
	// The class default object must not tick; for real instances Conditional leaves the decision
	// to IsTickable.
	return IsTemplate() ? ETickableTickType::Never : ETickableTickType::Conditional;
}

bool UTickableWorldSubsystem::IsTickable() const
{
	const UWorld* World = GetWorld();
	return bTickableInitialized && IsValid(this) && World && !World->bIsTearingDown;
}

UWorld* UTickableWorldSubsystem::GetTickableGameObjectWorld() const
{
	return GetWorld();
}
