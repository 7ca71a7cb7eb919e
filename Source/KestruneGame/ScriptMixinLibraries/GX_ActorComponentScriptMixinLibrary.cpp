/*
 * Gives scripts component operations by narrowing a generic component to the class an operation
 * needs and forwarding the call to it. The small helpers at the top do most of the narrowing, so a
 * null, wrongly typed or garbage component reaches the functions as a single null case. Questions
 * about control look at the component's owner instead of the component. No state is kept here
 * between calls; changes land in the component, its bodies or its instance-body list.
 */
#include "KestruneGame/ScriptMixinLibraries/GX_ActorComponentScriptMixinLibrary.h"

#include "Core/Profiling/CpuProfiler.h"
#include "Engine/Collision/PrimitiveComponent.h"
#include "Engine/GameFramework/Character.h"
#include "Engine/GameFramework/Pawn.h"
#include "Engine/StaticMesh/HierarchicalInstancedStaticMeshComponent.h"
#include "Engine/StaticMesh/InstancedStaticMeshComponent.h"
#include "KestruneGame/Character/CharacterComponentDataAsset.h"
#include "KestruneGame/Character/GX_CharacterBase.h"
#include "KestruneGame/Character/GX_CharacterFunctionLibrary.h"
#include "Physics/Queries/CollisionProfile.h"

namespace
{
	// The cast runs before IsValid, so one null test in the caller covers a wrong class, a null
	// input and an object already marked as garbage.
	UPrimitiveComponent* AsPrimitive(UActorComponent* Component)
	{
		UPrimitiveComponent* Primitive = Cast<UPrimitiveComponent>(Component);
		return IsValid(Primitive) ? Primitive : nullptr;
	}
	// The const overload lets the read-only queries use the same check without casting constness
	// away.
	const UPrimitiveComponent* AsPrimitive(const UActorComponent* Component)
	{
		const UPrimitiveComponent* Primitive = Cast<UPrimitiveComponent>(Component);
		return IsValid(Primitive) ? Primitive : nullptr;
	}
	template <class T>
	T* AsValid(UActorComponent* Component)
	{
		T* Typed = Cast<T>(Component);
		return IsValid(Typed) ? Typed : nullptr;
	}
	// The component is checked first because GetOwner is called through it. An owner that is
	// missing or is not a pawn gives null as well.
	APawn* OwningPawn(const UActorComponent* Component)
	{
		if (!IsValid(Component))
		{
			return nullptr;
		}
		APawn* Pawn = Cast<APawn>(Component->GetOwner());
		return IsValid(Pawn) ? Pawn : nullptr;
	}
}

void UGX_ActorComponentScriptMixinLibrary::BuildTreeIfOutdated(UActorComponent* Self, bool Async, bool Force)
{
	if (UHierarchicalInstancedStaticMeshComponent* Hierarchical = AsValid<UHierarchicalInstancedStaticMeshComponent>(Self))
	{
		// Both flags default to true in the declaration, so a script that passes neither asks for
		// a forced asynchronous rebuild.
		Hierarchical->BuildTreeIfOutdated(Async, Force);
	}
}

void UGX_ActorComponentScriptMixinLibrary::ForceSetCollision(UActorComponent* Self, int32 Index, ECollisionEnabled::Type CollisionType)
{
	UPrimitiveComponent* Primitive = AsPrimitive(Self);
	if (Primitive == nullptr)
	{
		return;
	}
	if (FBodyInstance* Body = Primitive->GetBodyInstance(NAME_None, false, Index))
	{
		Body->SetCollisionEnabled(CollisionType, true);
	}
}

FCollisionResponseContainer UGX_ActorComponentScriptMixinLibrary::GetCollisionResponseToChannels(const UActorComponent* Self)
{
	if (const UPrimitiveComponent* Primitive = AsPrimitive(Self))
	{
		return Primitive->GetCollisionResponseToChannels();
	}
	// The result is a value, so there is no null to signal failure: a caller cannot tell this
	// default from a primitive's own responses.
	return UCollisionProfile::Get()->GetDefaultResponseContainer();
}

UCharacterComponentDataAsset* UGX_ActorComponentScriptMixinLibrary::GetComponentDataAssetByType(const UActorComponent* Self,
	TSubclassOf<UCharacterComponentDataAsset> InType)
{
	if (!IsValid(Self))
	{
		return nullptr;
	}
	const AGX_CharacterBase* Character = Cast<AGX_CharacterBase>(Self->GetOwner());
	return IsValid(Character) ? UGX_CharacterFunctionLibrary::GetComponentDataAssetByType(Character, InType) : nullptr;
}

AController* UGX_ActorComponentScriptMixinLibrary::GetController(const UActorComponent* Self)
{
	const APawn* Pawn = OwningPawn(Self);
	return Pawn != nullptr ? Pawn->GetController() : nullptr;
}

