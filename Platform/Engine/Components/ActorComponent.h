// UActorComponent: a piece of behaviour owned by an actor, with registration, activation,
// initialisation, begin/end play and its own tick function.
//
// Life of a component: created (CreateDefaultSubobject in the owner's constructor, or NewObject
// with the actor as outer and then RegisterComponent) -> OnRegister -> InitializeComponent (when
// bWantsInitializeComponent) -> BeginPlay (with its owner, or at once when the owner already plays)
// -> ticks -> EndPlay -> UninitializeComponent -> OnUnregister.
// Leaves out: replication (a later net layer adds it), editor ticking and component asset
// user data.
//
// Game thread only.
#pragma once

#include "Core/Containers/Array.h"
#include "Core/CoreTypes.h"
#include "Core/String/Name.h"
#include "Engine/Engine/EngineTypes.h"
#include "Engine/Engine/TickFunction.h"
#include "Object/UObject/Object.h"

class AActor;
class UActorComponent;
class UWorld;

struct FActorComponentTickFunction : public FTickFunction
{
	UActorComponent* Target = nullptr;

	void ExecuteTick(float DeltaTime, ELevelTick TickType) override;
	FString DiagnosticMessage() const override;
	// Components tick after their owning actor in the same group.
	const FTickFunction* GetImplicitPrerequisite() const override;
};

class UActorComponent : public UObject
{
	KCLASS(UActorComponent, UObject)

public:
	UActorComponent();

	// Tick settings: bCanEverTick must be set in the constructor for the component to tick at all.
	FActorComponentTickFunction PrimaryComponentTick;

	TArray<FName> ComponentTags;

	// Activated automatically when registered.
	bool bAutoActivate = false;
	// InitializeComponent/UninitializeComponent are called only when this is set.
	bool bWantsInitializeComponent = false;

	AActor* GetOwner() const;
	template <class T>
	T* GetOwner() const
	{
		return Cast<T>(GetOwner());
	}
	UWorld* GetWorld() const override;
	void PostInitProperties() override;
	// A component collected without DestroyComponent leaves its owner's list and its tick schedule.
	void BeginDestroy() override;

	// Adds the component to its owner's world: OnRegister, activation, and, when the owner already
	// plays, initialisation, tick registration and BeginPlay.
	void RegisterComponent();
	void RegisterComponentWithWorld(UWorld* InWorld);
	void UnregisterComponent();
	bool IsRegistered() const { return bRegistered; }
	// Ends play and removes the component from its owner; it becomes garbage.
	virtual void DestroyComponent(bool bPromoteChildren = false);
	bool IsBeingDestroyed() const { return bIsBeingDestroyed; }

	virtual void Activate(bool bReset = false);
	virtual void Deactivate();
	void SetActive(bool bNewActive, bool bReset = false);
	void ToggleActive();
	bool IsActive() const { return bIsActive; }
	void SetAutoActivate(bool bNewAutoActivate) { bAutoActivate = bNewAutoActivate; }

	virtual void InitializeComponent();
	virtual void UninitializeComponent();
	bool HasBeenInitialized() const { return bHasBeenInitialized; }

	virtual void BeginPlay();
	virtual void EndPlay(const EEndPlayReason::Type EndPlayReason);
	bool HasBegunPlay() const { return bHasBegunPlay; }

	virtual void TickComponent(float DeltaTime, ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction);

	void SetComponentTickEnabled(bool bEnabled);
	bool IsComponentTickEnabled() const;
	void SetComponentTickInterval(float TickInterval);
	float GetComponentTickInterval() const { return PrimaryComponentTick.TickInterval; }
	void SetTickGroup(ETickingGroup NewTickGroup) { PrimaryComponentTick.TickGroup = NewTickGroup; }
	void AddTickPrerequisiteActor(AActor* PrerequisiteActor);
	void AddTickPrerequisiteComponent(UActorComponent* PrerequisiteComponent);

	// Registers (or unregisters) the tick function with the owner's world.
	virtual void RegisterComponentTickFunctions(bool bRegister);

	// Rendering stand-in: every change that a renderer would have to pick up marks the render state
	// dirty; nothing is drawn, the marks are counted for the code and tests that follow them.
	void MarkRenderStateDirty() { ++RenderStateDirtyCount; }
	int32 GetRenderStateDirtyCount() const { return RenderStateDirtyCount; }

	bool ComponentHasTag(FName Tag) const;
	ENetMode GetNetMode() const;
	bool GetIsReplicated() const { return bReplicates; }
	void SetIsReplicated(bool bShouldReplicate) { bReplicates = bShouldReplicate; }
	// Objects (outer: this component) replicated with the owning actor while this component replicates.
	void AddReplicatedSubObject(UObject* SubObject) { if (SubObject) { ReplicatedSubObjects.AddUnique(SubObject); } }
	void RemoveReplicatedSubObject(UObject* SubObject) { ReplicatedSubObjects.Remove(SubObject); }
	bool IsReplicatedSubObjectRegistered(const UObject* SubObject) const
	{
		return ReplicatedSubObjects.Contains(TWeakObjectPtr<UObject>(const_cast<UObject*>(SubObject)));
	}
	const TArray<TWeakObjectPtr<UObject>>& GetReplicatedSubObjects() const { return ReplicatedSubObjects; }
	bool IsSupportedForNetworking() const override { return true; }

	// Engine-internal steps, driven by the owning actor.
	void BeginPlayFromOwner();
	void EndPlayFromOwner(EEndPlayReason::Type EndPlayReason);

protected:
	virtual void OnRegister();
	virtual void OnUnregister();
	// Called once the component and its owner are torn down for good.
	virtual void OnComponentDestroyed(bool bDestroyingHierarchy);

	bool bReplicates = false;

private:
	friend class AActor;

	TArray<TWeakObjectPtr<UObject>> ReplicatedSubObjects;

	AActor* FindOwnerFromOuter() const;

	int32 RenderStateDirtyCount = 0;
	bool bRegistered = false;
	bool bIsActive = false;
	bool bHasBeenInitialized = false;
	bool bHasBegunPlay = false;
	bool bIsBeingDestroyed = false;
	UWorld* RegisteredWorld = nullptr;
};
