/*
 * Builds and caches the list of replicated properties for a class, merging two sources: the
 * property descriptors and what the class default object lists. IsConditionMet then judges an
 * entry's condition against the facts of one update.
 */
#include "Net/Driver/RepLayout.h"

#include "Core/Containers/Map.h"
#include "Core/Templates/UniquePtr.h"
#include "Net/Serialization/FastArraySerializer.h"
#include "Net/UnrealNetwork.h"
#include "Object/Reflection/Property.h"
#include "Object/UObject/Class.h"
#include "Object/UObject/Object.h"

const FRepLayout& FRepLayout::Get(const UClass* Class)
{
	// Each layout has its own heap allocation, so references already returned stay valid when the
	// map grows.
	static TMap<const UClass*, TUniquePtr<FRepLayout>> Layouts;
	if (TUniquePtr<FRepLayout>* Found = Layouts.Find(Class))
	{
		return **Found;
	}

	TArray<FLifetimeProperty> Lifetime;
	if (const UObject* Default = Class->GetDefaultObject())
	{
		Default->GetLifetimeReplicatedProps(Lifetime);
	}

	TUniquePtr<FRepLayout> Layout = MakeUnique<FRepLayout>();
	// Order follows the class's properties, not the order in which GetLifetimeReplicatedProps
	// lists them.
	for (const FProperty* Property : Class->GetProperties())
	{
		const FLifetimeProperty* Listed = Lifetime.FindByPredicate(
			[Property](const FLifetimeProperty& Entry) { return Entry.PropertyName == Property->GetFName(); });
		if (!Listed && !Property->HasAnyPropertyFlags(CPF_Net))
		{
			continue;
		}
		FRepLayoutProperty Entry;
		Entry.Property = Property;
		// A listed COND_None does not override: with COND_OwnerOnly on the property, the result is
		// COND_OwnerOnly.
		Entry.Condition = Listed && Listed->Condition != COND_None ? Listed->Condition : Property->GetRepCondition();
		// Uses an explicit flag, so a listed REPNOTIFY_OnChanged can still override the property's
		// own setting.
		Entry.RepNotifyCondition = Listed && Listed->bRepNotifyConditionSet ? Listed->RepNotifyCondition : Property->GetRepNotifyCondition();
		Entry.bFastArray = Property->GetKind() == EPropertyKind::Struct && Property->GetStruct()
			&& Property->GetStruct()->IsChildOf(FFastArraySerializer::StaticStruct());
		Layout->Properties.Add(Entry);
	}
	// Taken before the move, which empties Layout but leaves the object where it is.
	const FRepLayout& Result = *Layout;
	Layouts.Add(Class, MoveTemp(Layout));
	return Result;
}

namespace Kestrune::Net
{
	bool IsConditionMet(ELifetimeCondition Condition, bool bInitial, bool bIsOwner, bool bIsAutonomous)
	{
		switch (Condition)
		{
		case COND_InitialOnly: return bInitial;
		case COND_OwnerOnly: return bIsOwner;
		case COND_SkipOwner: return !bIsOwner;
		case COND_SimulatedOnly:
		case COND_SimulatedOrPhysics:
		case COND_SimulatedOnlyNoReplay:
		case COND_SimulatedOrPhysicsNoReplay: return !bIsAutonomous;
		case COND_AutonomousOnly: return bIsAutonomous;
		case COND_InitialOrOwner: return bInitial || bIsOwner;
		// No replay state is passed in, so only ownership counts.
		case COND_ReplayOrOwner: return bIsOwner;
		case COND_ReplayOnly:
		case COND_Never: return false;
		default: return true;
		}
	}
}
