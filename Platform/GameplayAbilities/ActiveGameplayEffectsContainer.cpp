/*
 * Keeps the effects active on an ability system component and carries out what they do to it.
 * Applying either stacks onto a matching effect or queues a new one; granted tags go to the
 * owner's counts and modifiers to per-attribute aggregators, while periodic effects change base
 * values. CheckTimes runs due periods and ends expired effects. Until DecrementLock releases the
 * last lock, ended effects are only flagged and new ones wait in PendingAdds, so code that calls
 * out keeps handles and looks effects up again. Clients rebuild their side from the replication
 * callbacks.
 */
#include "GameplayAbilities/ActiveGameplayEffectsContainer.h"

#include "Engine/GameFramework/Actor.h"
#include "Engine/World/World.h"
#include "GameplayAbilities/AbilitySystemComponent.h"
#include "GameplayAbilities/GameplayEffectCalculation.h"
#include "GameplayAbilities/GameplayEffectComponent.h"

#include <algorithm>
#include <limits>

namespace
{
	// World times are sums of float frame deltas: a time within this of a deadline has reached it.
	constexpr double TimeTolerance = 1e-5;

	// A modifier's magnitude for StackCount stacks: additions add up, multipliers and divisors add their
	// bonus (magnitude − 1) per stack, an override stays what it is.
	float ComputeStackedModifierMagnitude(float SingleMagnitude, int32 StackCount, EGameplayModOp ModOp)
	{
		// A count below 1 is treated as one stack. With three stacks, an additive 10 becomes 30,
		// and a multiplier of 1.2 becomes 1 + 0.2 * 3 = 1.6 rather than 1.2 cubed.
		const float Stacks = float(std::max(StackCount, 1));
		switch (ModOp)
		{
		case EGameplayModOp::Additive: return SingleMagnitude * Stacks;
		case EGameplayModOp::Multiplicitive:
		case EGameplayModOp::Division: return 1.f + (SingleMagnitude - 1.f) * Stacks;
		default: return SingleMagnitude;
		}
	}

	double WorldTimeOf(const UAbilitySystemComponent* Owner)
	{
		// Without an owner or a world the clock reads 0, so callers need no check of their own.
		const UWorld* World = Owner ? Owner->GetWorld() : nullptr;
		return World ? World->GetTimeSeconds() : 0.0;
	}
}

// ---- FActiveGameplayEffect --------------------------------------------------------------------------

float FActiveGameplayEffect::GetTimeRemaining(double WorldTime) const
{
	// A negative duration means no time limit and is reported as -1. Otherwise the result stops at
	// zero: start 10 and duration 5 give 3 at time 12 and 0 at time 20.
	return Duration < 0.f ? -1.f : float(std::max(0.0, StartWorldTime + Duration - WorldTime));
}

void FActiveGameplayEffect::PreReplicatedRemove(const FActiveGameplayEffectsContainer& InArray)
{
	auto& Container = const_cast<FActiveGameplayEffectsContainer&>(InArray);
	// The tags come off before the delegates fire, so listeners already see tag counts without
	// this effect.
	Container.ClientRemoveTags(Handle.Handle);
	if (UAbilitySystemComponent* Owner = Container.GetOwner())
	{
		Owner->OnAnyGameplayEffectRemovedDelegate.Broadcast(*this);
		Owner->OnGameplayEffectEnded(*this);
	}
}

void FActiveGameplayEffect::PostReplicatedAdd(const FActiveGameplayEffectsContainer& InArray)
{
	auto& Container = const_cast<FActiveGameplayEffectsContainer&>(InArray);
	// Parent tags must be filled in before ClientApplyTags counts and remembers the set.
	GrantedTags.FillParentTags();
	const UGameplayEffect* Definition = EffectClass.Get() ? EffectClass.Get()->GetDefaultObject<UGameplayEffect>() : nullptr;
	// The spec is rebuilt from the class defaults and the replicated level, with an empty context.
	// The replicated stack count, duration and period are written afterwards, so they win over
	// whatever Initialize derived.
	Spec.Initialize(Definition, FGameplayEffectContextHandle(), Level);
	Spec.StackCount = StackCount;
	Spec.Duration = Duration;
	Spec.Period = Period;
	// GetTimeRemaining compares against the local world clock, so the start is expressed in that
	// clock as well.
	StartWorldTime = WorldTimeOf(Container.GetOwner());
	Container.ClientApplyTags(*this);
	if (UAbilitySystemComponent* Owner = Container.GetOwner())
	{
		Owner->OnActiveGameplayEffectAddedDelegateToSelf.Broadcast(Owner, Spec, Handle);
	}
}

void FActiveGameplayEffect::PostReplicatedChange(const FActiveGameplayEffectsContainer& InArray)
{
	auto& Container = const_cast<FActiveGameplayEffectsContainer&>(InArray);
	GrantedTags.FillParentTags();
	const UGameplayEffect* Definition = EffectClass.Get() ? EffectClass.Get()->GetDefaultObject<UGameplayEffect>() : nullptr;
	Spec.Initialize(Definition, FGameplayEffectContextHandle(), Level);
	Spec.StackCount = StackCount;
	Spec.Duration = Duration;
	Spec.Period = Period;
	StartWorldTime = WorldTimeOf(Container.GetOwner());
	// GrantedTags already holds the new set here. ClientRemoveTags takes off the set remembered
	// from the last apply, and the new one is then counted, unless the effect is now inhibited.
	// That is also how a change of inhibition reaches the client's tags.
	Container.ClientRemoveTags(Handle.Handle);
	Container.ClientApplyTags(*this);
}

