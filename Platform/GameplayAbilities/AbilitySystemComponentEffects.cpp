// The gameplay-effect and attribute half of UAbilitySystemComponent (the tag and ability half is in
// AbilitySystemComponent.cpp).
#include "GameplayAbilities/AbilitySystemComponent.h"

#include "Engine/GameFramework/Actor.h"
#include "Engine/World/World.h"
#include "GameplayAbilities/GameplayEffectComponent.h"
#include "Net/UnrealNetwork.h"

namespace
{
	// A component with no owner counts as authoritative, so the guards built on this turn a call
	// away only when there is an owner and it lacks authority.
	bool IsOwnerAuthoritative(const UAbilitySystemComponent* Component)
	{
		const AActor* Owner = Component->GetOwner();
		return !Owner || Owner->HasAuthority();
	}
}

// ---- Set-up -----------------------------------------------------------------------------------------

void UAbilitySystemComponent::PostInitProperties()
{
	Super::PostInitProperties();
	SetIsReplicated(true);
	ActiveGameplayEffects.RegisterWithOwner(this);
	EffectsTick.Target = this;
	EffectsTick.bCanEverTick = true;
	EffectsTick.TickGroup = TG_PrePhysics;
	OwnedTagsChangedHandle = GameplayTagCountContainer.RegisterGenericGameplayEvent().AddUObject(this,
		&UAbilitySystemComponent::OnOwnedTagsChangedForEffects);
	// Both COND_Dynamic properties need a condition for the initial ReplicationMode, since
	// SetReplicationMode may not be called at all.
	UpdateEffectReplicationConditions();
}

void UAbilitySystemComponent::BeginDestroy()
{
	// The tick function is a member of this object, so it has to leave the tick lists before the
	// object's memory goes away.
	EffectsTick.UnRegisterTickFunction();
	Kestrune::Net::ClearDynamicConditions(this);
	Super::BeginDestroy();
}

void UAbilitySystemComponent::GetLifetimeReplicatedProps(TArray<FLifetimeProperty>& OutLifetimeProps) const
{
	Super::GetLifetimeReplicatedProps(OutLifetimeProps);
	DOREPLIFETIME(UAbilitySystemComponent, SpawnedAttributes);
	// COND_Dynamic leaves the choice of receivers to run time, per object.
	// UpdateEffectReplicationConditions supplies the real condition for this property and the
	// next.
	DOREPLIFETIME_CONDITION(UAbilitySystemComponent, ActiveGameplayEffects, COND_Dynamic);
	DOREPLIFETIME_CONDITION(UAbilitySystemComponent, MinimalReplicationTags, COND_Dynamic);
	GetAbilityLifetimeReplicatedProps(OutLifetimeProps);
}

void UAbilitySystemComponent::SetReplicationMode(EGameplayEffectReplicationMode NewReplicationMode)
{
	ReplicationMode = NewReplicationMode;
	UpdateEffectReplicationConditions();
}

// The two conditions complement each other, so that a connection gets either the effects
// themselves or only the tag counts. Full sends effects to everyone and tags to no one. Mixed
// sends effects to the owning connection and tags to the others. Minimal sends no effects and
// gives everyone the tags. A new mode has to set both conditions to keep this split.
void UAbilitySystemComponent::UpdateEffectReplicationConditions()
{
	ELifetimeCondition EffectsCondition = COND_None;
	ELifetimeCondition TagsCondition = COND_Never;
	switch (ReplicationMode)
	{
	case EGameplayEffectReplicationMode::Full: break;
	case EGameplayEffectReplicationMode::Mixed:
		EffectsCondition = COND_OwnerOnly;
		TagsCondition = COND_SkipOwner;
		break;
	case EGameplayEffectReplicationMode::Minimal:
		EffectsCondition = COND_Never;
		TagsCondition = COND_None;
		break;
	}
	Kestrune::Net::SetDynamicCondition(this, FName(TEXT("ActiveGameplayEffects")), EffectsCondition);
	Kestrune::Net::SetDynamicCondition(this, FName(TEXT("MinimalReplicationTags")), TagsCondition);
}

