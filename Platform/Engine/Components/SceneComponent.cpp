/*
 * Keeps a tree of components whose world transforms are derived from relative ones. The relative
 * and world setters, attaching and detaching all reduce to new relative values, which
 * SetRelativeTransformInternal stores before UpdateComponentToWorld recomputes this component and
 * then its subtree. World setters first convert their input into the parent's frame. AttachParent
 * and the parent's AttachChildren mirror each other, so each change of link edits both sides.
 * SetupAttachment changes links only; registration later brings the world transform up to date.
 */
#include "Engine/Components/SceneComponent.h"

#include "Engine/Engine/EngineLog.h"
#include "Engine/GameFramework/Actor.h"

USceneComponent::USceneComponent()
	: RelativeLocation(FVector::ZeroVector)
	, RelativeRotation(FRotator::ZeroRotator)
	, RelativeScale3D(FVector::OneVector)
	, ComponentToWorld(FTransform::Identity)
{
}

FTransform USceneComponent::GetRelativeTransform() const
{
	return FTransform(RelativeRotation, RelativeLocation, RelativeScale3D);
}

// Goes through the virtual GetSocketTransform, so a derived parent can place its children at a
// socket. Identity for a root lets callers compose or invert without a special case.
FTransform USceneComponent::GetParentTransform() const
{
	return AttachParent ? AttachParent->GetSocketTransform(AttachSocketName) : FTransform::Identity;
}

void USceneComponent::UpdateComponentToWorld(EUpdateTransformFlags UpdateTransformFlags, ETeleportType Teleport)
{
	// The relative transform applies first, then the parent's. With an unrotated parent at X 10
	// and scale 3, a relative X of 2 gives a world X of 10 + 2 * 3 = 16.
	ComponentToWorld = AttachParent ? GetRelativeTransform() * GetParentTransform() : GetRelativeTransform();
	// Runs before the children are updated, so the hook sees this component's new transform while
	// its descendants still have their old ones.
	OnUpdateTransform(UpdateTransformFlags, Teleport);
	// Copy: a child's transform hook may attach or detach components.
	const TArray<USceneComponent*> Children = AttachChildren;
	for (USceneComponent* Child : Children)
	{
		if (Child)
		{
			// The flag is added to those passed in, so it reaches grandchildren as well.
			Child->UpdateComponentToWorld(UpdateTransformFlags | EUpdateTransformFlags::PropagateFromParent, Teleport);
		}
	}
	// Comes last because a listener may move or destroy this component; nothing below may use its
	// members.
	TransformUpdated.Broadcast(this, UpdateTransformFlags, Teleport);
}

void USceneComponent::SetRelativeTransformInternal(const FVector& NewLocation, const FRotator& NewRotation,
	const FVector& NewScale, ETeleportType Teleport)
{
	// All three parts are stored before the single update, so hooks and listeners never see a
	// half-applied change.
	RelativeLocation = NewLocation;
	RelativeRotation = NewRotation;
	RelativeScale3D = NewScale;
	UpdateComponentToWorld(EUpdateTransformFlags::None, Teleport);
}

void USceneComponent::SetRelativeLocation(const FVector& NewLocation, bool bSweep, FHitResult* OutSweepHitResult, ETeleportType Teleport)
{
	SetRelativeTransformInternal(NewLocation, RelativeRotation, RelativeScale3D, Teleport);
}

void USceneComponent::SetRelativeRotation(const FRotator& NewRotation, bool bSweep, FHitResult* OutSweepHitResult, ETeleportType Teleport)
{
	SetRelativeTransformInternal(RelativeLocation, NewRotation, RelativeScale3D, Teleport);
}

void USceneComponent::SetRelativeLocationAndRotation(const FVector& NewLocation, const FRotator& NewRotation, bool bSweep,
	FHitResult* OutSweepHitResult, ETeleportType Teleport)
{
	SetRelativeTransformInternal(NewLocation, NewRotation, RelativeScale3D, Teleport);
}

void USceneComponent::SetRelativeScale3D(const FVector& NewScale3D)
{
	SetRelativeTransformInternal(RelativeLocation, RelativeRotation, NewScale3D, ETeleportType::None);
}

void USceneComponent::SetRelativeTransform(const FTransform& NewTransform, bool bSweep, FHitResult* OutSweepHitResult, ETeleportType Teleport)
{
	SetRelativeTransformInternal(NewTransform.GetLocation(), NewTransform.Rotator(), NewTransform.GetScale3D(), Teleport);
}