// ---- Container: copies ------------------------------------------------------------------------------

FActiveGameplayEffectsContainer::FActiveGameplayEffectsContainer(const FActiveGameplayEffectsContainer& Other)
	: FFastArraySerializer(Other), GameplayEffects_Internal(Other.GameplayEffects_Internal)
{
}

// Copies the serializer state and the main effect list only. The owner, pending effects,
// aggregators and remembered client tags of the assigned container keep their own values.
FActiveGameplayEffectsContainer& FActiveGameplayEffectsContainer::operator=(const FActiveGameplayEffectsContainer& Other)
{
	if (this != &Other)
	{
		FFastArraySerializer::operator=(Other);
		GameplayEffects_Internal = Other.GameplayEffects_Internal;
	}
	return *this;
}

// ---- Lookup -----------------------------------------------------------------------------------------

FActiveGameplayEffect* FActiveGameplayEffectsContainer::GetActiveGameplayEffect(FActiveGameplayEffectHandle Handle)
{
	// The result points into an array, so it holds only until that array changes. After anything
	// that may call listeners, look the handle up again instead of keeping the pointer.
	if (!Handle.IsValid())
	{
		return nullptr;
	}
	for (FActiveGameplayEffect& Effect : GameplayEffects_Internal)
	{
		if (Effect.Handle == Handle && !Effect.IsPendingRemove)
		{
			return &Effect;
		}
	}
	// An effect applied under a lock lives here until DecrementLock moves it, yet it must already
	// be found by its handle.
	for (FActiveGameplayEffect& Effect : PendingAdds)
	{
		if (Effect.Handle == Handle && !Effect.IsPendingRemove)
		{
			return &Effect;
		}
	}
	return nullptr;
}

const FActiveGameplayEffect* FActiveGameplayEffectsContainer::GetActiveGameplayEffect(FActiveGameplayEffectHandle Handle) const
{
	// The cast only lets both versions share one search; the search itself changes nothing.
	return const_cast<FActiveGameplayEffectsContainer*>(this)->GetActiveGameplayEffect(Handle);
}

int32 FActiveGameplayEffectsContainer::GetNumGameplayEffects() const
{
	int32 Count = 0;
	for (const FActiveGameplayEffect& Effect : GameplayEffects_Internal)
	{
		Count += Effect.IsPendingRemove ? 0 : 1;
	}
	for (const FActiveGameplayEffect& Effect : PendingAdds)
	{
		Count += Effect.IsPendingRemove ? 0 : 1;
	}
	return Count;
}

TArray<FActiveGameplayEffectHandle> FActiveGameplayEffectsContainer::GetActiveEffects(const FGameplayEffectQuery& Query) const
{
	TArray<FActiveGameplayEffectHandle> Result;
	// Matches does not look at the removal flag, so effects that have ended but are not yet erased
	// are filtered out here.
	auto Visit = [&Result, &Query](const FActiveGameplayEffect& Effect) {
		if (!Effect.IsPendingRemove && Query.Matches(Effect))
		{
			Result.Add(Effect.Handle);
		}
	};
	for (const FActiveGameplayEffect& Effect : GameplayEffects_Internal)
	{
		Visit(Effect);
	}
	for (const FActiveGameplayEffect& Effect : PendingAdds)
	{
		Visit(Effect);
	}
	return Result;
}

void FActiveGameplayEffectsContainer::GetActiveGameplayEffectsGrantedTags(FGameplayTagContainer& OutTags) const
{
	ForEachActiveEffect([&OutTags](const FActiveGameplayEffect& Effect) {
		// An inhibited effect stays in the list but grants nothing for the time being.
		if (!Effect.bIsInhibited)
		{
			OutTags.AppendTags(Effect.GrantedTags);
		}
	});
}

float FActiveGameplayEffectsContainer::GetEffectContribution(const FAggregatorEvaluateParameters& Parameters,
	FActiveGameplayEffectHandle ActiveHandle, const FGameplayAttribute& Attribute) const
{
	const FAggregator* Aggregator = FindAttributeAggregator(Attribute);
	return Aggregator ? Aggregator->EvaluateContribution(Parameters, ActiveHandle) : 0.f;
}

// ---- Aggregators ------------------------------------------------------------------------------------

FAggregator* FActiveGameplayEffectsContainer::FindAttributeAggregator(const FGameplayAttribute& Attribute) const
{
	const TSharedPtr<FAggregator>* Found = AttributeAggregatorMap.Find(Attribute);
	return Found ? Found->Get() : nullptr;
}

