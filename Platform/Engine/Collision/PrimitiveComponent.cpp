/*
 * Keeps a collision body in step with its component: registering builds it, moving sends the new
 * pose, and unregistering or destroying removes it. BuildCollisionGeometry supplies the shape for
 * both the body and the cached bounds. Most setters change BodyInstance and push its filter and
 * material to the live body, whereas a new scale or trace flag needs a full rebuild. Navigation is
 * told about the areas a body leaves and enters. PhysicsWorld records where the body was created,
 * so removal goes to that same world's scene.
 */
#include "Engine/Collision/PrimitiveComponent.h"

#include "Engine/AI/Navigation/NavigationSystem.h"
#include "Engine/GameFramework/Actor.h"
#include "Engine/Materials/MaterialInstanceDynamic.h"
#include "Physics/PhysicalMaterial.h"
#include "Physics/Scene/PhysicsLog.h"
#include "Engine/World/World.h"

#include <algorithm>

namespace
{
// Grows the array as needed and zeroes the gap: writing index 3 into an empty array gives 0, 0, 0,
// Value. Negative indices are ignored.
void SetDataFloat(FCustomPrimitiveData& Target, int32 DataIndex, float Value)
{
	if (DataIndex < 0)
	{
		return;
	}
	if (Target.Data.Num() <= DataIndex)
	{
		const int32 OldNum = Target.Data.Num();
		Target.Data.SetNum(DataIndex + 1);
		for (int32 Index = OldNum; Index < DataIndex; ++Index)
		{
			Target.Data[Index] = 0.f;
		}
	}
	Target.Data[DataIndex] = Value;
}

void SetDataColor(FCustomPrimitiveData& Target, int32 DataIndex, const FLinearColor& Value)
{
	if (DataIndex < 0)
	{
		return;
	}
	// Alpha has the highest index, so writing it first grows the array once and the other three
	// writes fit inside.
	SetDataFloat(Target, DataIndex + 3, Value.A);
	SetDataFloat(Target, DataIndex, Value.R);
	SetDataFloat(Target, DataIndex + 1, Value.G);
	SetDataFloat(Target, DataIndex + 2, Value.B);
}
} // namespace

// The result is in body space with scale already included, so callers add only rotation and
// position. Without any geometry the box stays invalid.
FBox GetCollisionBodyDescLocalBox(const FCollisionBodyDesc& Desc)
{
	FBox Box(ForceInit);
	for (const FCollisionGeometryElement& Element : Desc.SimpleElements)
	{
		switch (Element.Type)
		{
		case ECollisionGeometryType::Box:
			Box += TransformBoxNoScale(FBox(-Element.BoxExtent, Element.BoxExtent), FTransform(Element.Rotation, Element.Center));
			break;
		case ECollisionGeometryType::Sphere:
			Box += FBox(Element.Center - FVector(Element.Radius, Element.Radius, Element.Radius),
				Element.Center + FVector(Element.Radius, Element.Radius, Element.Radius));
			break;
		case ECollisionGeometryType::Capsule:
		{
			// The segment's ends, each grown by the radius.
			const FVector HalfSegment = Element.Rotation.RotateVector(FVector(0.0, 0.0, Element.HalfHeight - Element.Radius));
			const FVector Radius(Element.Radius, Element.Radius, Element.Radius);
			// The half height includes the cap: 17 with radius 2 puts the sphere centres 15 from
			// the middle. The two boxes together enclose the whole capsule, since the part between
			// its ends is convex.
			Box += FBox(Element.Center + HalfSegment - Radius, Element.Center + HalfSegment + Radius);
			Box += FBox(Element.Center - HalfSegment - Radius, Element.Center - HalfSegment + Radius);
			break;
		}
		case ECollisionGeometryType::Convex:
			for (const FVector& Vertex : Element.ConvexVertices)
			{
				Box += Element.Center + Element.Rotation.RotateVector(Vertex);
			}
			break;
		}
	}
	if (Desc.ComplexMesh)
	{
		// Mesh vertices have no element centre or rotation to apply.
		for (const FVector3f& Vertex : Desc.ComplexMesh->Vertices)
		{
			Box += FVector(Vertex.X, Vertex.Y, Vertex.Z);
		}
	}
	return Box;
}

