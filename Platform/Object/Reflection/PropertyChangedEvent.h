// FPropertyChangedEvent: the record of one edit of a reflected property (which property changed,
// and the outermost member of the object that holds it), passed to those who follow edits of an
// object's properties.
// FPropertyChangedChainEvent adds the chain of members from the object's member down to the changed one.
// Leaves out: the editor's change kinds, array indices and the objects of a multi-object edit.
#pragma once

#include "Core/String/Name.h"
#include "Core/Containers/Array.h"
#include "Object/Reflection/Property.h"

struct FPropertyChangedEvent
{
	FPropertyChangedEvent() = default;
	explicit FPropertyChangedEvent(const FProperty* InProperty, const FProperty* InMemberProperty = nullptr)
		: Property(InProperty), MemberProperty(InMemberProperty ? InMemberProperty : InProperty)
	{
	}

	// The property that changed (a member of a struct member when a struct field was edited).
	const FProperty* Property = nullptr;
	// The member of the edited object that holds Property.
	const FProperty* MemberProperty = nullptr;

	FName GetPropertyName() const { return Property ? Property->GetFName() : NAME_None; }
	FName GetMemberPropertyName() const { return MemberProperty ? MemberProperty->GetFName() : NAME_None; }
};

struct FPropertyChangedChainEvent : public FPropertyChangedEvent
{
	FPropertyChangedChainEvent() = default;
	// Chain: the object's member first, the changed property last.
	explicit FPropertyChangedChainEvent(const TArray<const FProperty*>& InChain)
		: FPropertyChangedEvent(InChain.Num() > 0 ? InChain.Last() : nullptr, InChain.Num() > 0 ? InChain[0] : nullptr), PropertyChain(InChain)
	{
	}

	TArray<const FProperty*> PropertyChain;
};