FAggregator* FActiveGameplayEffectsContainer::FindOrCreateAttributeAggregator(const FGameplayAttribute& Attribute)
{
	if (FAggregator* Existing = FindAttributeAggregator(Attribute))
	{
		return Existing;
	}
	// The aggregator starts from the attribute's current base value, or from 0 without an owner.
	// Modifiers are added on top later and leave that base alone.
	const float BaseValue = Owner ? Owner->GetNumericAttributeBase(Attribute) : 0.f;
	TSharedPtr<FAggregator> Created = MakeShared<FAggregator>(BaseValue);
	UAbilitySystemComponent* const OwnerComponent = Owner;
	// Whenever the aggregator turns dirty, the owner is told which attribute is concerned. The
	// lambda captures the owner's pointer and not the container.
	Created->OnDirty.AddLambda([OwnerComponent, Attribute](FAggregator* Aggregator) {
		if (OwnerComponent)
		{
			OwnerComponent->OnAttributeAggregatorDirty(Aggregator, Attribute);
		}
	});
	FAggregator* Result = Created.Get();
	AttributeAggregatorMap.Add(Attribute, Created);
	const UAttributeSet* Set = Owner ? Owner->GetAttributeSubobjectForAttribute(Attribute) : nullptr;
	// If the owner has no such attribute set, the class default object receives the creation
	// callback, so a set class can configure its aggregators either way.
	if (!Set && Attribute.GetAttributeSetClass())
	{
		Set = Attribute.GetAttributeSetClass()->GetDefaultObject<UAttributeSet>();
	}
	if (Set)
	{
		Set->OnAttributeAggregatorCreated(Attribute, Result);
	}
	return Result;
}

// ---- Applying ---------------------------------------------------------------------------------------

bool FActiveGameplayEffectsContainer::IsNetAuthority() const
{
	const AActor* OwnerActor = Owner ? Owner->GetOwner() : nullptr;
	// A container without an owning actor counts as authoritative, so its effects still expire and
	// run their periods.
	return !OwnerActor || OwnerActor->HasAuthority();
}

// Adds stacks to a matching active effect, or creates a new one, and returns its handle.
// bFoundExisting tells the two apart. A spec without a definition yields a default handle and
// changes nothing.
FActiveGameplayEffectHandle FActiveGameplayEffectsContainer::ApplyGameplayEffectSpec(const FGameplayEffectSpec& Spec, bool& bFoundExisting)
{
	bFoundExisting = false;
	if (!Spec.Def)
	{
		return FActiveGameplayEffectHandle();
	}
	const double Now = WorldTimeOf(Owner);
	FScopedActiveGameplayEffectLock Lock(*this);

	if (Spec.Def->StackingType != EGameplayEffectStackingType::None)
	{
		const UAbilitySystemComponent* Source = Spec.GetContext().GetInstigatorAbilitySystemComponent();
		FActiveGameplayEffect* Existing = nullptr;
		// The first live effect with the same definition wins. Under AggregateBySource the
		// instigator's component must match too, so two sources keep separate stacks; other
		// stacking types share one. Pending effects are searched as well, so two applications
		// under one lock still stack.
		auto Consider = [&](FActiveGameplayEffect& Effect) {
			if (!Existing && !Effect.IsPendingRemove && Effect.Spec.Def == Spec.Def
				&& (Spec.Def->StackingType != EGameplayEffectStackingType::AggregateBySource
					|| Effect.Spec.GetContext().GetInstigatorAbilitySystemComponent() == Source))
			{
				Existing = &Effect;
			}
		};
		for (FActiveGameplayEffect& Effect : GameplayEffects_Internal)
		{
			Consider(Effect);
		}
		for (FActiveGameplayEffect& Effect : PendingAdds)
		{
			Consider(Effect);
		}
		if (Existing)
		{
			bFoundExisting = true;
			// A limit of zero or less means unlimited. The sum is made in 64 bits so that it
			// cannot overflow before the cap: 4 stacks plus 3 with a limit of 5 give 5.
			const int32 Limit = Spec.Def->StackLimitCount > 0 ? Spec.Def->StackLimitCount : std::numeric_limits<int32>::max();
			const int32 OldCount = Existing->StackCount;
			const int32 NewCount = int32(std::min<int64>(int64(OldCount) + std::max(Spec.StackCount, 1), Limit));
			const FActiveGameplayEffectHandle Handle = Existing->Handle;
			// A new application restarts the duration.
			Existing->StartWorldTime = Now;
			Existing->StartServerWorldTime = Now;
			// Only the duration and stack count come from the new spec; the rest of the existing
			// spec stays. At the stack limit the duration still restarts, but modifiers are not
			// refreshed and OnStackChanged is not sent.
			Existing->Spec.SetDuration(Spec.GetDuration(), false);
			Existing->Duration = Existing->Spec.GetDuration();
			if (NewCount != OldCount)
			{
				Existing->StackCount = NewCount;
				Existing->Spec.StackCount = NewCount;
				RefreshModifiers(*Existing);
			}
			// Refreshing modifiers can reach attribute listeners that end or move this effect, so
			// Existing is no longer used from here on.
			if (FActiveGameplayEffect* Still = GetActiveGameplayEffect(Handle))
			{
				MarkItemDirty(*Still);
				if (NewCount != OldCount && Still->EventSet)
				{
					// The extra reference keeps the event set alive if a listener removes the
					// effect during the broadcast.
					const TSharedPtr<FActiveGameplayEffectEvents> Events = Still->EventSet;
					Events->OnStackChanged.Broadcast(Handle, NewCount, OldCount);
				}
			}
			return Handle;
		}
	}

	// New effects start in PendingAdds even when no outer lock is held, because this method holds
	// one itself. The main array therefore does not grow under a caller that is iterating over it.
	FActiveGameplayEffect& Added = PendingAdds.AddDefaulted_GetRef();
	Added.Handle = FActiveGameplayEffectHandle::GenerateNewHandle();
	Added.Spec = Spec;
	Added.Spec.StackCount = std::max(Spec.StackCount, 1);
	Added.EffectClass = Spec.Def->GetClass();
	Added.Level = Spec.GetLevel();
	Added.StackCount = Added.Spec.StackCount;
	Added.Duration = Spec.GetDuration();
	Added.Period = Spec.GetPeriod();
	Added.StartWorldTime = Now;
	Added.StartServerWorldTime = Now;
	// The first period falls one full period after application: applied at 10 with period 2, it is
	// due at 12. Nothing in this method executes the effect at once.
	Added.NextPeriodTime = Now + Added.Period;
	Added.EventSet = MakeShared<FActiveGameplayEffectEvents>();
	Spec.GetAllGrantedTags(Added.GrantedTags);
	const FActiveGameplayEffectHandle Handle = Added.Handle;

	// A single component answering false inhibits the effect, but the remaining ones are still
	// called. The effect is looked up before each call, since an earlier component may have
	// removed it.
	bool bActive = true;
	for (const UGameplayEffectComponent* Component : Spec.Def->GEComponents)
	{
		FActiveGameplayEffect* Effect = GetActiveGameplayEffect(Handle);
		if (Component && Effect && !Component->OnActiveGameplayEffectAdded(*this, *Effect))
		{
			bActive = false;
		}
	}
	// Null here means a component removed the effect while it was being added. The handle is still
	// returned, though it no longer finds anything.
	if (FActiveGameplayEffect* Effect = GetActiveGameplayEffect(Handle))
	{
		Effect->bIsInhibited = !bActive;
		MarkItemDirty(*Effect);
		if (bActive)
		{
			AddActiveGameplayEffectGrantedTagsAndModifiers(*Effect);
		}
	}
	return Handle;
}