FBox TransformBoxNoScale(const FBox& LocalBox, const FTransform& Transform)
{
	// The corners of an invalid box mean nothing, so they must not be turned into a valid one.
	if (!LocalBox.IsValid)
	{
		return LocalBox;
	}
	const FVector Center = Transform.TransformPositionNoScale(LocalBox.GetCenter());
	const FVector Extent = LocalBox.GetExtent();
	const FQuat Rotation = Transform.GetRotation();
	// Each rotated axis adds its absolute reach, which gives the tightest axis-aligned box around
	// the turned one. A half extent of (1, 1, 1) turned 45 degrees about Z becomes about (1.41,
	// 1.41, 1).
	const FVector WorldExtent = Rotation.GetAxisX().GetAbs() * Extent.X + Rotation.GetAxisY().GetAbs() * Extent.Y
		+ Rotation.GetAxisZ().GetAbs() * Extent.Z;
	return FBox(Center - WorldExtent, Center + WorldExtent);
}

UPrimitiveComponent::UPrimitiveComponent()
{
	BodyInstance.OwnerComponent = this;
}

FCollisionScene* UPrimitiveComponent::GetScene() const
{
	// Uses the remembered world and not GetWorld(), so this is null until CreatePhysicsState has
	// run and again after DestroyPhysicsState.
	UWorld* World = PhysicsWorld.Get();
	return World != nullptr ? &World->GetCollisionScene() : nullptr;
}

// The arguments make no difference here: the one body is returned for any bone name or index.
FBodyInstance* UPrimitiveComponent::GetBodyInstance(FName BoneName, bool bGetWelded, int32 Index) const
{
	return const_cast<FBodyInstance*>(&BodyInstance);
}

bool UPrimitiveComponent::ShouldCreatePhysicsState() const
{
	return IsRegistered() && !IsBeingDestroyed() && GetWorld() != nullptr;
}

// Completes Desc in place with pose, filter, material and owner, then adds it. The geometry must
// already be in Desc, with scale applied, because only location and rotation are passed on.
// Without a scene the returned id is a default one.
FCollisionBodyId UPrimitiveComponent::AddBodyToScene(const FBodyInstance& Settings, FCollisionBodyDesc& Desc, const FTransform& WorldTransform)
{
	FCollisionScene* Scene = GetScene();
	if (Scene == nullptr)
	{
		return FCollisionBodyId();
	}
	Desc.Location = WorldTransform.GetLocation();
	Desc.Rotation = WorldTransform.GetRotation();
	Desc.Filter = Settings.MakeFilter(Mobility);
	if (Desc.TraceFlag == CTF_UseDefault)
	{
		// The geometry's own choice (a mesh's body setup) unless the component makes one.
		Desc.TraceFlag = TraceFlag;
	}
	Desc.PhysMaterial = Settings.PhysMaterialOverride;
	Desc.Owner.Component = TWeakObjectPtr<UPrimitiveComponent>(this);
	// Casting to the base class first forms the key from the same pointer type whatever the
	// subclass, so keys for one component compare equal.
	Desc.Owner.ComponentKey = static_cast<FCollisionIgnoreKey>(static_cast<const UPrimitiveComponent*>(this));
	if (AActor* Owner = GetOwner())
	{
		Desc.Owner.Actor = FActorInstanceHandle(TWeakObjectPtr<AActor>(Owner));
		Desc.Owner.ActorKey = static_cast<FCollisionIgnoreKey>(static_cast<const AActor*>(Owner));
	}
	return Scene->AddBody(Desc);
}

void UPrimitiveComponent::CreatePhysicsState()
{
	// Removes any earlier body first, so repeated calls do not leave duplicates, and reports the
	// old bounds to navigation before they are overwritten.
	DestroyPhysicsState();
	if (!ShouldCreatePhysicsState())
	{
		return;
	}
	// Has to be set before OnCreatePhysicsState, since AddBodyToScene finds its scene through it.
	PhysicsWorld = GetWorld();
	BuiltScale = GetComponentTransform().GetScale3D();
	// Says that the state was set up, not that a body exists: with no geometry the flag is true
	// and no body is added.
	bPhysicsStateCreated = true;
	OnCreatePhysicsState();
	// Must precede the navigation call, which passes on the new bounds.
	UpdateBounds();
	FNavigationSystem::OnComponentChanged(*this, Bounds.GetBox());
}