void UAbilitySystemComponent::OnRep_MinimalReplicationTags()
{
	// Applies the difference between what the server's map says and what this copy applied before.
	for (int32 Index = 0; Index < MinimalReplicationTags.Tags.Num(); ++Index)
	{
		const FGameplayTag& Tag = MinimalReplicationTags.Tags[Index];
		// Tags and Counts are parallel arrays. Only the difference is added, because the container
		// may also hold counts for this tag from elsewhere: if the server says 3 and this copy
		// applied 1, the update is +2.
		const int32 Delta = MinimalReplicationTags.Counts[Index] - AppliedMinimalTags.GetCount(Tag);
		if (Delta != 0)
		{
			GameplayTagCountContainer.UpdateTagCount(Tag, Delta);
		}
	}
	// The loop above visits only tags in the server's map, so a tag that has dropped out of it is
	// taken back here in full: one applied twice gets -2.
	for (int32 Index = 0; Index < AppliedMinimalTags.Tags.Num(); ++Index)
	{
		const FGameplayTag& Tag = AppliedMinimalTags.Tags[Index];
		if (MinimalReplicationTags.GetCount(Tag) == 0)
		{
			GameplayTagCountContainer.UpdateTagCount(Tag, -AppliedMinimalTags.Counts[Index]);
		}
	}
	// This becomes the baseline for the next update. Without it the same differences would be
	// added again.
	AppliedMinimalTags = MinimalReplicationTags;
}

void UAbilitySystemComponent::FEffectsTickFunction::ExecuteTick(float DeltaTime, ELevelTick TickType)
{
	if (IsValid(Target))
	{
		Target->CheckActiveEffectTimes();
	}
}

// Registration waits until an effect needs timing, so components without such effects do not tick.
// Repeated calls do nothing, and when there is no world yet the next timed effect tries again.
void UAbilitySystemComponent::EnsureEffectsTickRegistered()
{
	if (!EffectsTick.IsTickFunctionRegistered())
	{
		if (UWorld* World = GetWorld())
		{
			EffectsTick.RegisterTickFunction(World);
		}
	}
}

void UAbilitySystemComponent::CheckActiveEffectTimes()
{
	const UWorld* World = GetWorld();
	if (World)
	{
		// Takes the absolute world time rather than the frame's delta, so the result does not
		// depend on how often the tick ran.
		ActiveGameplayEffects.CheckTimes(World->GetTimeSeconds());
	}
}

// ---- Attribute sets ---------------------------------------------------------------------------------

void UAbilitySystemComponent::AddSpawnedAttribute(UAttributeSet* Attribute)
{
	// Refusing duplicates keeps one entry per set, matching the single subobject registration that
	// RemoveSpawnedAttribute undoes.
	if (!IsValid(Attribute) || SpawnedAttributes.Contains(Attribute))
	{
		return;
	}
	SpawnedAttributes.Add(Attribute);
	Attribute->OwningComponent = this;
	// SpawnedAttributes replicates only references to the sets. Their own properties travel
	// because each set is registered as a subobject.
	AddReplicatedSubObject(Attribute);
}

void UAbilitySystemComponent::RemoveSpawnedAttribute(UAttributeSet* Attribute)
{
	if (SpawnedAttributes.Remove(Attribute) > 0)
	{
		RemoveReplicatedSubObject(Attribute);
		// The back pointer is cleared only while it still names this component, so a set that was
		// since added to another component keeps its new owner.
		if (Attribute && Attribute->OwningComponent.Get() == this)
		{
			Attribute->OwningComponent.Reset();
		}
	}
}

void UAbilitySystemComponent::RemoveAllSpawnedAttributes()
{
	// Iterates over a copy because RemoveSpawnedAttribute shrinks SpawnedAttributes during the
	// loop.
	const TArray<UAttributeSet*> Sets = SpawnedAttributes;
	for (UAttributeSet* Set : Sets)
	{
		RemoveSpawnedAttribute(Set);
	}
}

const UAttributeSet* UAbilitySystemComponent::GetAttributeSet(TSubclassOf<UAttributeSet> SetClass) const
{
	for (const UAttributeSet* Set : SpawnedAttributes)
	{
		if (IsValid(Set) && SetClass.Get() && Set->IsA(SetClass.Get()))
		{
			return Set;
		}
	}
	return nullptr;
}

