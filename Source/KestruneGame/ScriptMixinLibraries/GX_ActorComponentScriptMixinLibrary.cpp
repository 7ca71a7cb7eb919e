#include "KestruneGame/ScriptMixinLibraries/GX_ActorComponentScriptMixinLibrary.h"

#include "Core/Profiling/CpuProfiler.h"
#include "Engine/Collision/PrimitiveComponent.h"
#include "Engine/GameFramework/Character.h"
#include "Engine/GameFramework/Pawn.h"
#include "KestruneGame/Character/GX_CharacterFunctionLibrary.h"
#include "Physics/Queries/CollisionProfile.h"

namespace
{
	UPrimitiveComponent* AsPrimitive(UActorComponent* Component)
	{
		UPrimitiveComponent* Primitive = Cast<UPrimitiveComponent>(Component);
		return IsValid(Primitive) ? Primitive : nullptr;
	}
	const UPrimitiveComponent* AsPrimitive(const UActorComponent* Component)
	{
		const UPrimitiveComponent* Primitive = Cast<UPrimitiveComponent>(Component);
		return IsValid(Primitive) ? Primitive : nullptr;
	}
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

void UGX_ActorComponentScriptMixinLibrary::ForceSetCollision(UActorComponent* Self, int32 Index, ECollisionEnabled::Type CollisionType)
{
	if (UPrimitiveComponent* Primitive = AsPrimitive(Self))
	{
		Primitive->SetCollisionEnabled(CollisionType);
	}
}

FCollisionResponseContainer UGX_ActorComponentScriptMixinLibrary::GetCollisionResponseToChannels(const UActorComponent* Self)
{
	if (const UPrimitiveComponent* Primitive = AsPrimitive(Self))
	{
		return Primitive->GetCollisionResponseToChannels();
	}
	return UCollisionProfile::Get()->GetDefaultResponseContainer();
}

AController* UGX_ActorComponentScriptMixinLibrary::GetController(const UActorComponent* Self)
{
	const APawn* Pawn = OwningPawn(Self);
	return Pawn != nullptr ? Pawn->GetController() : nullptr;
}

bool UGX_ActorComponentScriptMixinLibrary::HasPhysicsBody(const UActorComponent* Self, int32 Index, FName BoneName, bool bGetWelded)
{
	// Bone and instance lookups all end at the component's own body here.
	const UPrimitiveComponent* Primitive = AsPrimitive(Self);
	return Primitive != nullptr && Primitive->HasValidPhysicsState() && Primitive->IsQueryCollisionEnabled();
}

bool UGX_ActorComponentScriptMixinLibrary::IsLocalPlayerController(const UActorComponent* Self)
{
	if (!IsValid(Self))
	{
		return false;
	}
	const ACharacter* Character = Cast<ACharacter>(Self->GetOwner());
	return IsValid(Character) && UGX_CharacterFunctionLibrary::IsLocallyControlled(Character);
}

bool UGX_ActorComponentScriptMixinLibrary::IsPhysicsStateCreated(const UActorComponent* Self)
{
	const UPrimitiveComponent* Primitive = AsPrimitive(Self);
	return Primitive != nullptr && Primitive->HasValidPhysicsState();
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
	if (Primitive != nullptr && Primitive->IsRegistered())
	{
		Primitive->RecreatePhysicsState();
	}
}

void UGX_ActorComponentScriptMixinLibrary::SetCollisionResponseToChannels(UActorComponent* Self, const FCollisionResponseContainer& InContainer)
{
	if (UPrimitiveComponent* Primitive = AsPrimitive(Self))
	{
		Primitive->SetCollisionResponseToChannels(InContainer);
	}
}