void FActiveGameplayEffectsContainer::AddActiveGameplayEffectGrantedTagsAndModifiers(FActiveGameplayEffect& Effect)
{
	// The flag pairs this method with its removing counterpart: a second call in a row does
	// nothing, so tags and modifiers are not counted twice. It is set before anything calls out,
	// which also covers calls made from listeners.
	if (Effect.bAppliedToTarget || !Owner)
	{
		return;
	}
	Effect.bAppliedToTarget = true;
	// Everything below may call out (tag events, attribute listeners): work from copies.
	const FActiveGameplayEffectHandle Handle = Effect.Handle;
	const FGameplayTagContainer Tags = Effect.GrantedTags;
	const FGameplayEffectSpec Spec = Effect.Spec;

	if (!Tags.IsEmpty())
	{
		Owner->GameplayTagCountContainer.UpdateTagCount(Tags, 1);
		Owner->MinimalReplicationTags.AddTags(Tags);
	}
	// A periodic effect grants its tags for as long as it is active, but its modifiers do not
	// enter the aggregators. They are applied to the base value at each period by
	// ExecuteActiveEffectsFrom.
	if (Spec.GetPeriod() > 0.f || !Spec.Def)
	{
		return;
	}
	for (int32 Index = 0; Index < Spec.Def->Modifiers.Num(); ++Index)
	{
		const FGameplayModifierInfo& Info = Spec.Def->Modifiers[Index];
		if (!Info.Attribute.IsValid())
		{
			continue;
		}
		FAggregator* Aggregator = FindOrCreateAttributeAggregator(Info.Attribute);
		const float Magnitude = ComputeStackedModifierMagnitude(Spec.GetModifierMagnitude(Index, false), Spec.StackCount, Info.ModifierOp);
		Aggregator->AddAggregatorMod(Magnitude, Info.ModifierOp, Info.EvaluationChannelSettings.GetEvaluationChannel(), &Info.SourceTags,
			&Info.TargetTags, Handle, &Spec.CapturedSourceTags);
	}
}

void FActiveGameplayEffectsContainer::RemoveActiveGameplayEffectGrantedTagsAndModifiers(FActiveGameplayEffect& Effect)
{
	if (!Effect.bAppliedToTarget || !Owner)
	{
		return;
	}
	// Cleared before calling out, so a listener that comes back here does not lower the tag counts
	// a second time.
	Effect.bAppliedToTarget = false;
	const FActiveGameplayEffectHandle Handle = Effect.Handle;
	const FGameplayTagContainer Tags = Effect.GrantedTags;
	const UGameplayEffect* Def = Effect.Spec.Def;
	if (!Tags.IsEmpty())
	{
		Owner->GameplayTagCountContainer.UpdateTagCount(Tags, -1);
		Owner->MinimalReplicationTags.RemoveTags(Tags);
	}
	if (!Def)
	{
		return;
	}
	// Modifiers are taken off by handle, so one call per attribute is enough even when several
	// modifiers of the effect change the same attribute.
	TArray<FGameplayAttribute> Attributes;
	for (const FGameplayModifierInfo& Info : Def->Modifiers)
	{
		if (Info.Attribute.IsValid())
		{
			Attributes.AddUnique(Info.Attribute);
		}
	}
	for (const FGameplayAttribute& Attribute : Attributes)
	{
		if (FAggregator* Aggregator = FindAttributeAggregator(Attribute))
		{
			Aggregator->RemoveAggregatorMod(Handle);
		}
	}
}