// IsA also accepts derived sets, so an attribute declared on a base class is found on a subclass
// instance. If several sets match, the one added first wins, and every read and write of the
// attribute goes to it.
UAttributeSet* UAbilitySystemComponent::GetAttributeSubobjectForAttribute(const FGameplayAttribute& Attribute) const
{
	if (!Attribute.IsValid())
	{
		return nullptr;
	}
	for (UAttributeSet* Set : SpawnedAttributes)
	{
		if (IsValid(Set) && Set->IsA(Attribute.GetAttributeSetClass()))
		{
			return Set;
		}
	}
	return nullptr;
}

bool UAbilitySystemComponent::HasAttributeSetForAttribute(const FGameplayAttribute& Attribute) const
{
	return GetAttributeSubobjectForAttribute(Attribute) != nullptr;
}

// ---- Attribute values -------------------------------------------------------------------------------

float UAbilitySystemComponent::GetNumericAttribute(const FGameplayAttribute& Attribute) const
{
	const FGameplayAttributeData* Data = Attribute.GetGameplayAttributeData(GetAttributeSubobjectForAttribute(Attribute));
	return Data ? Data->GetCurrentValue() : 0.f;
}

float UAbilitySystemComponent::GetNumericAttributeBase(const FGameplayAttribute& Attribute) const
{
	const FGameplayAttributeData* Data = Attribute.GetGameplayAttributeData(GetAttributeSubobjectForAttribute(Attribute));
	return Data ? Data->GetBaseValue() : 0.f;
}

// Does the same lookup as GetNumericAttribute, but the flag tells a missing attribute from one
// whose value really is 0.
float UAbilitySystemComponent::GetGameplayAttributeValue(const FGameplayAttribute& Attribute, bool& bSuccessfullyFoundAttribute) const
{
	const FGameplayAttributeData* Data = Attribute.GetGameplayAttributeData(GetAttributeSubobjectForAttribute(Attribute));
	bSuccessfullyFoundAttribute = Data != nullptr;
	return Data ? Data->GetCurrentValue() : 0.f;
}

void UAbilitySystemComponent::SetNumericAttributeBase(const FGameplayAttribute& Attribute, float NewBaseValue)
{
	SetNumericAttributeBase_Internal(Attribute, NewBaseValue, nullptr);
}

// Writes the base value first, then brings the current value into line, either through the
// attribute's aggregator or directly. ModData is null when no effect execution lies behind the
// change.
void UAbilitySystemComponent::SetNumericAttributeBase_Internal(const FGameplayAttribute& Attribute, float NewBaseValue,
	const FGameplayEffectModCallbackData* ModData)
{
	UAttributeSet* Set = GetAttributeSubobjectForAttribute(Attribute);
	FGameplayAttributeData* Data = Attribute.GetGameplayAttributeData(Set);
	if (!Data)
	{
		return;
	}
	float NewBase = NewBaseValue;
	// The hook gets a local copy that it may clamp, and everything after it uses that copy: a
	// request for 120 clamped to 100 stores 100 and reports 100.
	Set->PreAttributeBaseChange(Attribute, NewBase);
	const float OldBase = Data->GetBaseValue();
	Data->SetBaseValue(NewBase);
	Set->PostAttributeBaseChange(Attribute, OldBase, NewBase);
	if (FAggregator* Aggregator = ActiveGameplayEffects.FindAttributeAggregator(Attribute))
	{
		// OnAttributeAggregatorDirty has no parameter for the mod data, so it is passed through
		// CurrentModData while the base is set. Saving the old value instead of clearing it keeps
		// nested calls right: when an inner base change returns, the outer one still has its own
		// data.
		const FGameplayEffectModCallbackData* Previous = CurrentModData;
		CurrentModData = ModData;
		Aggregator->SetBaseValue(NewBase);
		CurrentModData = Previous;
	}
	else
	{
		// Without an aggregator there are no modifiers to evaluate, so the current value follows
		// the base: a base of 50 is offered as a current value of 50.
		SetNumericAttribute_Internal(Attribute, NewBase, ModData);
	}
}

