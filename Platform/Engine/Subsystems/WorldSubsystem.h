// World subsystems: created for every world whose type they support (Game, Editor and PIE by
// default), initialised when the world initialises, told when the world begins play, and
// deinitialised when it is cleaned up. UTickableWorldSubsystem adds a per-frame Tick, driven by the
// world's tick once the subsystem is initialised.
#pragma once

#include "Engine/Engine/EngineTypes.h"
#include "Engine/Engine/TickableGameObject.h"
#include "Engine/Subsystems/Subsystem.h"

class UWorld;

class UWorldSubsystem : public USubsystem
{
	KCLASS(UWorldSubsystem, USubsystem, KCLASS_FLAGS(CLASS_Abstract))

public:
	UWorldSubsystem() = default;

	// The world this subsystem belongs to.
	UWorld* GetWorld() const override;
	UWorld& GetWorldRef() const;

	// Answers DoesSupportWorldType for the outer world's type.
	bool ShouldCreateSubsystem(UObject* Outer) const override;
	// Called after every subsystem of the world has been initialised.
	virtual void PostInitialize() {}
	// Called when the world begins play, after its actors have.
	virtual void OnWorldBeginPlay(UWorld& InWorld) {}

protected:
	virtual bool DoesSupportWorldType(const EWorldType::Type WorldType) const;
};

class UTickableWorldSubsystem : public UWorldSubsystem, public FTickableGameObject
{
	KCLASS(UTickableWorldSubsystem, UWorldSubsystem, KCLASS_FLAGS(CLASS_Abstract))

public:
	UTickableWorldSubsystem() = default;

	void Initialize(FSubsystemCollectionBase& Collection) override;
	void Deinitialize() override;

	// Ticks between Initialize and Deinitialize, while the world is not tearing down.
	void Tick(float DeltaTime) override {}
	ETickableTickType GetTickableTickType() const override;
	bool IsTickable() const override;
	UWorld* GetTickableGameObjectWorld() const override;

	bool IsTickableInitialized() const { return bTickableInitialized; }

private:
	bool bTickableInitialized = false;
};