bool UGX_ActorComponentScriptMixinLibrary::HasPhysicsBody(const UActorComponent* Self, int32 Index, FName BoneName, bool bGetWelded)
{
	const UPrimitiveComponent* Primitive = AsPrimitive(Self);
	if (Primitive == nullptr)
	{
		return false;
	}
	const FBodyInstance* Body = Primitive->GetBodyInstance(BoneName, bGetWelded, Index);
	// Example: with Index 7 and no body for it, the lookup is repeated with INDEX_NONE. When Index
	// was INDEX_NONE from the start, a second lookup would only repeat the first.
	if (Body == nullptr && Index != INDEX_NONE)
	{
		Body = Primitive->GetBodyInstance(BoneName, bGetWelded, INDEX_NONE);
	}
	// A body object can exist without being initialised in the physics scene, so finding one is
	// not enough; its collision must also be enabled.
	return Body != nullptr && Body->IsValidBodyInstance() && Body->GetCollisionEnabled() != ECollisionEnabled::NoCollision;
}

void UGX_ActorComponentScriptMixinLibrary::InitInstanceBody(UActorComponent* Self, int32 Index)
{
	UInstancedStaticMeshComponent* Instanced = AsValid<UInstancedStaticMeshComponent>(Self);
	// The index is tested before the slot is read. A filled slot is left alone because assigning
	// to it would destroy the body it owns.
	if (Instanced == nullptr || !Instanced->InstanceBodies.IsValidIndex(Index) || Instanced->InstanceBodies[Index])
	{
		return;
	}
	// The slot takes ownership before the raw pointer is passed on, so the body outlives this
	// call.
	Instanced->InstanceBodies[Index] = MakeUnique<FBodyInstance>();
	Instanced->InitInstanceBody(Index, Instanced->InstanceBodies[Index].Get());
}

bool UGX_ActorComponentScriptMixinLibrary::IsLocalPlayerController(const UActorComponent* Self)
{
	if (!IsValid(Self))
	{
		return false;
	}
	const ACharacter* Character = Cast<ACharacter>(Self->GetOwner());
	// The test is on the owning character, not on a controller. A pawn that is no ACharacter gives
	// false here, while IsPlayerControlled accepts any pawn.
	return IsValid(Character) && UGX_CharacterFunctionLibrary::IsLocallyControlled(Character);
}

bool UGX_ActorComponentScriptMixinLibrary::IsPhysicsStateCreated(const UActorComponent* Self)
{
	const UPrimitiveComponent* Primitive = AsPrimitive(Self);
	return Primitive != nullptr && Primitive->IsPhysicsStateCreated();
}

bool UGX_ActorComponentScriptMixinLibrary::IsPlayerControlled(const UActorComponent* Self)
{
	const APawn* Pawn = OwningPawn(Self);
	return Pawn != nullptr && Pawn->IsPlayerControlled();
}

bool UGX_ActorComponentScriptMixinLibrary::IsRegistered(const UActorComponent* Self)
{
	return IsValid(Self) && Self->IsRegistered();
}

void UGX_ActorComponentScriptMixinLibrary::RecreatePhysicsState(UActorComponent* Self)
{
	TRACE_CPUPROFILER_EVENT_SCOPE_STR("UActorComponent::RecreatePhysicsState");
	UPrimitiveComponent* Primitive = AsPrimitive(Self);
	if (Primitive == nullptr)
	{
		return;
	}
	// The old state goes first, whether or not the component is registered. An unregistered
	// component therefore ends this call without physics state.
	Primitive->DestroyPhysicsState();
	if (Primitive->IsRegistered())
	{
		Primitive->CreatePhysicsState();
	}
}

void UGX_ActorComponentScriptMixinLibrary::SetCollisionResponseToChannels(UActorComponent* Self, const FCollisionResponseContainer& InContainer)
{
	if (UPrimitiveComponent* Primitive = AsPrimitive(Self))
	{
		Primitive->SetCollisionResponseToChannels(InContainer);
	}
}

void UGX_ActorComponentScriptMixinLibrary::SetGenerateHitEvents(UActorComponent* Self, bool NewState)
{
	if (UPrimitiveComponent* Primitive = AsPrimitive(Self))
	{
		Primitive->SetNotifyRigidBodyCollision(NewState);
	}
}

bool UGX_ActorComponentScriptMixinLibrary::ShouldCreatePhysicsState(const UActorComponent* Self)
{
	// Narrower than IsPhysicsStateCreated: a plain primitive gives false here even while its
	// physics state exists.
	const UInstancedStaticMeshComponent* Instanced = Cast<UInstancedStaticMeshComponent>(Self);
	return IsValid(Instanced) && Instanced->ShouldCreatePhysicsState();
}

void UGX_ActorComponentScriptMixinLibrary::UpdateBounds(UActorComponent* Self)
{
	if (UPrimitiveComponent* Primitive = AsPrimitive(Self))
	{
		Primitive->UpdateBounds();
	}
}