void USceneComponent::AddRelativeLocation(const FVector& DeltaLocation, bool bSweep, FHitResult* OutSweepHitResult, ETeleportType Teleport)
{
	SetRelativeLocation(RelativeLocation + DeltaLocation, bSweep, OutSweepHitResult, Teleport);
}

FVector USceneComponent::GetComponentLocation() const
{
	return ComponentToWorld.GetLocation();
}

FRotator USceneComponent::GetComponentRotation() const
{
	return ComponentToWorld.Rotator();
}

FQuat USceneComponent::GetComponentQuat() const
{
	return ComponentToWorld.GetRotation();
}

FVector USceneComponent::GetComponentScale() const
{
	return ComponentToWorld.GetScale3D();
}

FVector USceneComponent::GetForwardVector() const
{
	// Only the rotation is used, so the axis keeps unit length whatever the component's scale.
	return ComponentToWorld.GetRotation().RotateVector(FVector::ForwardVector);
}

FVector USceneComponent::GetRightVector() const
{
	return ComponentToWorld.GetRotation().RotateVector(FVector::RightVector);
}

FVector USceneComponent::GetUpVector() const
{
	return ComponentToWorld.GetRotation().RotateVector(FVector::UpVector);
}

void USceneComponent::SetWorldLocation(const FVector& NewLocation, bool bSweep, FHitResult* OutSweepHitResult, ETeleportType Teleport)
{
	// The inverse also divides out the parent's scale: for an unrotated parent at X 10 with scale
	// 2, world X 16 becomes relative X 3.
	const FVector NewRelative = AttachParent ? GetParentTransform().InverseTransformPosition(NewLocation) : NewLocation;
	SetRelativeLocation(NewRelative, bSweep, OutSweepHitResult, Teleport);
}

void USceneComponent::SetWorldRotation(const FQuat& NewRotation, bool bSweep, FHitResult* OutSweepHitResult, ETeleportType Teleport)
{
	// World rotation is parent * relative, so the parent's inverse goes on the left. Under a
	// parent yawed 90 degrees, a world yaw of 120 becomes a relative yaw of 30.
	const FQuat NewRelative = AttachParent ? GetParentTransform().GetRotation().Inverse() * NewRotation : NewRotation;
	SetRelativeRotation(NewRelative.Rotator(), bSweep, OutSweepHitResult, Teleport);
}

void USceneComponent::SetWorldRotation(const FRotator& NewRotation, bool bSweep, FHitResult* OutSweepHitResult, ETeleportType Teleport)
{
	// Without a parent the rotator is stored as given; a round trip through a quaternion could
	// return other angles for the same orientation, such as yaw -90 for 270.
	if (!AttachParent)
	{
		SetRelativeRotation(NewRotation, bSweep, OutSweepHitResult, Teleport);
		return;
	}
	SetWorldRotation(NewRotation.Quaternion(), bSweep, OutSweepHitResult, Teleport);
}

void USceneComponent::SetWorldLocationAndRotation(const FVector& NewLocation, const FRotator& NewRotation, bool bSweep,
	FHitResult* OutSweepHitResult, ETeleportType Teleport)
{
	if (!AttachParent)
	{
		SetRelativeLocationAndRotation(NewLocation, NewRotation, bSweep, OutSweepHitResult, Teleport);
		return;
	}
	// Both parts are converted against one parent transform and set together, so the subtree is
	// updated once instead of twice.
	const FTransform Parent = GetParentTransform();
	const FVector NewRelativeLocation = Parent.InverseTransformPosition(NewLocation);
	const FQuat NewRelativeRotation = Parent.GetRotation().Inverse() * NewRotation.Quaternion();
	SetRelativeLocationAndRotation(NewRelativeLocation, NewRelativeRotation.Rotator(), bSweep, OutSweepHitResult, Teleport);
}

void USceneComponent::SetWorldScale3D(const FVector& NewScale)
{
	FVector NewRelativeScale = NewScale;
	if (AttachParent)
	{
		const FVector ParentScale = GetParentTransform().GetScale3D();
		// Works per axis: a wanted scale of 6 under a parent scale of 2 gives 3. A parent scale of
		// zero has no inverse, so the wanted value is stored undivided to avoid infinities.
		NewRelativeScale = FVector(ParentScale.X != 0.0 ? NewScale.X / ParentScale.X : NewScale.X,
			ParentScale.Y != 0.0 ? NewScale.Y / ParentScale.Y : NewScale.Y,
			ParentScale.Z != 0.0 ? NewScale.Z / ParentScale.Z : NewScale.Z);
	}
	SetRelativeScale3D(NewRelativeScale);
}