void UPrimitiveComponent::OnCreatePhysicsState()
{
	FCollisionBodyDesc Desc;
	if (BuildCollisionGeometry(Desc))
	{
		BodyInstance.BodyId = AddBodyToScene(BodyInstance, Desc, GetComponentTransform());
	}
}

void UPrimitiveComponent::DestroyPhysicsState()
{
	if (bPhysicsStateCreated)
	{
		// Still relevant as it goes: the navigation where it stood is rebuilt.
		FNavigationSystem::OnComponentChanged(*this, Bounds.GetBox());
		// Runs while PhysicsWorld is still set, because the scene is looked up through it to
		// remove the body.
		OnDestroyPhysicsState();
	}
	bPhysicsStateCreated = false;
	PhysicsWorld.Reset();
}

void UPrimitiveComponent::OnDestroyPhysicsState()
{
	if (FCollisionScene* Scene = GetScene())
	{
		Scene->RemoveBody(BodyInstance.BodyId);
	}
	// Cleared even when the scene is gone, so no stale id survives into a later state.
	BodyInstance.BodyId = FCollisionBodyId();
}

void UPrimitiveComponent::RecreatePhysicsState()
{
	if (IsRegistered())
	{
		CreatePhysicsState();
	}
	else
	{
		// An unregistered component has no body to rebuild, but its bounds still follow the new
		// geometry.
		UpdateBounds();
	}
}

void UPrimitiveComponent::SendPhysicsTransform()
{
	if (FCollisionScene* Scene = GetScene())
	{
		const FTransform& Transform = GetComponentTransform();
		Scene->SetBodyTransform(BodyInstance.BodyId, Transform.GetLocation(), Transform.GetRotation());
	}
}

// Updates filter and material in place, without rebuilding geometry. Settings changed while there
// is no body are not lost: AddBodyToScene reads them when the next one is made.
void UPrimitiveComponent::UpdateBodyInstanceInScene(const FBodyInstance& Body)
{
	if (FCollisionScene* Scene = GetScene(); Scene != nullptr && Body.BodyId.IsValid())
	{
		Scene->SetBodyFilter(Body.BodyId, Body.MakeFilter(Mobility));
		Scene->SetBodyMaterial(Body.BodyId, Body.PhysMaterialOverride);
	}
}

void UPrimitiveComponent::OnBodySettingsChanged()
{
	UpdateBodyInstanceInScene(BodyInstance);
}

void UPrimitiveComponent::OnRegister()
{
	Super::OnRegister();
	CreatePhysicsState();
	// CreatePhysicsState returns early when there is no world, for example, and then leaves the
	// bounds alone; this call covers that case.
	UpdateBounds();
}

void UPrimitiveComponent::OnUnregister()
{
	// The body goes before the base class unregisters, the reverse of the order in OnRegister.
	DestroyPhysicsState();
	Super::OnUnregister();
}

void UPrimitiveComponent::OnComponentDestroyed(bool bDestroyingHierarchy)
{
	// If unregistering has already removed the state, the cleared flag keeps this from reporting
	// or removing it again.
	DestroyPhysicsState();
	Super::OnComponentDestroyed(bDestroyingHierarchy);
}

void UPrimitiveComponent::OnUpdateTransform(EUpdateTransformFlags UpdateTransformFlags, ETeleportType Teleport)
{
	Super::OnUpdateTransform(UpdateTransformFlags, Teleport);
	if (bPhysicsStateCreated)
	{
		// Compares with the scale the body was built at, not with the last transform, so small
		// changes cannot add up unnoticed.
		if (!GetComponentTransform().GetScale3D().Equals(BuiltScale, 1.e-6))
		{
			// Scale lives in the geometry.
			CreatePhysicsState();
			// The rebuild has already refreshed the bounds and reported both the old and the new
			// area.
			return;
		}
		SendPhysicsTransform();
	}
	// Taken before UpdateBounds overwrites it, so that navigation gets both places in one box.
	// Bounds spanning 0 to 10 on X, moved by 100, are reported as 0 to 110.
	const FBox OldBounds = Bounds.GetBox();
	UpdateBounds();
	if (bPhysicsStateCreated)
	{
		FNavigationSystem::OnComponentChanged(*this, OldBounds + Bounds.GetBox());
	}
}

void UPrimitiveComponent::UpdateBounds()
{
	Bounds = CalcBounds(GetComponentTransform());
}