void UAbilitySystemComponent::SetNumericAttribute_Internal(const FGameplayAttribute& Attribute, float NewFloatValue,
	const FGameplayEffectModCallbackData* ModData)
{
	UAttributeSet* Set = GetAttributeSubobjectForAttribute(Attribute);
	FGameplayAttributeData* Data = Attribute.GetGameplayAttributeData(Set);
	if (!Data)
	{
		return;
	}
	float NewValue = NewFloatValue;
	Set->PreAttributeChange(Attribute, NewValue);
	const float OldValue = Data->GetCurrentValue();
	Data->SetCurrentValue(NewValue);
	Set->PostAttributeChange(Attribute, OldValue, NewValue);
	// The comparison uses the value left by PreAttributeChange. With an old value of 100, a
	// request for 120 clamped to 100 still runs both hooks but broadcasts nothing.
	if (OldValue != NewValue)
	{
		if (FOnGameplayAttributeValueChange* Delegate = AttributeValueChangeDelegates.Find(Attribute))
		{
			FOnAttributeChangeData Change;
			Change.Attribute = Attribute;
			Change.NewValue = NewValue;
			Change.OldValue = OldValue;
			Change.GEModData = ModData;
			Delegate->Broadcast(Change);
		}
	}
}

// Recalculates the current value from the aggregator and the owner's present tags. Without
// authority nothing is written, which leaves the replicated value alone.
void UAbilitySystemComponent::OnAttributeAggregatorDirty(FAggregator* Aggregator, const FGameplayAttribute& Attribute)
{
	if (!Aggregator || !IsOwnerAuthoritative(this))
	{
		return;
	}
	FAggregatorEvaluateParameters Parameters;
	GetAggregatorEvaluateParameters(Parameters);
	SetNumericAttribute_Internal(Attribute, Aggregator->Evaluate(Parameters), CurrentModData);
}

void UAbilitySystemComponent::ApplyModToAttribute(const FGameplayAttribute& Attribute, EGameplayModOp ModifierOp, float ModifierMagnitude)
{
	if (!HasAttributeSetForAttribute(Attribute))
	{
		return;
	}
	// No effect stands behind this change, so an empty spec is handed over. The modifier goes into
	// the base value and leaves no active effect to remove later.
	const FGameplayEffectSpec Spec;
	FGameplayModifierEvaluatedData Data(Attribute, ModifierOp, ModifierMagnitude);
	ActiveGameplayEffects.ApplyModToBase(Data, Spec);
}

// The entry is created on first request, while SetNumericAttribute_Internal only looks it up, so
// unwatched attributes add no entries. Bind at once rather than keeping the reference, because
// adding another attribute can move the map's storage.
FOnGameplayAttributeValueChange& UAbilitySystemComponent::GetGameplayAttributeValueChangeDelegate(const FGameplayAttribute& Attribute)
{
	return AttributeValueChangeDelegates.FindOrAdd(Attribute);
}

void UAbilitySystemComponent::GetAggregatorEvaluateParameters(FAggregatorEvaluateParameters& OutParameters) const
{
	// The parameters hold only a pointer, so the tags live in a member that outlasts this call.
	// That buffer is shared: evaluate before calling this again.
	GetOwnedGameplayTags(EvaluationTargetTags);
	OutParameters.TargetTags = &EvaluationTargetTags;
}

// ---- Applying effects -------------------------------------------------------------------------------

FGameplayEffectContextHandle UAbilitySystemComponent::MakeEffectContext() const
{
	FGameplayEffectContextHandle Context(new FGameplayEffectContext());
	// The context stores a non-const pointer to its source, hence the cast in this const method.
	// ApplyGameplayEffectSpecToSelf later reads it back to notify the source.
	Context.Get()->SetAbilitySystemComponent(const_cast<UAbilitySystemComponent*>(this));
	Context.AddInstigator(GetOwnerActor(), GetAvatarActor());
	return Context;
}