void USceneComponent::SetWorldTransform(const FTransform& NewTransform, bool bSweep, FHitResult* OutSweepHitResult, ETeleportType Teleport)
{
	const FTransform NewRelative = AttachParent ? NewTransform.GetRelativeTransform(GetParentTransform()) : NewTransform;
	SetRelativeTransform(NewRelative, bSweep, OutSweepHitResult, Teleport);
}

void USceneComponent::AddWorldOffset(const FVector& DeltaLocation, bool bSweep, FHitResult* OutSweepHitResult, ETeleportType Teleport)
{
	SetWorldLocation(GetComponentLocation() + DeltaLocation, bSweep, OutSweepHitResult, Teleport);
}

void USceneComponent::AddWorldRotation(const FRotator& DeltaRotation, bool bSweep, FHitResult* OutSweepHitResult, ETeleportType Teleport)
{
	// With the delta on the left, it turns about the world axes after the current rotation; the
	// other order would turn about the component's own axes.
	SetWorldRotation(DeltaRotation.Quaternion() * GetComponentQuat(), bSweep, OutSweepHitResult, Teleport);
}

void USceneComponent::SetupAttachment(USceneComponent* InParent, FName InSocketName)
{
	// A cycle would make the parent walk in IsAttachedTo and the recursion in
	// UpdateComponentToWorld endless. A null parent passes this check and simply clears the
	// attachment.
	if (InParent == this || (InParent && InParent->IsAttachedTo(this)))
	{
		UE_LOG(LogActor, Warning, TEXT("USceneComponent::SetupAttachment: %s cannot be attached below itself."), *GetName());
		return;
	}
	if (AttachParent)
	{
		AttachParent->AttachChildren.Remove(this);
	}
	AttachParent = InParent;
	AttachSocketName = InSocketName;
	if (AttachParent)
	{
		AttachParent->AttachChildren.AddUnique(this);
	}
}

bool USceneComponent::AttachToComponent(USceneComponent* Parent, const FAttachmentTransformRules& AttachmentRules, FName SocketName)
{
	if (!Parent)
	{
		return false;
	}
	if (Parent == this || Parent->IsAttachedTo(this))
	{
		UE_LOG(LogActor, Warning, TEXT("USceneComponent::AttachToComponent: attaching %s to %s would make a cycle."), *GetName(), *Parent->GetName());
		return false;
	}
	// Attaching again to the same parent and socket succeeds without applying the rules, so the
	// transform stays as it is.
	if (Parent == AttachParent && SocketName == AttachSocketName)
	{
		return true;
	}

	const FTransform OldWorld = ComponentToWorld;
	if (AttachParent)
	{
		AttachParent->AttachChildren.Remove(this);
	}
	AttachParent = Parent;
	AttachSocketName = SocketName;
	Parent->AttachChildren.AddUnique(this);

	// Must follow the relinking above, because it reads the new parent and socket.
	const FTransform ParentWorld = GetParentTransform();
	const FTransform KeptRelative = OldWorld.GetRelativeTransform(ParentWorld);
	FVector NewLocation = RelativeLocation;
	FRotator NewRotation = RelativeRotation;
	FVector NewScale = RelativeScale3D;
	// Each part follows its own rule; the default keeps the current relative value. At world X 10
	// under an unrotated, unscaled parent at X 4, KeepWorld stores 6 and SnapToTarget stores 0.
	switch (AttachmentRules.LocationRule)
	{
	case EAttachmentRule::KeepWorld: NewLocation = KeptRelative.GetLocation(); break;
	case EAttachmentRule::SnapToTarget: NewLocation = FVector::ZeroVector; break;
	default: break;
	}
	switch (AttachmentRules.RotationRule)
	{
	case EAttachmentRule::KeepWorld: NewRotation = KeptRelative.Rotator(); break;
	case EAttachmentRule::SnapToTarget: NewRotation = FRotator::ZeroRotator; break;
	default: break;
	}
	switch (AttachmentRules.ScaleRule)
	{
	case EAttachmentRule::KeepWorld: NewScale = KeptRelative.GetScale3D(); break;
	case EAttachmentRule::SnapToTarget: NewScale = FVector::OneVector; break;
	default: break;
	}
	SetRelativeTransformInternal(NewLocation, NewRotation, NewScale, ETeleportType::None);
	return true;
}