// Builds the geometry afresh on each call, which can mean copying a scaled mesh. The scale is
// already in that geometry, so only the rotation and position of LocalToWorld are applied to the
// box.
FBoxSphereBounds UPrimitiveComponent::CalcBounds(const FTransform& LocalToWorld) const
{
	FCollisionBodyDesc Desc;
	if (BuildCollisionGeometry(Desc))
	{
		const FBox LocalBox = GetCollisionBodyDescLocalBox(Desc);
		if (LocalBox.IsValid)
		{
			return FBoxSphereBounds(TransformBoxNoScale(LocalBox, LocalToWorld));
		}
	}
	// With no geometry the bounds shrink to a point at the component, not at the world origin.
	return FBoxSphereBounds(LocalToWorld.GetLocation(), FVector(0.0, 0.0, 0.0), 0.0);
}

// Changes the flag only, so a hidden component keeps its body and still collides. Children that
// are not primitives are passed over.
void UPrimitiveComponent::SetVisibility(bool bNewVisibility, bool bPropagateToChildren)
{
	bVisible = bNewVisibility;
	if (bPropagateToChildren)
	{
		TArray<USceneComponent*> Children;
		GetChildrenComponents(true, Children);
		for (USceneComponent* Child : Children)
		{
			if (UPrimitiveComponent* Primitive = Cast<UPrimitiveComponent>(Child))
			{
				Primitive->bVisible = bNewVisibility;
			}
		}
	}
}

void UPrimitiveComponent::SetCustomPrimitiveDataFloat(int32 DataIndex, float Value)
{
	SetDataFloat(CustomPrimitiveData, DataIndex, Value);
}

void UPrimitiveComponent::SetCustomPrimitiveDataColor(int32 DataIndex, const FLinearColor& Value)
{
	SetDataColor(CustomPrimitiveData, DataIndex, Value);
}

// Writes the default values, which are kept in a separate array from those set by
// SetCustomPrimitiveDataFloat.
void UPrimitiveComponent::SetDefaultCustomPrimitiveDataFloat(int32 DataIndex, float Value)
{
	SetDataFloat(CustomPrimitiveDataInternal, DataIndex, Value);
}

void UPrimitiveComponent::SetDefaultCustomPrimitiveDataColor(int32 DataIndex, const FLinearColor& Value)
{
	SetDataColor(CustomPrimitiveDataInternal, DataIndex, Value);
}

void UPrimitiveComponent::SetCollisionProfileName(FName InCollisionProfileName, bool bUpdateOverlaps)
{
	// The scene is updated only when the body instance reports success.
	if (BodyInstance.SetCollisionProfileName(InCollisionProfileName))
	{
		OnBodySettingsChanged();
	}
}

void UPrimitiveComponent::SetCollisionEnabled(ECollisionEnabled::Type NewType)
{
	BodyInstance.SetCollisionEnabled(NewType, false);
	OnBodySettingsChanged();
}

void UPrimitiveComponent::SetCollisionObjectType(ECollisionChannel Channel)
{
	BodyInstance.SetObjectType(Channel);
	OnBodySettingsChanged();
}

void UPrimitiveComponent::SetCollisionResponseToChannel(ECollisionChannel Channel, ECollisionResponse NewResponse)
{
	BodyInstance.SetResponseToChannel(Channel, NewResponse);
	OnBodySettingsChanged();
}

void UPrimitiveComponent::SetCollisionResponseToAllChannels(ECollisionResponse NewResponse)
{
	BodyInstance.SetResponseToAllChannels(NewResponse);
	OnBodySettingsChanged();
}

void UPrimitiveComponent::SetCollisionResponseToChannels(const FCollisionResponseContainer& NewResponses)
{
	BodyInstance.SetResponseToChannels(NewResponses);
	OnBodySettingsChanged();
}

void UPrimitiveComponent::SetNotifyRigidBodyCollision(bool bNewNotifyRigidBodyCollision)
{
	BodyInstance.SetInstanceNotifyRBCollision(bNewNotifyRigidBodyCollision);
	OnBodySettingsChanged();
}

void UPrimitiveComponent::SetMobility(EComponentMobility::Type NewMobility)
{
	Mobility = NewMobility;
	// Mobility is an input to the collision filter, so the live body needs a new one.
	OnBodySettingsChanged();
}