// Replaces the effect's aggregator modifiers after a change of stack count. Granted tags are left
// alone, as they do not depend on the count. An inhibited effect has nothing to replace and gets
// its new magnitudes when it is next applied.
void FActiveGameplayEffectsContainer::RefreshModifiers(FActiveGameplayEffect& Effect)
{
	if (!Effect.bAppliedToTarget)
	{
		return;
	}
	const FActiveGameplayEffectHandle Handle = Effect.Handle;
	const FGameplayEffectSpec Spec = Effect.Spec;
	if (Spec.GetPeriod() > 0.f || !Spec.Def)
	{
		return;
	}
	// All old modifiers go before any new one is added. In a single combined loop, a second
	// modifier on the same attribute would remove, by handle, the one just added for the first.
	for (const FGameplayModifierInfo& Info : Spec.Def->Modifiers)
	{
		if (FAggregator* Aggregator = Info.Attribute.IsValid() ? FindAttributeAggregator(Info.Attribute) : nullptr)
		{
			Aggregator->RemoveAggregatorMod(Handle);
		}
	}
	for (int32 Index = 0; Index < Spec.Def->Modifiers.Num(); ++Index)
	{
		const FGameplayModifierInfo& Info = Spec.Def->Modifiers[Index];
		if (!Info.Attribute.IsValid())
		{
			continue;
		}
		FAggregator* Aggregator = FindOrCreateAttributeAggregator(Info.Attribute);
		const float Magnitude = ComputeStackedModifierMagnitude(Spec.GetModifierMagnitude(Index, false), Spec.StackCount, Info.ModifierOp);
		Aggregator->AddAggregatorMod(Magnitude, Info.ModifierOp, Info.EvaluationChannelSettings.GetEvaluationChannel(), &Info.SourceTags,
			&Info.TargetTags, Handle, &Spec.CapturedSourceTags);
	}
}

// ---- Executing --------------------------------------------------------------------------------------

void FActiveGameplayEffectsContainer::ApplyModToBase(FGameplayModifierEvaluatedData& ModEvalData, const FGameplayEffectSpec& Spec)
{
	if (!Owner || !ModEvalData.Attribute.IsValid())
	{
		return;
	}
	UAttributeSet* Set = Owner->GetAttributeSubobjectForAttribute(ModEvalData.Attribute);
	if (!Set)
	{
		return;
	}
	FGameplayEffectModCallbackData CallbackData(Spec, ModEvalData, *Owner);
	if (!Set->PreGameplayEffectExecute(CallbackData))
	{
		return;
	}
	const float OldBase = Owner->GetNumericAttributeBase(ModEvalData.Attribute);
	float NewBase = OldBase;
	switch (ModEvalData.ModifierOp)
	{
	case EGameplayModOp::Additive: NewBase = OldBase + ModEvalData.Magnitude; break;
	case EGameplayModOp::Multiplicitive: NewBase = OldBase * ModEvalData.Magnitude; break;
	// Dividing by zero leaves the base unchanged. Otherwise a base of 100 with magnitude 4 becomes
	// 25.
	case EGameplayModOp::Division: NewBase = ModEvalData.Magnitude != 0.f ? OldBase / ModEvalData.Magnitude : OldBase; break;
	case EGameplayModOp::Override: NewBase = ModEvalData.Magnitude; break;
	default: break;
	}
	Owner->SetNumericAttributeBase_Internal(ModEvalData.Attribute, NewBase, &CallbackData);
	Set->PostGameplayEffectExecute(CallbackData);
}