FGameplayEffectSpecHandle UAbilitySystemComponent::MakeOutgoingSpec(TSubclassOf<UGameplayEffect> GameplayEffectClass, float Level,
	FGameplayEffectContextHandle Context) const
{
	if (!GameplayEffectClass.Get())
	{
		return FGameplayEffectSpecHandle();
	}
	if (!Context.IsValid())
	{
		Context = MakeEffectContext();
	}
	// The definition is the class's default object, shared by every spec of that class, so
	// per-application data belongs in the spec.
	const UGameplayEffect* Definition = GameplayEffectClass.Get()->GetDefaultObject<UGameplayEffect>();
	return FGameplayEffectSpecHandle(new FGameplayEffectSpec(Definition, Context, Level));
}

// Applies a spec to this component in a fixed order: magnitudes, permission checks, execution or
// activation, then notifications. An invalid handle does not by itself mean failure, since a
// successful instant effect returns one too.
FActiveGameplayEffectHandle UAbilitySystemComponent::ApplyGameplayEffectSpecToSelf(const FGameplayEffectSpec& GameplayEffect)
{
	if (!IsOwnerAuthoritative(this) || !GameplayEffect.Def)
	{
		return FActiveGameplayEffectHandle();
	}
	// Works on a copy because the magnitudes are calculated for this target. The caller's spec
	// stays unchanged and can be applied to other targets.
	FGameplayEffectSpec Spec = GameplayEffect;
	Spec.CalculateModifierMagnitudes(this);
	const UGameplayEffect* Def = Spec.Def;
	// Every component is asked before any attribute or active effect changes, so a single refusal
	// ends the application without a half-applied effect.
	for (const UGameplayEffectComponent* Component : Def->GEComponents)
	{
		if (Component && !Component->CanGameplayEffectApply(ActiveGameplayEffects, Spec))
		{
			return FActiveGameplayEffectHandle();
		}
	}

	FActiveGameplayEffectHandle Handle;
	if (Def->DurationPolicy == EGameplayEffectDurationType::Instant)
	{
		ActiveGameplayEffects.ExecuteActiveEffectsFrom(Spec);
	}
	else
	{
		bool bFoundExisting = false;
		Handle = ActiveGameplayEffects.ApplyGameplayEffectSpec(Spec, bFoundExisting);
		// An effect needs the tick if it can expire or repeats. With duration -1 and period 2 it
		// does, while with duration -1 and no period it does not.
		if (Spec.GetDuration() >= 0.f || Spec.GetPeriod() > 0.f)
		{
			EnsureEffectsTickRegistered();
		}
		// When the spec joined an existing effect, the added event and the first periodic
		// execution are skipped. The callbacks below still run, so they see each successful
		// application.
		if (!bFoundExisting && Handle.IsValid())
		{
			OnActiveGameplayEffectAddedDelegateToSelf.Broadcast(this, Spec, Handle);
			if (Spec.GetPeriod() > 0.f && Def->bExecutePeriodicEffectOnApplication)
			{
				ActiveGameplayEffects.ExecutePeriodicEffect(Handle);
			}
		}
	}
	for (const UGameplayEffectComponent* Component : Def->GEComponents)
	{
		if (Component)
		{
			Component->OnGameplayEffectApplied(ActiveGameplayEffects, Spec);
		}
	}
	// The source may be this same component, in which case both delegates fire on it. For instant
	// effects listeners receive an invalid handle.
	if (UAbilitySystemComponent* Source = Spec.GetContext().GetInstigatorAbilitySystemComponent(); IsValid(Source))
	{
		Source->OnGameplayEffectAppliedDelegateToTarget.Broadcast(this, Spec, Handle);
	}
	OnGameplayEffectAppliedDelegateToSelf.Broadcast(this, Spec, Handle);
	return Handle;
}

FActiveGameplayEffectHandle UAbilitySystemComponent::ApplyGameplayEffectSpecToTarget(const FGameplayEffectSpec& GameplayEffect,
	UAbilitySystemComponent* Target)
{
	// The call runs on the target, so it is the target's owner whose authority counts, not this
	// component's.
	return IsValid(Target) ? Target->ApplyGameplayEffectSpecToSelf(GameplayEffect) : FActiveGameplayEffectHandle();
}