void USceneComponent::DetachFromComponent(const FDetachmentTransformRules& DetachmentRules)
{
	if (!AttachParent)
	{
		return;
	}
	const FTransform OldWorld = ComponentToWorld;
	AttachParent->AttachChildren.Remove(this);
	AttachParent = nullptr;
	AttachSocketName = NAME_None;
	FVector NewLocation = RelativeLocation;
	FRotator NewRotation = RelativeRotation;
	FVector NewScale = RelativeScale3D;
	// Without a parent, relative values are world values, so KeepWorld copies the old world part
	// directly. Otherwise the old relative value is reread as world: a child at relative X 5 under
	// a plain parent at X 10 stays at 15 with KeepWorld and jumps to 5 without.
	if (DetachmentRules.LocationRule == EDetachmentRule::KeepWorld)
	{
		NewLocation = OldWorld.GetLocation();
	}
	if (DetachmentRules.RotationRule == EDetachmentRule::KeepWorld)
	{
		NewRotation = OldWorld.Rotator();
	}
	if (DetachmentRules.ScaleRule == EDetachmentRule::KeepWorld)
	{
		NewScale = OldWorld.GetScale3D();
	}
	SetRelativeTransformInternal(NewLocation, NewRotation, NewScale, ETeleportType::None);
}

void USceneComponent::GetChildrenComponents(bool bIncludeAllDescendants, TArray<USceneComponent*>& Children) const
{
	Children.Reset();
	// An explicit stack replaces recursion. Direct children come first, then the subtree of the
	// last child: for children A and B with children A1 and B1, the result is A, B, B1, A1.
	TArray<const USceneComponent*> Stack;
	Stack.Add(this);
	while (!Stack.IsEmpty())
	{
		const USceneComponent* Current = Stack.Pop();
		for (USceneComponent* Child : Current->AttachChildren)
		{
			if (Child)
			{
				Children.Add(Child);
				if (bIncludeAllDescendants)
				{
					Stack.Add(Child);
				}
			}
		}
	}
}

bool USceneComponent::IsAttachedTo(const USceneComponent* Component) const
{
	// The walk starts at the parent, so a component does not count as attached to itself, and a
	// null argument gives false.
	for (const USceneComponent* Parent = AttachParent; Parent; Parent = Parent->AttachParent)
	{
		if (Parent == Component)
		{
			return true;
		}
	}
	return false;
}

AActor* USceneComponent::GetAttachParentActor() const
{
	return AttachParent ? AttachParent->GetOwner() : nullptr;
}

void USceneComponent::OnRegister()
{
	Super::OnRegister();
	// Takes in the parent recorded by SetupAttachment, which does not recompute the world
	// transform itself.
	UpdateComponentToWorld();
}

void USceneComponent::DestroyComponent(bool bPromoteChildren)
{
	// Attaching or detaching a child removes it from AttachChildren, so the loop needs a copy.
	const TArray<USceneComponent*> Children = AttachChildren;
	USceneComponent* NewParent = AttachParent;
	for (USceneComponent* Child : Children)
	{
		if (!Child)
		{
			continue;
		}
		// Promotion needs a grandparent; the children of a root are detached instead. Both ways
		// keep their world transforms.
		if (bPromoteChildren && NewParent)
		{
			Child->AttachToComponent(NewParent, FAttachmentTransformRules::KeepWorldTransform);
		}
		else
		{
			Child->DetachFromComponent(FDetachmentTransformRules::KeepWorldTransform);
		}
	}
	DetachFromComponent(FDetachmentTransformRules::KeepWorldTransform);
	Super::DestroyComponent(bPromoteChildren);
}

void USceneComponent::BeginDestroy()
{
	// Links are cut directly instead of through DetachFromComponent, so no transform hook or event
	// runs during destruction.
	if (AttachParent)
	{
		AttachParent->AttachChildren.Remove(this);
		AttachParent = nullptr;
	}
	for (USceneComponent* Child : AttachChildren)
	{
		// Clears only links that still point here, leaving a child with another parent untouched.
		if (Child && Child->AttachParent == this)
		{
			Child->AttachParent = nullptr;
		}
	}
	AttachChildren.Reset();
	Super::BeginDestroy();
}