// Runs a spec once against base values: first its modifiers, then its custom calculations, then
// its components. Calculations therefore run after the modifiers have changed the bases.
void FActiveGameplayEffectsContainer::ExecuteActiveEffectsFrom(FGameplayEffectSpec& Spec, FActiveGameplayEffectHandle SourceHandle)
{
	if (!Owner || !Spec.Def)
	{
		return;
	}
	FScopedActiveGameplayEffectLock Lock(*this);
	// The owner's tags are read once, so each modifier is tested against the same tags even if an
	// earlier one causes them to change.
	FGameplayTagContainer TargetTags;
	Owner->GetOwnedGameplayTags(TargetTags);
	for (int32 Index = 0; Index < Spec.Def->Modifiers.Num(); ++Index)
	{
		const FGameplayModifierInfo& Info = Spec.Def->Modifiers[Index];
		if (!Info.Attribute.IsValid())
		{
			continue;
		}
		if ((!Info.SourceTags.IsEmpty() && !Info.SourceTags.RequirementsMet(Spec.CapturedSourceTags))
			|| (!Info.TargetTags.IsEmpty() && !Info.TargetTags.RequirementsMet(TargetTags)))
		{
			continue;
		}
		FGameplayModifierEvaluatedData Data(Info.Attribute, Info.ModifierOp,
			ComputeStackedModifierMagnitude(Spec.GetModifierMagnitude(Index, false), Spec.StackCount, Info.ModifierOp), SourceHandle);
		ApplyModToBase(Data, Spec);
	}
	for (const FGameplayEffectExecutionDefinition& Execution : Spec.Def->Executions)
	{
		const UClass* Class = Execution.CalculationClass.Get();
		const UGameplayEffectExecutionCalculation* Calculation = Class ? Class->GetDefaultObject<UGameplayEffectExecutionCalculation>() : nullptr;
		if (!Calculation)
		{
			continue;
		}
		FGameplayEffectCustomExecutionParameters Parameters(Spec, Owner);
		FGameplayEffectCustomExecutionOutput Output;
		Calculation->Execute(Parameters, Output);
		// Taken by value, so the handle can be stamped on without touching the output. These
		// results go to the base as they are, without the stack scaling used for plain modifiers.
		for (FGameplayModifierEvaluatedData Data : Output.GetOutputModifiers())
		{
			Data.Handle = SourceHandle;
			ApplyModToBase(Data, Spec);
		}
	}
	for (const UGameplayEffectComponent* Component : Spec.Def->GEComponents)
	{
		if (Component)
		{
			Component->OnGameplayEffectExecuted(*this, Spec);
		}
	}
}

void FActiveGameplayEffectsContainer::ExecutePeriodicEffect(FActiveGameplayEffectHandle Handle)
{
	FActiveGameplayEffect* Effect = GetActiveGameplayEffect(Handle);
	if (!Effect || Effect->bIsInhibited || !Owner)
	{
		return;
	}
	// The execution may end the effect or move it in memory. The copy keeps the spec usable for
	// the whole run and for the broadcast after it.
	FGameplayEffectSpec Spec = Effect->Spec;
	ExecuteActiveEffectsFrom(Spec, Handle);
	Owner->OnPeriodicGameplayEffectExecuteDelegateOnSelf.Broadcast(Owner, Spec, Handle);
}

// ---- Time -------------------------------------------------------------------------------------------

double FActiveGameplayEffectsContainer::GetNextTimedEventTime() const
{
	// The result is -1 when nothing is timed. An effect started at 10 with duration 5 and its next
	// period at 12 contributes both 15 and 12, so 12 is returned.
	double Next = -1.0;
	auto Consider = [&Next](double Time) {
		if (Next < 0.0 || Time < Next)
		{
			Next = Time;
		}
	};
	ForEachActiveEffect([&Consider](const FActiveGameplayEffect& Effect) {
		if (Effect.Duration >= 0.f)
		{
			Consider(Effect.StartWorldTime + Effect.Duration);
		}
		if (Effect.Period > 0.f)
		{
			Consider(Effect.NextPeriodTime);
		}
	});
	return Next;
}

void FActiveGameplayEffectsContainer::CheckTimes(double Now)
{
	// Clients do not expire effects or run periods themselves; they wait for the authority to
	// replicate the outcome.
	if (!IsNetAuthority())
	{
		return;
	}
	FScopedActiveGameplayEffectLock Lock(*this);
	// Handles are gathered first, because periods and removals below can add or end effects.
	// Effects added meanwhile wait for the next call.
	TArray<FActiveGameplayEffectHandle> Handles;
	ForEachActiveEffect([&Handles](const FActiveGameplayEffect& Effect) { Handles.Add(Effect.Handle); });
	for (const FActiveGameplayEffectHandle& Handle : Handles)
	{
		// Periods due by now (up to and including the one at the end of the duration).
		for (int32 Guard = 0; Guard < 1024; ++Guard)
		{
			FActiveGameplayEffect* Effect = GetActiveGameplayEffect(Handle);
			if (!Effect || Effect->Period <= 0.f || Now + TimeTolerance < Effect->NextPeriodTime)
			{
				break;
			}
			// With start 0, period 1 and duration 3, a late call at time 10 runs the periods at 1,
			// 2 and 3. The next, at 4, lies past the end and stops the loop.
			if (Effect->Duration >= 0.f && Effect->NextPeriodTime > Effect->StartWorldTime + Effect->Duration + TimeTolerance)
			{
				break;
			}
			// Advanced before executing, since the pointer may be stale afterwards. An inhibited
			// effect's schedule moves on too, so missed periods are not made up when it resumes.
			Effect->NextPeriodTime += Effect->Period;
			ExecutePeriodicEffect(Handle);
		}
		FActiveGameplayEffect* Effect = GetActiveGameplayEffect(Handle);
		// Expiry is checked after the periods, so a period due exactly at the end still runs.
		if (Effect && Effect->Duration >= 0.f && Now + TimeTolerance >= Effect->StartWorldTime + Effect->Duration)
		{
			RemoveActiveGameplayEffect(Handle, -1);
		}
	}
}