FActiveGameplayEffectHandle UAbilitySystemComponent::ApplyGameplayEffectToSelf(const UGameplayEffect* GameplayEffect, float Level,
	const FGameplayEffectContextHandle& EffectContext)
{
	if (!GameplayEffect)
	{
		return FActiveGameplayEffectHandle();
	}
	const FGameplayEffectSpec Spec(GameplayEffect, EffectContext.IsValid() ? EffectContext : MakeEffectContext(), Level);
	return ApplyGameplayEffectSpecToSelf(Spec);
}

FActiveGameplayEffectHandle UAbilitySystemComponent::ApplyGameplayEffectToTarget(const UGameplayEffect* GameplayEffect,
	UAbilitySystemComponent* Target, float Level, FGameplayEffectContextHandle Context)
{
	if (!GameplayEffect || !IsValid(Target))
	{
		return FActiveGameplayEffectHandle();
	}
	// The default context is made here, before the target takes over, so that it names this
	// component as the source.
	const FGameplayEffectSpec Spec(GameplayEffect, Context.IsValid() ? Context : MakeEffectContext(), Level);
	return ApplyGameplayEffectSpecToTarget(Spec, Target);
}

FActiveGameplayEffectHandle UAbilitySystemComponent::BP_ApplyGameplayEffectToSelf(TSubclassOf<UGameplayEffect> GameplayEffectClass,
	float Level, FGameplayEffectContextHandle EffectContext)
{
	// A null class becomes a null definition, which ApplyGameplayEffectToSelf answers with an
	// invalid handle.
	const UGameplayEffect* Definition = GameplayEffectClass.Get() ? GameplayEffectClass.Get()->GetDefaultObject<UGameplayEffect>() : nullptr;
	return ApplyGameplayEffectToSelf(Definition, Level, EffectContext);
}

// ---- Active effects ---------------------------------------------------------------------------------

bool UAbilitySystemComponent::RemoveActiveGameplayEffect(FActiveGameplayEffectHandle Handle, int32 StacksToRemove)
{
	if (!IsOwnerAuthoritative(this))
	{
		return false;
	}
	return ActiveGameplayEffects.RemoveActiveGameplayEffect(Handle, StacksToRemove);
}

int32 UAbilitySystemComponent::RemoveActiveEffects(const FGameplayEffectQuery& Query, int32 StacksToRemove)
{
	int32 Removed = 0;
	for (const FActiveGameplayEffectHandle& Handle : ActiveGameplayEffects.GetActiveEffects(Query))
	{
		// Counts effects whose removal succeeded, not stacks: taking three stacks from each of two
		// effects gives 2. Without authority each call returns false and the total is 0.
		Removed += RemoveActiveGameplayEffect(Handle, StacksToRemove) ? 1 : 0;
	}
	return Removed;
}

int32 UAbilitySystemComponent::RemoveActiveEffectsWithGrantedTags(const FGameplayTagContainer& Tags)
{
	// An empty container removes nothing and never reaches the query.
	return Tags.IsEmpty() ? 0 : RemoveActiveEffects(FGameplayEffectQuery::MakeQuery_MatchAnyOwningTags(Tags));
}

const FActiveGameplayEffect* UAbilitySystemComponent::GetActiveGameplayEffect(FActiveGameplayEffectHandle Handle) const
{
	return ActiveGameplayEffects.GetActiveGameplayEffect(Handle);
}

TArray<FActiveGameplayEffectHandle> UAbilitySystemComponent::GetActiveEffects(const FGameplayEffectQuery& Query) const
{
	return ActiveGameplayEffects.GetActiveEffects(Query);
}

// Returns one entry per match in the query's order, so indices line up with GetActiveEffects and
// GetActiveEffectsDuration for the same query while the effects stay unchanged.
TArray<float> UAbilitySystemComponent::GetActiveEffectsTimeRemaining(const FGameplayEffectQuery& Query) const
{
	const UWorld* World = GetWorld();
	const double Now = World ? World->GetTimeSeconds() : 0.0;
	TArray<float> Result;
	for (const FActiveGameplayEffectHandle& Handle : ActiveGameplayEffects.GetActiveEffects(Query))
	{
		Result.Add(ActiveGameplayEffects.GetActiveGameplayEffect(Handle)->GetTimeRemaining(Now));
	}
	return Result;
}

