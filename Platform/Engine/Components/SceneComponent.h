// USceneComponent: a component with a transform relative to its attach parent (or to the world
// when it has none), and a tree of attached children whose world transforms follow it.
// A transform change calls OnUpdateTransform on the component and every descendant, which is where
// derived components (collision bodies) follow the move, and then raises each one's TransformUpdated
// event for outside listeners (once the component and its descendants all have their new transforms).
// Leaves out: sockets (a socket name is kept but resolves to the parent's own transform),
// absolute location/rotation/scale flags, mobility (kept by primitive components) and bounds.
//
// Game thread only.
#pragma once

#include "Engine/Components/ActorComponent.h"
#include "Core/Containers/Array.h"
#include "Core/Delegates/Delegate.h"
#include "Core/Math/Quat.h"
#include "Core/Math/Rotator.h"
#include "Core/Math/Transform.h"
#include "Core/Math/Vector.h"
#include "Core/HAL/PlatformMisc.h"
#include "Engine/Engine/EngineTypes.h"

struct FHitResult;
class USceneComponent;

// The component whose world transform was recomputed, how (PropagateFromParent when a parent moved) and
// whether it teleported.
DECLARE_EVENT_ThreeParams(USceneComponent, FTransformUpdated, USceneComponent* /*UpdatedComponent*/,
	EUpdateTransformFlags /*UpdateTransformFlags*/, ETeleportType /*Teleport*/);

class USceneComponent : public UActorComponent
{
	KCLASS(USceneComponent, UActorComponent)

public:
	USceneComponent();

	// Relative transform (to the attach parent, or the world without one).
	FVector GetRelativeLocation() const { return RelativeLocation; }
	FRotator GetRelativeRotation() const { return RelativeRotation; }
	FVector GetRelativeScale3D() const { return RelativeScale3D; }
	FTransform GetRelativeTransform() const;
	void SetRelativeLocation(const FVector& NewLocation, bool bSweep = false, FHitResult* OutSweepHitResult = nullptr,
		ETeleportType Teleport = ETeleportType::None);
	void SetRelativeRotation(const FRotator& NewRotation, bool bSweep = false, FHitResult* OutSweepHitResult = nullptr,
		ETeleportType Teleport = ETeleportType::None);
	void SetRelativeLocationAndRotation(const FVector& NewLocation, const FRotator& NewRotation, bool bSweep = false,
		FHitResult* OutSweepHitResult = nullptr, ETeleportType Teleport = ETeleportType::None);
	void SetRelativeScale3D(const FVector& NewScale3D);
	void SetRelativeTransform(const FTransform& NewTransform, bool bSweep = false, FHitResult* OutSweepHitResult = nullptr,
		ETeleportType Teleport = ETeleportType::None);
	void AddRelativeLocation(const FVector& DeltaLocation, bool bSweep = false, FHitResult* OutSweepHitResult = nullptr,
		ETeleportType Teleport = ETeleportType::None);

	// World transform.
	const FTransform& GetComponentTransform() const { return ComponentToWorld; }
	// Starts loading the cache lines that IsValid and the world transform's getters read. A hint only:
	// nothing is read.
	void PrefetchComponentTransform() const
	{
		FPlatformMisc::Prefetch(this);
		FPlatformMisc::Prefetch(&ComponentToWorld);
		FPlatformMisc::Prefetch(reinterpret_cast<const char*>(&ComponentToWorld + 1) - 1);
	}
	const FTransform& GetComponentToWorld() const { return ComponentToWorld; }
	FVector GetComponentLocation() const;
	FRotator GetComponentRotation() const;
	FQuat GetComponentQuat() const;
	FVector GetComponentScale() const;
	FVector GetForwardVector() const;
	FVector GetRightVector() const;
	FVector GetUpVector() const;
	void SetWorldLocation(const FVector& NewLocation, bool bSweep = false, FHitResult* OutSweepHitResult = nullptr,
		ETeleportType Teleport = ETeleportType::None);
	void SetWorldRotation(const FRotator& NewRotation, bool bSweep = false, FHitResult* OutSweepHitResult = nullptr,
		ETeleportType Teleport = ETeleportType::None);
	void SetWorldRotation(const FQuat& NewRotation, bool bSweep = false, FHitResult* OutSweepHitResult = nullptr,
		ETeleportType Teleport = ETeleportType::None);
	void SetWorldLocationAndRotation(const FVector& NewLocation, const FRotator& NewRotation, bool bSweep = false,
		FHitResult* OutSweepHitResult = nullptr, ETeleportType Teleport = ETeleportType::None);
	void SetWorldScale3D(const FVector& NewScale);
	void SetWorldTransform(const FTransform& NewTransform, bool bSweep = false, FHitResult* OutSweepHitResult = nullptr,
		ETeleportType Teleport = ETeleportType::None);
	void AddWorldOffset(const FVector& DeltaLocation, bool bSweep = false, FHitResult* OutSweepHitResult = nullptr,
		ETeleportType Teleport = ETeleportType::None);
	void AddWorldRotation(const FRotator& DeltaRotation, bool bSweep = false, FHitResult* OutSweepHitResult = nullptr,
		ETeleportType Teleport = ETeleportType::None);

	// Attachment. Attaching to itself or to one of its own descendants is refused (false, logged).
	// In a constructor use SetupAttachment, which only records the parent.
	void SetupAttachment(USceneComponent* InParent, FName InSocketName = NAME_None);
	bool AttachToComponent(USceneComponent* Parent, const FAttachmentTransformRules& AttachmentRules, FName SocketName = NAME_None);
	void DetachFromComponent(const FDetachmentTransformRules& DetachmentRules);
	USceneComponent* GetAttachParent() const { return AttachParent; }
	FName GetAttachSocketName() const { return AttachSocketName; }
	const TArray<USceneComponent*>& GetAttachChildren() const { return AttachChildren; }
	void GetChildrenComponents(bool bIncludeAllDescendants, TArray<USceneComponent*>& Children) const;
	bool IsAttachedTo(const USceneComponent* Component) const;
	// The owner of the attach parent.
	AActor* GetAttachParentActor() const;
	virtual bool DoesSocketExist(FName InSocketName) const { return false; }
	virtual FTransform GetSocketTransform(FName InSocketName) const { return ComponentToWorld; }

	// Raised after every recomputation of this component's world transform (its own move, its parent's
	// or its attachment), once its descendants have theirs too. Listeners may move or destroy it.
	FTransformUpdated TransformUpdated;

	// Recomputes the world transform from the parent's, passes it on to the children, then raises
	// TransformUpdated.
	void UpdateComponentToWorld(EUpdateTransformFlags UpdateTransformFlags = EUpdateTransformFlags::None,
		ETeleportType Teleport = ETeleportType::None);

	void DestroyComponent(bool bPromoteChildren = false) override;
	// Leaves the attachment tree, so that no parent or child keeps a pointer to a freed component.
	void BeginDestroy() override;

protected:
	// Called whenever the world transform changed (also when a parent moved).
	virtual void OnUpdateTransform(EUpdateTransformFlags UpdateTransformFlags, ETeleportType Teleport) {}
	void OnRegister() override;

	FVector RelativeLocation;
	FRotator RelativeRotation;
	FVector RelativeScale3D;

private:
	void SetRelativeTransformInternal(const FVector& NewLocation, const FRotator& NewRotation, const FVector& NewScale,
		ETeleportType Teleport);
	FTransform GetParentTransform() const;

	FTransform ComponentToWorld;
	USceneComponent* AttachParent = nullptr;
	FName AttachSocketName;
	TArray<USceneComponent*> AttachChildren;
};