// ---- Tag requirements -------------------------------------------------------------------------------

void FActiveGameplayEffectsContainer::OnOwnerTagsChanged()
{
	if (!Owner || !IsNetAuthority())
	{
		return;
	}
	FScopedActiveGameplayEffectLock Lock(*this);
	TArray<FActiveGameplayEffectHandle> Handles;
	ForEachActiveEffect([&Handles](const FActiveGameplayEffect& Effect) {
		if (Effect.Spec.Def && Effect.Spec.Def->FindComponent<UTargetTagRequirementsGameplayEffectComponent>())
		{
			Handles.Add(Effect.Handle);
		}
	});
	for (const FActiveGameplayEffectHandle& Handle : Handles)
	{
		FActiveGameplayEffect* Effect = GetActiveGameplayEffect(Handle);
		if (!Effect)
		{
			continue;
		}
		const auto* Requirements = Effect->Spec.Def->FindComponent<UTargetTagRequirementsGameplayEffectComponent>();
		// Read anew for every effect, because handling the previous one may have granted or
		// removed tags.
		FGameplayTagContainer Tags;
		Owner->GetOwnedGameplayTags(Tags);
		// An empty removal requirement means there is no removal rule, so it must not end the
		// effect.
		if (!Requirements->RemovalTagRequirements.IsEmpty() && Requirements->RemovalTagRequirements.RequirementsMet(Tags))
		{
			RemoveActiveGameplayEffect(Handle, -1);
			continue;
		}
		const bool bShouldBeInhibited = !Requirements->OngoingTagRequirements.RequirementsMet(Tags);
		// Acting only on a real change avoids needless replication and repeated tag and modifier
		// work.
		if (bShouldBeInhibited == Effect->bIsInhibited)
		{
			continue;
		}
		Effect->bIsInhibited = bShouldBeInhibited;
		MarkItemDirty(*Effect);
		if (bShouldBeInhibited)
		{
			RemoveActiveGameplayEffectGrantedTagsAndModifiers(*Effect);
		}
		else
		{
			AddActiveGameplayEffectGrantedTagsAndModifiers(*Effect);
		}
	}
}

// ---- Removing ---------------------------------------------------------------------------------------

bool FActiveGameplayEffectsContainer::RemoveActiveGameplayEffect(FActiveGameplayEffectHandle Handle, int32 StacksToRemove)
{
	FActiveGameplayEffect* Effect = GetActiveGameplayEffect(Handle);
	if (!Effect || StacksToRemove == 0)
	{
		return false;
	}
	FScopedActiveGameplayEffectLock Lock(*this);
	if (StacksToRemove > 0 && StacksToRemove < Effect->StackCount)
	{
		const int32 OldCount = Effect->StackCount;
		Effect->StackCount = OldCount - StacksToRemove;
		Effect->Spec.StackCount = Effect->StackCount;
		const int32 NewCount = Effect->StackCount;
		RefreshModifiers(*Effect);
		if (FActiveGameplayEffect* Still = GetActiveGameplayEffect(Handle))
		{
			MarkItemDirty(*Still);
			if (const TSharedPtr<FActiveGameplayEffectEvents> Events = Still->EventSet)
			{
				Events->OnStackChanged.Broadcast(Handle, NewCount, OldCount);
			}
		}
		return true;
	}

	// Marked first, so that listeners below see it gone and cannot remove it twice.
	Effect->IsPendingRemove = true;
	// Makes DecrementLock erase the flagged entries once the last lock is released.
	++PendingRemoves;
	RemoveActiveGameplayEffectGrantedTagsAndModifiers(*Effect);
	// Listeners get this copy, which stays put whatever they do to the arrays. Info.ActiveEffect
	// points at it, so it must not be kept beyond the broadcast.
	const FActiveGameplayEffect Ended = *Effect;
	FGameplayEffectRemovalInfo Info;
	// An effect without a time limit always ends prematurely. With start 10 and duration 5,
	// removal at 14 is premature and at 15 is not.
	Info.bPrematureRemoval = Ended.Duration < 0.f || WorldTimeOf(Owner) + TimeTolerance < Ended.StartWorldTime + Ended.Duration;
	Info.StackCount = Ended.StackCount;
	Info.EffectContext = Ended.Spec.GetContext();
	Info.ActiveEffect = &Ended;
	if (Ended.EventSet)
	{
		Ended.EventSet->OnEffectRemoved.Broadcast(Info);
	}
	if (Owner)
	{
		Owner->OnAnyGameplayEffectRemovedDelegate.Broadcast(Ended);
		Owner->OnGameplayEffectEnded(Ended);
	}
	return true;
}