TArray<float> UAbilitySystemComponent::GetActiveEffectsDuration(const FGameplayEffectQuery& Query) const
{
	TArray<float> Result;
	for (const FActiveGameplayEffectHandle& Handle : ActiveGameplayEffects.GetActiveEffects(Query))
	{
		Result.Add(ActiveGameplayEffects.GetActiveGameplayEffect(Handle)->Duration);
	}
	return Result;
}

int32 UAbilitySystemComponent::GetCurrentStackCount(FActiveGameplayEffectHandle Handle) const
{
	const FActiveGameplayEffect* Effect = ActiveGameplayEffects.GetActiveGameplayEffect(Handle);
	return Effect ? Effect->StackCount : 0;
}

// Adds up stacks rather than effects: two active effects with 3 and 1 stacks give 4. Classes must
// match exactly, so effects of a subclass are not counted.
int32 UAbilitySystemComponent::GetGameplayEffectCount(TSubclassOf<UGameplayEffect> SourceGameplayEffect) const
{
	int32 Count = 0;
	if (!SourceGameplayEffect.Get())
	{
		return 0;
	}
	ActiveGameplayEffects.ForEachActiveEffect([&Count, &SourceGameplayEffect](const FActiveGameplayEffect& Effect) {
		if (Effect.EffectClass.Get() == SourceGameplayEffect.Get())
		{
			Count += Effect.StackCount;
		}
	});
	return Count;
}

float UAbilitySystemComponent::GetGameplayEffectContribution(FActiveGameplayEffectHandle Handle, const FGameplayAttribute& Attribute) const
{
	FAggregatorEvaluateParameters Parameters;
	// The contribution depends on the tags owned at this moment, so the same handle can give
	// different results over time.
	GetAggregatorEvaluateParameters(Parameters);
	return ActiveGameplayEffects.GetEffectContribution(Parameters, Handle, Attribute);
}

FActiveGameplayEffectEvents* UAbilitySystemComponent::GetActiveEffectEventSet(FActiveGameplayEffectHandle Handle)
{
	FActiveGameplayEffect* Effect = ActiveGameplayEffects.GetActiveGameplayEffect(Handle);
	// The event set belongs to the active effect, so the pointer should not be kept beyond the
	// effect's life. Null means that the handle found no effect or that the effect has no event
	// set.
	return Effect && Effect->EventSet ? Effect->EventSet.Get() : nullptr;
}

// Any tag change updates the effects first and then the attributes whose modifiers depend on tags;
// which tag changed makes no difference. The flag stops recursion, because effects reacting to
// tags can change tags themselves and lead back here.
void UAbilitySystemComponent::OnOwnedTagsChangedForEffects(const FGameplayTag Tag, int32 NewCount)
{
	if (bUpdatingEffectsForTags || !IsOwnerAuthoritative(this))
	{
		return;
	}
	bUpdatingEffectsForTags = true;
	ActiveGameplayEffects.OnOwnerTagsChanged();
	// Collected before evaluating, because OnAttributeAggregatorDirty runs attribute hooks and
	// listeners, which could add or remove aggregators while the map is being walked.
	TArray<TPair<FGameplayAttribute, FAggregator*>> TagDependent;
	for (const TPair<FGameplayAttribute, TSharedPtr<FAggregator>>& Pair : ActiveGameplayEffects.GetAggregators())
	{
		if (Pair.Value && Pair.Value->HasTagDependentMods())
		{
			TagDependent.Add(TPair<FGameplayAttribute, FAggregator*>(Pair.Key, Pair.Value.Get()));
		}
	}
	for (const TPair<FGameplayAttribute, FAggregator*>& Pair : TagDependent)
	{
		// A tag change can switch modifiers on or off without altering the aggregator itself, so
		// the recalculation has to be requested here.
		OnAttributeAggregatorDirty(Pair.Value, Pair.Key);
	}
	bUpdatingEffectsForTags = false;
}
