// FAggregator: the modifiers that active effects put on one attribute of one ability system component,
// and the attribute's current value computed from them.
//
// Modifiers are kept by evaluation channel, then by operation, then in the order they were added; that
// is also the order every walk (qualification, evaluation, a custom qualification) sees them in.
//
// Evaluation, given parameters (source and target tags, ignored effect handles):
// 1. Qualification. A modifier of an ignored handle does not count; otherwise it counts when the source
//    tags (the parameters', else the source's tags captured when its effect was applied) meet its
//    source tag requirements and the target tags its target tag requirements. Then, when
//    the evaluation metadata carries a custom qualification, that function runs over the aggregator and
//    may overrule any of these answers.
// 2. Channels, from the lowest: with Base the previous channel's result (the base value for the first),
//        Override  present: the channel's result is the first qualified override's magnitude, else
//        Result  = ((Base + Σadd) × (1 + Σ(mul − 1))) / (1 + Σ(div − 1))
//    where the sums run over the qualified modifiers of the channel and operation, and a divisor of zero
//    leaves the value undivided. With no modifiers at all the value is the base.
// A modifier's magnitude is already multiplied by its effect's stack count (see the active effects).
// An aggregator whose result cannot depend on the parameters (no tag requirements, no custom
// qualification, nothing ignored) keeps its last result until a modifier or the base changes.
//
// Leaves out: the engine's compound and final-add operations and evaluation-time magnitude
// recalculation (magnitudes are fixed when the effect is applied).
// Game thread only.
#pragma once

#include "Core/Containers/Array.h"
#include "Core/CoreTypes.h"
#include "Core/Delegates/Delegate.h"
#include "Core/String/String.h"
#include "Core/Templates/Function.h"
#include "GameplayAbilities/GameplayEffectTypes.h"

struct FAggregator;

struct FAggregatorEvaluateParameters
{
	const FGameplayTagContainer* SourceTags = nullptr;
	const FGameplayTagContainer* TargetTags = nullptr;
	TArray<FActiveGameplayEffectHandle> IgnoreHandles;
	const struct FAggregatorEvaluateMetaData* AppliedSourceTagFilter = nullptr;
};

// The tag side of a modifier, kept apart (and shared between copies) so that the common modifier
// without requirements stays small.
struct FAggregatorModTagData
{
	FGameplayTagRequirements SourceTagReqs;
	FGameplayTagRequirements TargetTagReqs;
	// The source's tags when its effect was applied; source requirements test these unless the
	// evaluation parameters give source tags.
	FGameplayTagContainer CapturedSourceTags;
};

struct FAggregatorMod
{
	float EvaluatedMagnitude = 0.f;
	FActiveGameplayEffectHandle ActiveHandle;

	// The modifier's requirements; null when it has none.
	[[nodiscard]] const FGameplayTagRequirements* GetSourceTagReqs() const
	{
		return TagData && !TagData->SourceTagReqs.IsEmpty() ? &TagData->SourceTagReqs : nullptr;
	}
	[[nodiscard]] const FGameplayTagRequirements* GetTargetTagReqs() const
	{
		return TagData && !TagData->TargetTagReqs.IsEmpty() ? &TagData->TargetTagReqs : nullptr;
	}
	[[nodiscard]] bool HasTagRequirements() const { return TagData.IsValid(); }

	// Whether the last qualification counted this modifier.
	[[nodiscard]] bool Qualifies() const { return IsQualified; }
	// Custom qualifications set the answer directly.
	void SetExplicitQualifies(bool bNewQualifies) const { IsQualified = bNewQualifies; }
	// The tag and ignored-handle rules of step 1.
	void UpdateQualifies(const FAggregatorEvaluateParameters& Parameters) const
	{
		if (!Parameters.IgnoreHandles.IsEmpty() && Parameters.IgnoreHandles.Contains(ActiveHandle))
		{
			IsQualified = false;
		}
		else
		{
			IsQualified = !TagData || TagRequirementsMet(Parameters);
		}
	}

private:
	friend struct FAggregator;
	bool TagRequirementsMet(const FAggregatorEvaluateParameters& Parameters) const;

	// Null for a modifier without requirements (the common case, kept small).
	TSharedPtr<const FAggregatorModTagData> TagData;
	mutable bool IsQualified = false;
};

// The modifiers of one channel, by operation.
struct FAggregatorModChannel
{
	TArray<FAggregatorMod> Mods[uint8(EGameplayModOp::Max)];

