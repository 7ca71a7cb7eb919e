#include "Engine/Collision/PrimitiveComponent.h"

#include "Engine/GameFramework/Actor.h"
#include "Physics/PhysicalMaterial.h"
#include "Physics/Scene/PhysicsLog.h"
#include "Engine/World/World.h"

UPrimitiveComponent::UPrimitiveComponent() = default;

FCollisionScene* UPrimitiveComponent::GetScene() const
{
	UWorld* World = PhysicsWorld.Get();
	return World != nullptr ? &World->GetCollisionScene() : nullptr;
}

void UPrimitiveComponent::CreatePhysicsState()
{
	DestroyPhysicsState();
	UWorld* World = GetWorld();
	if (World == nullptr)
	{
		return;
	}
	FCollisionBodyDesc Desc;
	if (!BuildCollisionGeometry(Desc))
	{
		return;
	}
	const FTransform& Transform = GetComponentTransform();
	Desc.Location = Transform.GetLocation();
	Desc.Rotation = Transform.GetRotation();
	Desc.Filter = BodyInstance.MakeFilter(Mobility);
	Desc.TraceFlag = TraceFlag;
	Desc.PhysMaterial = BodyInstance.PhysMaterialOverride;
	Desc.Owner.Component = TWeakObjectPtr<UPrimitiveComponent>(this);
	Desc.Owner.ComponentKey = static_cast<FCollisionIgnoreKey>(static_cast<const UPrimitiveComponent*>(this));
	if (AActor* Owner = GetOwner())
	{
		Desc.Owner.Actor = FActorInstanceHandle(TWeakObjectPtr<AActor>(Owner));
		Desc.Owner.ActorKey = static_cast<FCollisionIgnoreKey>(static_cast<const AActor*>(Owner));
	}
	BuiltScale = Transform.GetScale3D();
	BodyInstance.BodyId = World->GetCollisionScene().AddBody(Desc);
	if (BodyInstance.BodyId.IsValid())
	{
		PhysicsWorld = World;
	}
}

void UPrimitiveComponent::DestroyPhysicsState()
{
	if (FCollisionScene* Scene = GetScene())
	{
		Scene->RemoveBody(BodyInstance.BodyId);
	}
	BodyInstance.BodyId = FCollisionBodyId();
	PhysicsWorld.Reset();
}

void UPrimitiveComponent::RecreatePhysicsState()
{
	if (IsRegistered())
	{
		CreatePhysicsState();
	}
}

void UPrimitiveComponent::UpdateBodyFilter()
{
	if (FCollisionScene* Scene = GetScene())
	{
		Scene->SetBodyFilter(BodyInstance.BodyId, BodyInstance.MakeFilter(Mobility));
	}
}

void UPrimitiveComponent::OnRegister()
{
	Super::OnRegister();
	CreatePhysicsState();
}

void UPrimitiveComponent::OnUnregister()
{
	DestroyPhysicsState();
	Super::OnUnregister();
}

void UPrimitiveComponent::OnComponentDestroyed(bool bDestroyingHierarchy)
{
	DestroyPhysicsState();
	Super::OnComponentDestroyed(bDestroyingHierarchy);
}

void UPrimitiveComponent::OnUpdateTransform(EUpdateTransformFlags UpdateTransformFlags, ETeleportType Teleport)
{
	Super::OnUpdateTransform(UpdateTransformFlags, Teleport);
	FCollisionScene* Scene = GetScene();
	if (Scene == nullptr)
	{
		return;
	}
	const FTransform& Transform = GetComponentTransform();
	if (!Transform.GetScale3D().Equals(BuiltScale, 1.e-6))
	{
		// Scale lives in the geometry.
		CreatePhysicsState();
		return;
	}
	Scene->SetBodyTransform(BodyInstance.BodyId, Transform.GetLocation(), Transform.GetRotation());
}

void UPrimitiveComponent::SetCollisionProfileName(FName InCollisionProfileName, bool bUpdateOverlaps)
{
	if (BodyInstance.SetCollisionProfileName(InCollisionProfileName))
	{
		UpdateBodyFilter();
	}
}

void UPrimitiveComponent::SetCollisionEnabled(ECollisionEnabled::Type NewType)
{
	BodyInstance.SetCollisionEnabled(NewType);
	UpdateBodyFilter();
}

void UPrimitiveComponent::SetCollisionObjectType(ECollisionChannel Channel)
{
	BodyInstance.SetObjectType(Channel);
	UpdateBodyFilter();
}

void UPrimitiveComponent::SetCollisionResponseToChannel(ECollisionChannel Channel, ECollisionResponse NewResponse)
{
	BodyInstance.SetResponseToChannel(Channel, NewResponse);
	UpdateBodyFilter();
}

void UPrimitiveComponent::SetCollisionResponseToAllChannels(ECollisionResponse NewResponse)
{
	BodyInstance.SetResponseToAllChannels(NewResponse);
	UpdateBodyFilter();
}

void UPrimitiveComponent::SetCollisionResponseToChannels(const FCollisionResponseContainer& NewResponses)
{
	BodyInstance.SetResponseToChannels(NewResponses);
	UpdateBodyFilter();
}

void UPrimitiveComponent::SetMobility(EComponentMobility::Type NewMobility)
{
	Mobility = NewMobility;
	UpdateBodyFilter();
}

void UPrimitiveComponent::SetPhysMaterialOverride(UPhysicalMaterial* NewPhysMaterial)
{
	BodyInstance.PhysMaterialOverride = NewPhysMaterial;
	if (FCollisionScene* Scene = GetScene())
	{
		Scene->SetBodyMaterial(BodyInstance.BodyId, BodyInstance.PhysMaterialOverride);
	}
}

UPhysicalMaterial* UPrimitiveComponent::GetPhysMaterialOverride() const
{
	return BodyInstance.PhysMaterialOverride.Get();
}

void UPrimitiveComponent::SetCollisionTraceFlag(ECollisionTraceFlag NewFlag)
{
	if (TraceFlag != NewFlag)
	{
		TraceFlag = NewFlag;
		RecreatePhysicsState();
	}
}

void UPrimitiveComponent::InitSweepCollisionParams(FCollisionQueryParams& OutParams, FCollisionResponseParams& OutResponseParam) const
{
	OutResponseParam.CollisionResponse = BodyInstance.GetResponseToChannels();
	OutParams.AddIgnoredActors(MoveIgnoreActors);
	OutParams.AddIgnoredComponents(MoveIgnoreComponents);
	OutParams.bTraceComplex = false;
}

FBox UPrimitiveComponent::GetBodyBounds() const
{
	if (FCollisionScene* Scene = GetScene())
	{
		return Scene->GetBodyBounds(BodyInstance.BodyId);
	}
	return FBox(ForceInit);
}