// Only the release of the outermost lock changes the arrays; nested releases just count down.
void FActiveGameplayEffectsContainer::DecrementLock()
{
	check(ScopedLockCount > 0);
	if (--ScopedLockCount > 0)
	{
		return;
	}
	if (PendingRemoves > 0)
	{
		// Removal comes before the move below, so an effect both added and ended under the same
		// lock never enters the main list.
		GameplayEffects_Internal.RemoveAll([](const FActiveGameplayEffect& Effect) { return Effect.IsPendingRemove; });
		PendingAdds.RemoveAll([](const FActiveGameplayEffect& Effect) { return Effect.IsPendingRemove; });
		PendingRemoves = 0;
		MarkArrayDirty();
	}
	if (PendingAdds.Num() > 0)
	{
		for (FActiveGameplayEffect& Effect : PendingAdds)
		{
			FActiveGameplayEffect& Moved = GameplayEffects_Internal.Add_GetRef(MoveTemp(Effect));
			MarkItemDirty(Moved);
		}
		PendingAdds.Reset();
	}
}

void FActiveGameplayEffectsContainer::Reset()
{
	GameplayEffects_Internal.Reset();
	PendingAdds.Reset();
	PendingRemoves = 0;
	AttributeAggregatorMap.Reset();
	ClientAppliedTags.Reset();
	MarkArrayDirty();
}

// ---- Client side ------------------------------------------------------------------------------------

void FActiveGameplayEffectsContainer::ClientApplyTags(const FActiveGameplayEffect& Effect)
{
	if (!Owner || Effect.bIsInhibited || Effect.GrantedTags.IsEmpty())
	{
		return;
	}
	// The counted set is remembered by handle, because replication overwrites the effect's own
	// tags before the old ones can be taken off.
	ClientAppliedTags.Add(Effect.Handle.Handle, Effect.GrantedTags);
	Owner->GameplayTagCountContainer.UpdateTagCount(Effect.GrantedTags, 1);
}

void FActiveGameplayEffectsContainer::ClientRemoveTags(int32 Handle)
{
	FGameplayTagContainer Tags;
	if (const FGameplayTagContainer* Found = ClientAppliedTags.Find(Handle))
	{
		// Copied and erased before the count changes, so a repeated call for this handle finds
		// nothing left to subtract. An effect that never had tags counted is simply not found.
		Tags = *Found;
		ClientAppliedTags.Remove(Handle);
	}
	if (Owner && !Tags.IsEmpty())
	{
		Owner->GameplayTagCountContainer.UpdateTagCount(Tags, -1);
	}
}

// ---- Queries ----------------------------------------------------------------------------------------

bool FGameplayEffectQuery::Matches(const FActiveGameplayEffect& Effect) const
{
	if (IgnoreHandles.Contains(Effect.Handle))
	{
		return false;
	}
	const UGameplayEffect* Def = Effect.Spec.Def;
	// The class must be exactly the same; an effect of a derived class does not match.
	if (EffectDefinition.Get() && (!Def || Def->GetClass() != EffectDefinition.Get()))
	{
		return false;
	}
	if (!OwningTagQuery.IsEmpty() && !OwningTagQuery.Matches(Effect.GrantedTags))
	{
		return false;
	}
	if (!EffectTagQuery.IsEmpty())
	{
		FGameplayTagContainer AssetTags;
		Effect.Spec.GetAllAssetTags(AssetTags);
		if (!EffectTagQuery.Matches(AssetTags))
		{
			return false;
		}
	}
	if (ModifyingAttribute.IsValid())
	{
		bool bModifies = false;
		if (Def)
		{
			for (const FGameplayModifierInfo& Info : Def->Modifiers)
			{
				// One modifier on the attribute is enough, whatever its operation. Custom
				// calculations are not considered.
				bModifies = bModifies || Info.Attribute == ModifyingAttribute;
			}
		}
		if (!bModifies)
		{
			return false;
		}
	}
	if (EffectSource.IsValid() && Effect.Spec.GetContext().GetInstigatorAbilitySystemComponent() != EffectSource.Get())
	{
		return false;
	}
	// The custom test runs last, only for effects that passed all the others.
	return !CustomMatch || CustomMatch(Effect);
}

FGameplayEffectQuery FGameplayEffectQuery::MakeQuery_MatchAnyOwningTags(const FGameplayTagContainer& InTags)
{
	FGameplayEffectQuery Query;
	// The owning tags are those the effect grants to its target, not tags the target has from
	// elsewhere.
	Query.OwningTagQuery = FGameplayTagQuery::MakeQuery_MatchAnyTags(InTags);
	return Query;
}

FGameplayEffectQuery FGameplayEffectQuery::MakeQuery_MatchAllOwningTags(const FGameplayTagContainer& InTags)
{
	FGameplayEffectQuery Query;
	Query.OwningTagQuery = FGameplayTagQuery::MakeQuery_MatchAllTags(InTags);
	return Query;
}

FGameplayEffectQuery FGameplayEffectQuery::MakeQuery_MatchNoOwningTags(const FGameplayTagContainer& InTags)
{
	FGameplayEffectQuery Query;
	Query.OwningTagQuery = FGameplayTagQuery::MakeQuery_MatchNoTags(InTags);
	return Query;
}

FGameplayEffectQuery FGameplayEffectQuery::MakeQuery_MatchAnyEffectTags(const FGameplayTagContainer& InTags)
{
	FGameplayEffectQuery Query;
	// Tested against the effect's asset tags, which describe the effect itself, rather than the
	// tags it grants.
	Query.EffectTagQuery = FGameplayTagQuery::MakeQuery_MatchAnyTags(InTags);
	return Query;
}