	// With the qualification already made (Qualifies()).
	[[nodiscard]] float EvaluateWithBase(float InlineBaseValue, const FAggregatorEvaluateParameters& Parameters) const;
	// bQualify: qualifies each modifier (tags and ignored handles) on the way.
	[[nodiscard]] float EvaluateWithBase(float InlineBaseValue, const FAggregatorEvaluateParameters& Parameters, bool bQualify) const;
	[[nodiscard]] bool IsEmpty() const;
};

// Replaces or completes the qualification (see the banner). Static objects: the aggregator keeps a pointer.
struct FAggregatorEvaluateMetaData
{
	using FCustomQualifiesFunc = void (*)(const FAggregatorEvaluateParameters& Parameters, const FAggregator* Aggregator);

	FAggregatorEvaluateMetaData() = default;
	explicit FAggregatorEvaluateMetaData(FCustomQualifiesFunc InFunc) : CustomQualifiesFunc(InFunc) {}

	FCustomQualifiesFunc CustomQualifiesFunc = nullptr;
};

DECLARE_MULTICAST_DELEGATE_OneParam(FOnAggregatorDirty, FAggregator*);

struct FAggregator
{
	explicit FAggregator(float InBaseValue = 0.f) : BaseValue(InBaseValue) {}

	[[nodiscard]] float GetBaseValue() const { return BaseValue; }
	// Sets the base and, when it changed, tells the dirty listeners.
	void SetBaseValue(float NewBaseValue, bool BroadcastDirtyEvent = true);

	// Adds a modifier for Handle (stack count already folded into Magnitude).
	void AddAggregatorMod(float EvaluatedMagnitude, EGameplayModOp ModifierOp, EGameplayModEvaluationChannel Channel,
		const FGameplayTagRequirements* SourceTagReqs, const FGameplayTagRequirements* TargetTagReqs,
		FActiveGameplayEffectHandle ActiveHandle, const FGameplayTagContainer* SourceTags = nullptr);
	// Removes every modifier of Handle. Nothing happens (and nobody is told) when there is none.
	void RemoveAggregatorMod(FActiveGameplayEffectHandle ActiveHandle);
	// Whether any modifier depends on tags (its result may change when the owner's tags change).
	[[nodiscard]] bool HasTagDependentMods() const;
	[[nodiscard]] int32 NumMods() const;

	[[nodiscard]] float Evaluate(const FAggregatorEvaluateParameters& Parameters) const;
	[[nodiscard]] float EvaluateWithBase(float InlineBaseValue, const FAggregatorEvaluateParameters& Parameters) const;
	// What Handle's modifiers add to the value: the evaluation minus the evaluation ignoring Handle.
	[[nodiscard]] float EvaluateContribution(const FAggregatorEvaluateParameters& Parameters, FActiveGameplayEffectHandle ActiveHandle) const;

	// Every modifier, in the aggregator's order (channel, operation, insertion).
	void ForEachMod(const TFunction<void(const FAggregatorMod&, EGameplayModOp, EGameplayModEvaluationChannel)>& Visit) const;
	// The same as a list (what custom qualifications walk).
	void GetAllAggregatorMods(TArray<const FAggregatorMod*>& OutMods) const;

	void SetEvaluationMetaData(const FAggregatorEvaluateMetaData* NewMetaData)
	{
		EvaluationMetaData = NewMetaData;
		bCachedValueValid = false;
	}
	[[nodiscard]] const FAggregatorEvaluateMetaData* GetEvaluationMetaData() const { return EvaluationMetaData; }

	// Fired when the value may have changed (a modifier came or went, the base changed).
	FOnAggregatorDirty OnDirty;

private:
	void EvaluateQualificationForAllMods(const FAggregatorEvaluateParameters& Parameters) const;
	void BroadcastOnDirty();

	float BaseValue = 0.f;
	TArray<FAggregatorModChannel> Channels;
	const FAggregatorEvaluateMetaData* EvaluationMetaData = nullptr;
	int32 DirtyBroadcastLock = 0;
	// Modifiers with tag requirements: while there are none (and no custom qualification), an
	// evaluation without ignored handles depends on nothing but the modifiers and the base, and its
	// result is kept until one of them changes.
	int32 NumTagDependentMods = 0;
	mutable float CachedValue = 0.f;
	mutable bool bCachedValueValid = false;
};