void UPrimitiveComponent::SetPhysMaterialOverride(UPhysicalMaterial* NewPhysMaterial)
{
	BodyInstance.PhysMaterialOverride = NewPhysMaterial;
	OnBodySettingsChanged();
}

UPhysicalMaterial* UPrimitiveComponent::GetPhysMaterialOverride() const
{
	return BodyInstance.PhysMaterialOverride.Get();
}

void UPrimitiveComponent::SetCollisionTraceFlag(ECollisionTraceFlag NewFlag)
{
	// The trace flag is fixed when a body is added and is not part of the filter and material
	// update, so a change needs a rebuild. The comparison avoids that cost when nothing changes.
	if (TraceFlag != NewFlag)
	{
		TraceFlag = NewFlag;
		RecreatePhysicsState();
	}
}

void UPrimitiveComponent::SetCanEverAffectNavigation(bool bRelevant)
{
	if (bCanEverAffectNavigation == bRelevant)
	{
		return;
	}
	// Relevant before or after the change: the navigation around it is marked either way.
	bCanEverAffectNavigation = true;
	if (bPhysicsStateCreated)
	{
		FNavigationSystem::OnComponentChanged(*this, Bounds.GetBox());
	}
	// Stored after the notification, so that the component still counted as relevant during the
	// call when it is being switched off.
	bCanEverAffectNavigation = bRelevant;
}

void UPrimitiveComponent::IgnoreActorWhenMoving(AActor* Actor, bool bShouldIgnore)
{
	if (!Actor)
	{
		return;
	}
	if (bShouldIgnore)
	{
		// Actors are held once however often they are added, so a single removal is enough to undo
		// it.
		MoveIgnoreActors.AddUnique(Actor);
	}
	else
	{
		MoveIgnoreActors.Remove(Actor);
	}
}

// Prepares a sweep that acts like this component: it uses the component's own channel responses,
// skips its ignored actors and components, and tests simple collision.
void UPrimitiveComponent::InitSweepCollisionParams(FCollisionQueryParams& OutParams, FCollisionResponseParams& OutResponseParam) const
{
	OutResponseParam.CollisionResponse = BodyInstance.GetResponseToChannels();
	OutParams.AddIgnoredActors(MoveIgnoreActors);
	OutParams.AddIgnoredComponents(MoveIgnoreComponents);
	OutParams.bTraceComplex = false;
}

// Asks the scene for the box of the actual body, where Bounds is the component's own cached value.
// The box is invalid when there is no scene.
FBox UPrimitiveComponent::GetBodyBounds() const
{
	if (FCollisionScene* Scene = GetScene())
	{
		return Scene->GetBodyBounds(BodyInstance.BodyId);
	}
	return FBox(ForceInit);
}

bool UPrimitiveComponent::WasRecentlyRendered(float Tolerance) const
{
	const UWorld* World = GetWorld();
	// The comparison is strict: rendered at 10 with a tolerance of 0.5, this is true at 10.3 and
	// false from 10.5 on. Without a world it is false.
	return World && double(LastRenderTime) > World->GetTimeSeconds() - double(Tolerance);
}

UMaterialInstanceDynamic* UPrimitiveComponent::CreateDynamicMaterialInstance(int32 ElementIndex, UMaterialInterface* SourceMaterial,
	FName OptionalName)
{
	UMaterialInterface* const Current = GetMaterial(ElementIndex);
	// A null source means the material now in the slot, so the slot's own material can be made
	// dynamic without naming it.
	if (!SourceMaterial)
	{
		SourceMaterial = Current;
	}
	if (!IsValid(SourceMaterial))
	{
		return nullptr;
	}
	// A source that is already dynamic is used directly, not wrapped in another instance.
	UMaterialInstanceDynamic* Dynamic = Cast<UMaterialInstanceDynamic>(SourceMaterial);
	if (!Dynamic)
	{
		// The slot already shows a dynamic instance made from this material: that one stays.
		UMaterialInstanceDynamic* Shown = Cast<UMaterialInstanceDynamic>(Current);
		// Calling twice with the same source therefore returns the same instance and keeps the
		// parameters set on it. OptionalName matters only when a new one is created.
		Dynamic = Shown && Shown->GetParent() == SourceMaterial ? Shown : UMaterialInstanceDynamic::Create(SourceMaterial, this, OptionalName);
	}
	SetMaterial(ElementIndex, Dynamic);
	return Dynamic;
}
